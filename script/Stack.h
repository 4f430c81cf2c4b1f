#pragma once
// Conversions between C++ values and the Lua stack: `script::Stack<T>` is the one
// customisation point. Each specialisation offers
//   Push(L, value)   push the value
//   Check(L, idx)    the argument at idx, or a Lua argument error naming the expected type
//   Get(L, idx)      the value at idx, or T{} when it is missing or of another type (results)
//   Is(L, idx)       whether Check would accept the value at idx (used to choose among
//                    overloads, so an overload is never chosen through a refused conversion)
// Arguments are strict: a number converts to an integer only when it is whole and in the
// target's range, a boolean parameter takes only true or false, a value type (Vector3, ...)
// only a table with a number for each of its members. Lua truthiness applies only where a
// parameter takes any value (LuaRef). A string parameter also takes a number (Lua's own
// coercion); a number parameter takes no string.
// Specialise it for a type of your own in the namespace script.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "script/LuaFunction.h"
#include "script/LuaTable.h"

namespace engine {
class Object;
}

namespace script {
namespace detail {

// What the binding layer knows of one bound C++ class. One per class per process; the Lua
// side (metatables) lives in each state's registry, keyed by the address of this record.
struct ClassInfo {
    const char* name = nullptr;             // Lua name, e.g. "UIExpand.TableView" (interned)
    const ClassInfo* base = nullptr;        // set by Class<T>::Base<B>()
    void* (*toBase)(void*) = nullptr;       // T* -> B* for framework classes
    bool engineObject = false;
};

// Constant-initialised, so reaching it costs no guard on the call path.
template <class T>
ClassInfo& ClassOf() {
    static constinit ClassInfo info{};
    return info;
}

// Userdata layouts. Every box starts with the header so that a foreign userdata (a socket,
// a file) is told apart before anything is read from it.
inline constexpr std::uint32_t kBoxMagic = 0x50635362u;
enum class BoxKind : std::uint8_t { Pointer, Shared, Engine };
struct alignas(8) BoxHeader {
    std::uint32_t magic;
    BoxKind kind;
    const ClassInfo* cls;
};
struct PtrBox : BoxHeader {
    void* ptr;
    std::shared_ptr<void> hold;  // set when Lua shares ownership
};
struct EngineBox : BoxHeader {
    engine::ObjectHandle handle;
    int instanceId;
};

// Light userdata have length 0, so only full userdata of at least a header's size are read.
inline BoxHeader* ToBox(lua_State* L, int idx) {
    auto* box = static_cast<BoxHeader*>(lua_touserdata(L, idx));
    if (!box || lua_objlen(L, idx) < sizeof(BoxHeader)) return nullptr;
    return box->magic == kBoxMagic ? box : nullptr;
}

// Follows the base chain from `from` to `want`, adjusting the pointer; null if `want` is
// not `from` or one of its bases.
inline void* CastTo(void* p, const ClassInfo* from, const ClassInfo* want) {
    while (from && from != want) {
        if (!from->toBase) return nullptr;
        p = from->toBase(p);
        from = from->base;
    }
    return from ? p : nullptr;
}

// Out of line (Binding.cpp).
void PushPointer(lua_State* L, const ClassInfo& cls, void* ptr);  // not owned; cached by address
void PushShared(lua_State* L, const ClassInfo& cls, std::shared_ptr<void> object);
void PushEngineObject(lua_State* L, engine::Object* object);    // nil when null or destroyed
inline engine::Object* EngineObjectOf(const BoxHeader* box) {
    return engine::ObjectRegistry::Resolve(static_cast<const EngineBox*>(box)->handle);
}
// Argument errors, one text for every bound function: "bad argument #N to 'Class.member'
// (E expected, got G)", N counting the arguments after self; a property's new value says
// "bad value for 'member' of Class (E expected, got G)". `got` defaults to the Lua type name.
[[noreturn]] void ArgTypeError(lua_State* L, int idx, const char* expected);
[[noreturn]] void ArgError(lua_State* L, int idx, const char* expected, const char* got);
// The integer range error: "integer from MIN to MAX expected, got 4294967297".
[[noreturn]] void IntegerRangeError(lua_State* L, int idx, long double min, long double max);
const char* ClassName(const ClassInfo& cls);
// A userdata that runs V's destructor when collected; GcBoxData gives V's storage back
// from the userdata's address.
// Lua aligns userdata to 8 bytes, so that is all a box can promise.
inline constexpr std::size_t kBoxAlign = 8;
struct GcBoxHeader {
    void (*destroy)(void*);
    alignas(kBoxAlign) unsigned char data[1];
};
void* NewGcBox(lua_State* L, std::size_t size, void (*destroy)(void*));
inline void* GcBoxData(void* userdata) { return static_cast<GcBoxHeader*>(userdata)->data; }
template <class V>
V* PushGcValue(lua_State* L, V value) {
    static_assert(alignof(V) <= kBoxAlign, "over-aligned values cannot live in a Lua userdata");
    void* p = NewGcBox(L, sizeof(V), [](void* q) { static_cast<V*>(q)->~V(); });
    return new (p) V(std::move(value));
}

// Pushes the metatable of a value type (registry), or nil before the value types are loaded.
void PushValueMeta(lua_State* L, int which);
enum ValueTypeId { kVector2 = 0, kVector3, kVector4, kQuaternion, kColor, kRect, kVector2Int, kValueTypeCount };

inline void SetFieldNumber(lua_State* L, const char* key, lua_Number n) {
    lua_pushnumber(L, n);
    lua_setfield(L, -2, key);
}

// Whether d is a whole number that T holds (NaN and infinities are not).
template <class T>
bool FitsInteger(lua_Number d) {
    using L = std::numeric_limits<T>;
    // Both bounds are exact in a double: min is 0 or a power of two, and the bound above is
    // max + 1 (a power of two), compared exclusively.
    constexpr lua_Number lo = static_cast<lua_Number>(L::min());
    constexpr lua_Number hi = 2.0 * static_cast<lua_Number>(L::max() / 2 + 1);
    return d >= lo && d < hi && d == std::floor(d);
}

template <class T>
T NumberTo(lua_Number d) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(d);
    } else {
        // Out-of-range and NaN become 0 rather than undefined behaviour.
        if (!(d >= -9.2233720368547758e18 && d < 1.8446744073709552e19)) return T{};
        if (d >= 9.2233720368547758e18) return static_cast<T>(static_cast<std::uint64_t>(d));
        return static_cast<T>(static_cast<std::int64_t>(d));
    }
}

template <class T>
struct IsCallback : std::false_type {};
template <class... A>
struct IsCallback<engine::Callback<A...>> : std::true_type {};

}  // namespace detail

// Classes without a conversion of their own are bound classes passed by value: Lua gets an
// owned copy, arguments copy out of the userdata.
template <class T, class Enable>
struct Stack {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    // A described record converts as a table (script/RecordValues.h). Were this TU to pass one
    // as a bound class, the two instantiations of Stack<T> would break the one-definition rule and
    // the linker would pick either, so a build could hand scripts userdata where tables are meant.
    static_assert(!requires { T::StaticRecord(); },
                  "record types convert as tables: include script/RecordValues.h");
    static constexpr bool kBoundClass = true;
    static void Push(lua_State* L, const T& value) {
        detail::PushShared(L, detail::ClassOf<T>(), std::make_shared<T>(value));
    }
    static T Check(lua_State* L, int idx) {
        T* p = Stack<T*>::Check(L, idx);
        if (!p) detail::ArgTypeError(L, idx, detail::ClassName(detail::ClassOf<T>()));
        return *p;
    }
    static T Get(lua_State* L, int idx) {
        T* p = Stack<T*>::Get(L, idx);
        return p ? *p : T{};
    }
    static bool Is(lua_State* L, int idx) { return Stack<T*>::Is(L, idx) && !lua_isnil(L, idx); }
};

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TBOOLEAN) detail::ArgTypeError(L, idx, "boolean");
        return lua_toboolean(L, idx) != 0;
    }
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) detail::ArgTypeError(L, idx, "number");
        const lua_Number d = lua_tonumber(L, idx);
        if constexpr (std::is_integral_v<T>) {
            if (!detail::FitsInteger<T>(d))
                detail::IntegerRangeError(L, idx, static_cast<long double>(std::numeric_limits<T>::min()),
                                          static_cast<long double>(std::numeric_limits<T>::max()));
        }
        return detail::NumberTo<T>(d);
    }
    static T Get(lua_State* L, int idx) { return detail::NumberTo<T>(lua_tonumber(L, idx)); }
    static bool Is(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) return false;
        if constexpr (std::is_integral_v<T>)
            return detail::FitsInteger<T>(lua_tonumber(L, idx));
        else
            return true;
    }
};

// Enumerations travel as their integer values.
template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static T Check(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Check(L, idx)); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Get(L, idx)); }
    static bool Is(lua_State* L, int idx) { return Stack<U>::Is(L, idx); }
};

// Views stay valid while the Lua string is on the stack (for the duration of a bound call).
template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string_view Check(lua_State* L, int idx) {
        if (!lua_isstring(L, idx)) detail::ArgTypeError(L, idx, "string");
        std::size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string_view(s, n);
    }
    static std::string_view Get(lua_State* L, int idx) {
        std::size_t n = 0;
        const char* s = lua_isstring(L, idx) ? lua_tolstring(L, idx, &n) : nullptr;
        return s ? std::string_view(s, n) : std::string_view();
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

// Strings are byte buffers: embedded zeros are kept both ways.
template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Check(lua_State* L, int idx) { return std::string(Stack<std::string_view>::Check(L, idx)); }
    static std::string Get(lua_State* L, int idx) {
        std::size_t n = 0;
        const char* s = lua_isstring(L, idx) ? lua_tolstring(L, idx, &n) : nullptr;
        return s ? std::string(s, n) : std::string();
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static const char* Check(lua_State* L, int idx) {
        return lua_isnoneornil(L, idx) ? nullptr : Stack<std::string_view>::Check(L, idx).data();
    }
    static const char* Get(lua_State* L, int idx) { return lua_isstring(L, idx) ? lua_tostring(L, idx) : nullptr; }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING || lua_isnil(L, idx); }
};
template <>
struct Stack<char*> : Stack<const char*> {
    static void Push(lua_State* L, const char* v) { Stack<const char*>::Push(L, v); }
};

template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::optional<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Stack<T>::Check(L, idx);
    }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx) || !Stack<T>::Is(L, idx)) return std::nullopt;
        return Stack<T>::Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
};

// Lists are array tables (1-based, up to the first nil).
template <class T, class A>
struct Stack<std::vector<T, A>> {
    static void Push(lua_State* L, const std::vector<T, A>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        int i = 1;
        for (const auto& e : v) {
            Stack<T>::Push(L, e);
            lua_rawseti(L, -2, i++);
        }
    }
    static std::vector<T, A> Check(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) detail::ArgTypeError(L, idx, "table");
        return Read(L, idx, true);
    }
    static std::vector<T, A> Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) return {};
        return Read(L, idx, false);
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }

private:
    static std::vector<T, A> Read(lua_State* L, int idx, bool check) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        std::vector<T, A> out;
        const std::size_t n = lua_objlen(L, idx);
        out.reserve(n);
        for (std::size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<int>(i));
            if (check && !Stack<T>::Is(L, -1)) luaL_error(L, "bad list element #%d", static_cast<int>(i));
            out.push_back(Stack<T>::Get(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
};

namespace detail {
template <class M>
struct MapStack {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static void Push(lua_State* L, const M& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Stack<K>::Push(L, k);
            Stack<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static M Check(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) ArgTypeError(L, idx, "table");
        return Read(L, idx);
    }
    static M Get(lua_State* L, int idx) { return lua_istable(L, idx) ? Read(L, idx) : M{}; }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    // Entries whose key or value does not convert are skipped.
    static M Read(lua_State* L, int idx) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        M out;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            if (Stack<K>::Is(L, -2) && Stack<V>::Is(L, -1)) out.emplace(Stack<K>::Get(L, -2), Stack<V>::Get(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> : detail::MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : detail::MapStack<std::unordered_map<K, V, H, E, A>> {};

// Value types: tables with the type's metatable (Vector3.New(1, 2, 3)), copied both ways.
namespace detail {
template <class T, int Which, const char* const* Names, int N>
struct ValueStack {
    static float* Fields(T& v) { return reinterpret_cast<float*>(&v); }
    static void Push(lua_State* L, const T& v) {
        lua_createtable(L, 0, N);
        const float* f = reinterpret_cast<const float*>(&v);
        for (int i = 0; i < N; ++i) SetFieldNumber(L, Names[i], f[i]);
        PushValueMeta(L, Which);
        lua_setmetatable(L, -2);
    }
    // Reads every member (raw reads: value types are plain tables, and a raw read cannot
    // raise); the index of the first one that is not a number, or -1.
    static int Read(lua_State* L, int idx, T& v) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        float* f = Fields(v);
        for (int i = 0; i < N; ++i) {
            lua_pushstring(L, Names[i]);
            lua_rawget(L, idx);
            const bool number = lua_type(L, -1) == LUA_TNUMBER;
            f[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
            if (!number) return i;
        }
        return -1;
    }
    static T Check(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) ArgTypeError(L, idx, Names[N]);
        T v{};
        if (const int missing = Read(L, idx, v); missing >= 0) {
            char got[64];
            std::snprintf(got, sizeof got, "table without a number '%s'", Names[missing]);
            ArgError(L, idx, Names[N], got);
        }
        return v;
    }
    // Lenient for results: missing members read as 0.
    static T Get(lua_State* L, int idx) {
        T v{};
        if (lua_istable(L, idx)) Read(L, idx, v);
        return v;
    }
    static bool Is(lua_State* L, int idx) {
        T v{};
        return lua_istable(L, idx) && Read(L, idx, v) < 0;
    }
};
inline constexpr const char* kVector2Names[] = {"x", "y", "Vector2"};
inline constexpr const char* kVector3Names[] = {"x", "y", "z", "Vector3"};
inline constexpr const char* kVector4Names[] = {"x", "y", "z", "w", "Vector4"};
inline constexpr const char* kQuaternionNames[] = {"x", "y", "z", "w", "Quaternion"};
inline constexpr const char* kColorNames[] = {"r", "g", "b", "a", "Color"};
inline constexpr const char* kRectNames[] = {"x", "y", "width", "height", "Rect"};
}  // namespace detail

template <>
struct Stack<engine::Vector2> : detail::ValueStack<engine::Vector2, detail::kVector2, detail::kVector2Names, 2> {};
template <>
struct Stack<engine::Vector3> : detail::ValueStack<engine::Vector3, detail::kVector3, detail::kVector3Names, 3> {};
template <>
struct Stack<engine::Vector4> : detail::ValueStack<engine::Vector4, detail::kVector4, detail::kVector4Names, 4> {};
template <>
struct Stack<engine::Quaternion>
    : detail::ValueStack<engine::Quaternion, detail::kQuaternion, detail::kQuaternionNames, 4> {};
template <>
struct Stack<engine::Color> : detail::ValueStack<engine::Color, detail::kColor, detail::kColorNames, 4> {};
template <>
struct Stack<engine::Rect> : detail::ValueStack<engine::Rect, detail::kRect, detail::kRectNames, 4> {};

// Integer pairs: a table {x = , y = } of whole numbers in the int range.
template <>
struct Stack<engine::Vector2Int> {
    static void Push(lua_State* L, engine::Vector2Int v) {
        lua_createtable(L, 0, 2);
        detail::SetFieldNumber(L, "x", v.x);
        detail::SetFieldNumber(L, "y", v.y);
        detail::PushValueMeta(L, detail::kVector2Int);
        lua_setmetatable(L, -2);
    }
    // The name of the first member that is not a whole int, or null.
    static const char* Read(lua_State* L, int idx, engine::Vector2Int& v) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        static constexpr const char* kNames[] = {"x", "y"};
        for (int i = 0; i < 2; ++i) {
            lua_pushstring(L, kNames[i]);
            lua_rawget(L, idx);
            const bool ok = lua_type(L, -1) == LUA_TNUMBER && detail::FitsInteger<int>(lua_tonumber(L, -1));
            v[i] = ok ? static_cast<int>(lua_tonumber(L, -1)) : 0;
            lua_pop(L, 1);
            if (!ok) return kNames[i];
        }
        return nullptr;
    }
    static engine::Vector2Int Check(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) detail::ArgTypeError(L, idx, "Vector2Int");
        engine::Vector2Int v;
        if (const char* bad = Read(L, idx, v)) {
            char got[64];
            std::snprintf(got, sizeof got, "table without an integer '%s'", bad);
            detail::ArgError(L, idx, "Vector2Int", got);
        }
        return v;
    }
    static engine::Vector2Int Get(lua_State* L, int idx) {
        engine::Vector2Int v;
        if (lua_istable(L, idx)) Read(L, idx, v);
        return v;
    }
    static bool Is(lua_State* L, int idx) {
        engine::Vector2Int v;
        return lua_istable(L, idx) && Read(L, idx, v) == nullptr;
    }
};

// Objects by pointer. Engine objects are userdata holding a handle: a destroyed object is
// pushed as nil and read back as nullptr. Other classes are userdata holding the pointer
// (not owned); the class must have been bound with script::Class<T>.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_const_t<T>;
    static constexpr bool kEngine = std::is_base_of_v<engine::Object, U>;

    static void Push(lua_State* L, T* p) {
        if constexpr (kEngine) {
            detail::PushEngineObject(L, const_cast<U*>(p));
        } else {
            if (!p)
                lua_pushnil(L);
            else
                detail::PushPointer(L, detail::ClassOf<U>(), const_cast<U*>(p));
        }
    }
    // nil and destroyed objects give nullptr; a value of another type is an argument error.
    static T* Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        bool wrong = false;
        T* p = Convert(L, idx, wrong);
        if (wrong) detail::ArgTypeError(L, idx, detail::ClassName(detail::ClassOf<U>()));
        return p;
    }
    static T* Get(lua_State* L, int idx) {
        bool wrong = false;
        return Convert(L, idx, wrong);
    }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnil(L, idx)) return true;
        bool wrong = false;
        Convert(L, idx, wrong);
        return !wrong;
    }
    static T* Convert(lua_State* L, int idx, bool& wrong) {
        detail::BoxHeader* box = detail::ToBox(L, idx);
        if (!box) {
            wrong = !lua_isnoneornil(L, idx);
            return nullptr;
        }
        if constexpr (kEngine) {
            if (box->kind != detail::BoxKind::Engine) {
                wrong = true;
                return nullptr;
            }
            engine::Object* o = detail::EngineObjectOf(box);
            if (!o) return nullptr;
            if (box->cls == &detail::ClassOf<U>()) return static_cast<U*>(o);
            U* t = dynamic_cast<U*>(o);
            wrong = t == nullptr;
            return t;
        } else {
            if (box->kind == detail::BoxKind::Engine) {
                wrong = true;
                return nullptr;
            }
            void* p = detail::CastTo(static_cast<detail::PtrBox*>(box)->ptr, box->cls, &detail::ClassOf<U>());
            wrong = p == nullptr;
            return static_cast<U*>(p);
        }
    }
};

template <class T>
struct Stack<engine::Ref<T>> {
    static void Push(lua_State* L, const engine::Ref<T>& r) { Stack<T*>::Push(L, r.get()); }
    static engine::Ref<T> Check(lua_State* L, int idx) { return engine::Ref<T>(Stack<T*>::Check(L, idx)); }
    static engine::Ref<T> Get(lua_State* L, int idx) { return engine::Ref<T>(Stack<T*>::Get(L, idx)); }
    static bool Is(lua_State* L, int idx) { return Stack<T*>::Is(L, idx); }
};

// Shared ownership: Lua keeps the object alive while it holds it.
template <class T>
struct Stack<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p)
            lua_pushnil(L);
        else
            detail::PushShared(L, detail::ClassOf<std::remove_const_t<T>>(),
                               std::const_pointer_cast<std::remove_const_t<T>>(p));
    }
    static std::shared_ptr<T> Check(lua_State* L, int idx) {
        T* p = Stack<T*>::Check(L, idx);
        return Share(L, idx, p);
    }
    static std::shared_ptr<T> Get(lua_State* L, int idx) { return Share(L, idx, Stack<T*>::Get(L, idx)); }
    static bool Is(lua_State* L, int idx) { return Stack<T*>::Is(L, idx); }

private:
    // Aliases the box's owner when it has one; an unowned object is not Lua's to share.
    static std::shared_ptr<T> Share(lua_State* L, int idx, T* p) {
        if (!p) return nullptr;
        auto* box = static_cast<detail::PtrBox*>(detail::ToBox(L, idx));
        if (!box->hold) return std::shared_ptr<T>(std::shared_ptr<T>{}, p);
        return std::shared_ptr<T>(box->hold, p);
    }
};

template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& f) {
        if (f.L())
            f.PushFunction(L);
        else
            lua_pushnil(L);
    }
    static LuaFunction Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_isfunction(L, idx)) detail::ArgTypeError(L, idx, "function");
        return LuaFunction(L, idx);
    }
    static LuaFunction Get(lua_State* L, int idx) { return lua_isfunction(L, idx) ? LuaFunction(L, idx) : LuaFunction(); }
    static bool Is(lua_State* L, int idx) { return lua_isfunction(L, idx) || lua_isnil(L, idx); }
};

template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& t) {
        if (t.L())
            t.PushTable(L);
        else
            lua_pushnil(L);
    }
    static LuaTable Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_istable(L, idx)) detail::ArgTypeError(L, idx, "table");
        return LuaTable(L, idx);
    }
    static LuaTable Get(lua_State* L, int idx) { return lua_istable(L, idx) ? LuaTable(L, idx) : LuaTable(); }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx) || lua_isnil(L, idx); }
};

namespace detail {
template <class T, class = void>
struct IsBoundClass : std::false_type {};
template <class T>
struct IsBoundClass<T, std::void_t<decltype(Stack<T>::kBoundClass)>> : std::true_type {};

// A delegate argument as it goes to Lua: a bound object taken by reference is passed as
// itself (a pointer), not copied.
template <class A, class V>
decltype(auto) DelegateArg(V& v) {
    if constexpr (std::is_lvalue_reference_v<A> && IsBoundClass<std::remove_cvref_t<A>>::value)
        return &v;
    else
        return static_cast<const V&>(v);
}
}  // namespace detail

// Delegates. A Lua function becomes one chain entry whose key is the same for the same
// function, so removing f takes out the most recently added entry made from f. A chain
// pushed to Lua becomes a function that invokes it.
template <class... A>
struct Stack<engine::Callback<A...>> {
    using CB = engine::Callback<A...>;
    static void Push(lua_State* L, const CB& cb) {
        if (cb.empty()) {
            lua_pushnil(L);
            return;
        }
        detail::PushGcValue<CB>(L, cb);
        lua_pushcclosure(L, &Invoke, 1);
    }
    static CB Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_isfunction(L, idx)) detail::ArgTypeError(L, idx, "function");
        return FromFunction(L, idx);
    }
    static CB Get(lua_State* L, int idx) { return lua_isfunction(L, idx) ? FromFunction(L, idx) : CB{}; }
    static bool Is(lua_State* L, int idx) { return lua_isfunction(L, idx) || lua_isnil(L, idx); }

    static CB FromFunction(lua_State* L, int idx) {
        // Handles to one function share one reference (the state's delegate map), so the
        // function's address stays its identity while any entry made from it lives.
        LuaFunction fn(L, idx);
        if (!fn) return {};
        engine::CallbackKey key{fn.L() ? static_cast<const void*>(detail::GetStateLink(L).get()) : nullptr,
                                reinterpret_cast<std::uintptr_t>(fn.Pointer())};
        return CB([fn](A... args) { fn.Call(detail::DelegateArg<A>(args)...); }, key);
    }

private:
    static int Invoke(lua_State* L);
};

}  // namespace script

#include "script/Invoke.h"
