#pragma once
// Declarative registration of C++ classes for scripts:
//
//   script::Class<NetworkManager>(L, "NetworkManager")
//       .StaticMethod("GetInstance", &NetworkManager::GetInstance)   // NetworkManager.GetInstance()
//       .Method("SendConnect", &NetworkManager::SendConnect)          // nm:SendConnect(host, port)
//       .Property("name", &T::GetName, &T::SetName)                   // obj.name, obj.name = "x"
//       .Field("numOfCell", &T::numOfCell)                            // obj.numOfCell = 3
//       .StaticField("resourceCheck", &T::resourceCheck)              // T.resourceCheck
//       .StaticProperty("count", &GetCount, &SetCount)
//       .Constructor<int, std::string>()                              // T.New(1, "x")
//       .Base<BaseClass>();                                           // answers the base's members
//   script::Enum(L, "DisType", {{"Initiative", 0}, {"ConnTimeout", 1}});
//
// A class is a global table; dotted names ("UIExpand.TableView") create the tables on the
// way. Registering a name twice makes an overload set, chosen by argument count and types
// (first match in registration order). Methods and getters may also be free functions or
// captureless lambdas whose first parameter is the object (T&, const T& or T*).
// Calls cost one C function call plus the argument conversions: no std::function, no heap.
#include <initializer_list>
#include <utility>

#include "engine/log/EnumTable.h"
#include "script/Invoke.h"

namespace script {
namespace detail {

// Binding.cpp. Each takes its closures from the top of the stack and pops them.
void OpenClass(lua_State* L, ClassInfo& info, const char* name, const void* engineType);
// `match` tells whether the arguments fit this overload; null accepts anything.
void AddFunction(lua_State* L, const ClassInfo& info, bool isStatic, const char* name,
                 bool (*match)(lua_State*, int));
// Getter closure at -2, setter closure (or nil for read-only) at -1.
void AddProperty(lua_State* L, const ClassInfo& info, bool isStatic, const char* name);
void SetBase(lua_State* L, ClassInfo& info, const ClassInfo& base);
// What a bound closure is, for its argument errors (Binding.cpp).
enum class FnRole { Static, Method, Getter, Setter };
// Pushes a closure of f over the value on top when `upvalues` is 1 (its upvalue 1, popped;
// nil when 0) and, as upvalues 2 and 3, the member's name and role, which argument errors read.
void PushNamedClosure(lua_State* L, lua_CFunction f, int upvalues, const ClassInfo& info, const char* member,
                      FnRole role);

template <class T, class = void>
struct EngineType {
    static const void* Get() { return nullptr; }
};
template <class T>
struct EngineType<T, std::enable_if_t<std::is_base_of_v<engine::Object, T>>> {
    static const void* Get() { return &T::StaticType(); }
};

}  // namespace detail

template <class T>
class Class {
public:
    Class(lua_State* L, const char* name) : L_(L) {
        detail::OpenClass(L, detail::ClassOf<T>(), name, detail::EngineType<T>::Get());
    }

    template <class F>
    Class& Method(const char* name, F f) {
        auto g = detail::Normalize(f);
        using G = decltype(g);
        detail::PushUpvalue(L_, g);
        Close(&detail::MethodThunk<T, G>, 1, name, detail::FnRole::Method);
        detail::AddFunction(L_, info(), false, name, &detail::MethodMatch<T, G>);
        return *this;
    }
    template <class F>
    Class& StaticMethod(const char* name, F f) {
        auto g = detail::Normalize(f);
        using G = decltype(g);
        detail::PushUpvalue(L_, g);
        Close(&detail::StaticThunk<G>, 1, name, detail::FnRole::Static);
        detail::AddFunction(L_, info(), true, name, &detail::StaticMatch<G>);
        return *this;
    }
    // A plain lua_CFunction, for functions that take variable arguments. Self is index 1.
    Class& RawMethod(const char* name, lua_CFunction f) {
        Close(f, 0, name, detail::FnRole::Method);
        detail::AddFunction(L_, info(), false, name, nullptr);
        return *this;
    }
    Class& RawStaticMethod(const char* name, lua_CFunction f) {
        Close(f, 0, name, detail::FnRole::Static);
        detail::AddFunction(L_, info(), true, name, nullptr);
        return *this;
    }

    template <class G, class S>
    Class& Property(const char* name, G getter, S setter) {
        PushGetter(name, getter);
        PushSetter(name, setter);
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }
    template <class G>
    Class& Property(const char* name, G getter) {
        PushGetter(name, getter);
        lua_pushnil(L_);
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }

    template <class C, class M>
    Class& Field(const char* name, M C::*field) {
        detail::PushUpvalue(L_, field);
        Close(&detail::FieldGetThunk<T, C, M>, 1, name, detail::FnRole::Getter);
        if constexpr (std::is_const_v<M>) {
            lua_pushnil(L_);
        } else {
            detail::PushUpvalue(L_, field);
            Close(&detail::FieldSetThunk<T, C, M>, 1, name, detail::FnRole::Setter);
        }
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }
    template <class C, class M>
    Class& ReadOnlyField(const char* name, M C::*field) {
        detail::PushUpvalue(L_, field);
        Close(&detail::FieldGetThunk<T, C, M>, 1, name, detail::FnRole::Getter);
        lua_pushnil(L_);
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }

    template <class V>
    Class& StaticField(const char* name, V* variable) {
        detail::PushUpvalue(L_, variable);
        Close(&detail::StaticFieldGetThunk<V>, 1, name, detail::FnRole::Getter);
        if constexpr (std::is_const_v<V>) {
            lua_pushnil(L_);
        } else {
            detail::PushUpvalue(L_, variable);
            Close(&detail::StaticFieldSetThunk<V>, 1, name, detail::FnRole::Setter);
        }
        detail::AddProperty(L_, info(), true, name);
        return *this;
    }
    // Getter R(), setter void(V); free functions or captureless lambdas.
    template <class G, class S>
    Class& StaticProperty(const char* name, G getter, S setter) {
        PushStatic(name, getter, detail::FnRole::Getter);
        PushStatic(name, setter, detail::FnRole::Setter);
        detail::AddProperty(L_, info(), true, name);
        return *this;
    }
    template <class G>
    Class& StaticProperty(const char* name, G getter) {
        PushStatic(name, getter, detail::FnRole::Getter);
        lua_pushnil(L_);
        detail::AddProperty(L_, info(), true, name);
        return *this;
    }

    // T.New(args...) makes an object owned by Lua (shared: C++ may keep a shared_ptr to it).
    template <class... A>
    Class& Constructor() {
        static_assert(!std::is_base_of_v<engine::Object, T>,
                      "engine objects are created by the engine (bind a static New instead)");
        Close(&detail::ConstructorThunk<T, A...>, 0, "New", detail::FnRole::Static);
        detail::AddFunction(L_, info(), true, "New", &detail::MatchArgs<A...>);
        return *this;
    }

    template <class B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T>, "Base<B>: B is not a base class of T");
        detail::ClassInfo& me = info();
        me.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        detail::SetBase(L_, me, detail::ClassOf<B>());
        return *this;
    }

    lua_State* L() const { return L_; }

private:
    static detail::ClassInfo& info() { return detail::ClassOf<T>(); }

    void Close(lua_CFunction f, int upvalues, const char* member, detail::FnRole role) {
        detail::PushNamedClosure(L_, f, upvalues, info(), member, role);
    }
    template <class G>
    void PushGetter(const char* name, G getter) {
        auto g = detail::Normalize(getter);
        detail::PushUpvalue(L_, g);
        Close(&detail::GetterThunk<T, decltype(g)>, 1, name, detail::FnRole::Getter);
    }
    template <class S>
    void PushSetter(const char* name, S setter) {
        auto s = detail::Normalize(setter);
        detail::PushUpvalue(L_, s);
        Close(&detail::SetterThunk<T, decltype(s)>, 1, name, detail::FnRole::Setter);
    }
    template <class F>
    void PushStatic(const char* name, F f, detail::FnRole role) {
        auto g = detail::Normalize(f);
        detail::PushUpvalue(L_, g);
        Close(&detail::StaticThunk<decltype(g)>, 1, name, role);
    }

    lua_State* L_;
};

// Pushes the table at a dotted global path, creating missing tables ("UIExpand.TableView").
void PushNamespace(lua_State* L, const char* dottedName);

// An enumeration as a table of integers: DisType.RecvError == 4. Dotted names allowed.
void Enum(lua_State* L, const char* name, std::initializer_list<std::pair<const char*, long long>> values);
// An engine enumeration from its one description (engine/log/EnumTable.h).
template <class E>
void Enum(lua_State* L, const char* name) {
    PushNamespace(L, name);
    for (const engine::EnumValue<E>& v : engine::EnumTable<E>::kValues) {
        lua_pushlstring(L, v.name.data(), v.name.size());
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<long long>(v.value)));
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}


}  // namespace script
