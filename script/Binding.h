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
        lua_pushcclosure(L_, &detail::MethodThunk<T, G>, 1);
        detail::AddFunction(L_, info(), false, name, &detail::MethodMatch<T, G>);
        return *this;
    }
    template <class F>
    Class& StaticMethod(const char* name, F f) {
        auto g = detail::Normalize(f);
        using G = decltype(g);
        detail::PushUpvalue(L_, g);
        lua_pushcclosure(L_, &detail::StaticThunk<G>, 1);
        detail::AddFunction(L_, info(), true, name, &detail::StaticMatch<G>);
        return *this;
    }
    // A plain lua_CFunction, for functions that take variable arguments. Self is index 1.
    Class& RawMethod(const char* name, lua_CFunction f) {
        lua_pushcfunction(L_, f);
        detail::AddFunction(L_, info(), false, name, nullptr);
        return *this;
    }
    Class& RawStaticMethod(const char* name, lua_CFunction f) {
        lua_pushcfunction(L_, f);
        detail::AddFunction(L_, info(), true, name, nullptr);
        return *this;
    }

    template <class G, class S>
    Class& Property(const char* name, G getter, S setter) {
        PushGetter(getter);
        PushSetter(setter);
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }
    template <class G>
    Class& Property(const char* name, G getter) {
        PushGetter(getter);
        lua_pushnil(L_);
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }

    template <class C, class M>
    Class& Field(const char* name, M C::*field) {
        detail::PushUpvalue(L_, field);
        lua_pushcclosure(L_, &detail::FieldGetThunk<T, C, M>, 1);
        if constexpr (std::is_const_v<M>) {
            lua_pushnil(L_);
        } else {
            detail::PushUpvalue(L_, field);
            lua_pushcclosure(L_, &detail::FieldSetThunk<T, C, M>, 1);
        }
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }
    template <class C, class M>
    Class& ReadOnlyField(const char* name, M C::*field) {
        detail::PushUpvalue(L_, field);
        lua_pushcclosure(L_, &detail::FieldGetThunk<T, C, M>, 1);
        lua_pushnil(L_);
        detail::AddProperty(L_, info(), false, name);
        return *this;
    }

    template <class V>
    Class& StaticField(const char* name, V* variable) {
        detail::PushUpvalue(L_, variable);
        lua_pushcclosure(L_, &detail::StaticFieldGetThunk<V>, 1);
        if constexpr (std::is_const_v<V>) {
            lua_pushnil(L_);
        } else {
            detail::PushUpvalue(L_, variable);
            lua_pushcclosure(L_, &detail::StaticFieldSetThunk<V>, 1);
        }
        detail::AddProperty(L_, info(), true, name);
        return *this;
    }
    // Getter R(), setter void(V); free functions or captureless lambdas.
    template <class G, class S>
    Class& StaticProperty(const char* name, G getter, S setter) {
        PushStatic(getter);
        PushStatic(setter);
        detail::AddProperty(L_, info(), true, name);
        return *this;
    }
    template <class G>
    Class& StaticProperty(const char* name, G getter) {
        PushStatic(getter);
        lua_pushnil(L_);
        detail::AddProperty(L_, info(), true, name);
        return *this;
    }

    // T.New(args...) makes an object owned by Lua (shared: C++ may keep a shared_ptr to it).
    template <class... A>
    Class& Constructor() {
        static_assert(!std::is_base_of_v<engine::Object, T>,
                      "engine objects are created by the engine (bind a static New instead)");
        lua_pushcfunction(L_, (&detail::ConstructorThunk<T, A...>));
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

    template <class G>
    void PushGetter(G getter) {
        auto g = detail::Normalize(getter);
        detail::PushUpvalue(L_, g);
        lua_pushcclosure(L_, &detail::GetterThunk<T, decltype(g)>, 1);
    }
    template <class S>
    void PushSetter(S setter) {
        auto s = detail::Normalize(setter);
        detail::PushUpvalue(L_, s);
        lua_pushcclosure(L_, &detail::SetterThunk<T, decltype(s)>, 1);
    }
    template <class F>
    void PushStatic(F f) {
        auto g = detail::Normalize(f);
        detail::PushUpvalue(L_, g);
        lua_pushcclosure(L_, &detail::StaticThunk<decltype(g)>, 1);
    }

    lua_State* L_;
};

// An enumeration as a table of integers: DisType.RecvError == 4. Dotted names allowed.
void Enum(lua_State* L, const char* name, std::initializer_list<std::pair<const char*, long long>> values);

// Pushes the table at a dotted global path, creating missing tables ("UIExpand.TableView").
void PushNamespace(lua_State* L, const char* dottedName);

}  // namespace script
