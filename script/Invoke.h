#pragma once
// Calling C++ from Lua: argument fetching, result pushing and turning C++ exceptions into
// Lua errors. Used by Binding.h and by delegate chains pushed to Lua.
#include <cstring>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/Stack.h"

namespace script {
namespace detail {

// A reference parameter got nil or a destroyed object.
[[noreturn]] void NullObjectError(lua_State* L, int idx, const ClassInfo& cls);


// How one parameter of type A is fetched: bound classes taken by reference come straight
// from the userdata (no copy), everything else through Stack<T>::Check.
template <class A>
struct Arg {
    using T = std::remove_cvref_t<A>;
    static constexpr bool kByPointer = std::is_reference_v<A> && IsBoundClass<T>::value;
    using Stored = std::conditional_t<kByPointer, T*, T>;

    static Stored Fetch(lua_State* L, int idx) {
        if constexpr (kByPointer) {
            T* p = Stack<T*>::Check(L, idx);
            if (!p) NullObjectError(L, idx, ClassOf<T>());
            return p;
        } else {
            return Stack<T>::Check(L, idx);
        }
    }
    static decltype(auto) Use(Stored& s) {
        if constexpr (kByPointer) {
            return static_cast<A>(*s);
        } else if constexpr (std::is_lvalue_reference_v<A>) {
            return static_cast<A>(s);
        } else {
            return static_cast<std::remove_reference_t<A>&&>(s);
        }
    }
    static bool Is(lua_State* L, int idx) {
        if constexpr (kByPointer)
            return Stack<T*>::Is(L, idx) && !lua_isnil(L, idx);
        else
            return Stack<T>::Is(L, idx);
    }
};

// Results: references to bound classes are pushed as (unowned) objects, the rest by value.
template <class R>
void PushResult(lua_State* L, R&& r) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && IsBoundClass<T>::value)
        Stack<T*>::Push(L, &r);
    else
        Stack<T>::Push(L, r);
}

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// A std::tuple result is several Lua results: return {ok, hit} gives `local ok, hit = f()`.
template <class R>
int PushResults(lua_State* L, R&& r) {
    if constexpr (IsTuple<std::remove_cvref_t<R>>::value) {
        std::apply([L](auto&&... v) { (PushResult<decltype(v)>(L, std::forward<decltype(v)>(v)), ...); }, r);
        return static_cast<int>(std::tuple_size_v<std::remove_cvref_t<R>>);
    } else {
        PushResult<R>(L, std::forward<R>(r));
        return 1;
    }
}

// Fetches the arguments (in order, starting at `first`), calls f and pushes its result.
template <class R, class... A, class F, std::size_t... I>
int CallWith(lua_State* L, int first, F&& f, std::index_sequence<I...>) {
    std::tuple<typename Arg<A>::Stored...> args{Arg<A>::Fetch(L, first + static_cast<int>(I))...};
    (void)args;
    if constexpr (std::is_void_v<R>) {
        f(Arg<A>::Use(std::get<I>(args))...);
        return 0;
    } else {
        return PushResults<R>(L, f(Arg<A>::Use(std::get<I>(args))...));
    }
}

// Whether the arguments from `first` on match the parameter list (count and types).
template <class... A>
bool MatchArgs(lua_State* L, int first) {
    if (lua_gettop(L) - first + 1 != static_cast<int>(sizeof...(A))) return false;
    int i = first;
    return (Arg<A>::Is(L, i++) && ...);
}

// Runs fn; a C++ exception becomes a Lua error with its text (a bare throw through
// lua_pcall would only say "C++ exception").
template <class Fn>
int Protect(lua_State* L, Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    return lua_error(L);
}

// The bound C++ object at self index 1, or a Lua error saying why there is none.
[[noreturn]] void SelfError(lua_State* L, const ClassInfo& cls, bool destroyed);
template <class T>
T* Self(lua_State* L) {
    bool wrong = false;
    T* p = Stack<T*>::Convert(L, 1, wrong);
    if (!p) SelfError(L, ClassOf<std::remove_const_t<T>>(), !wrong && ToBox(L, 1) != nullptr);
    return p;
}

template <class F>
const F& Upvalue(lua_State* L) {
    return *static_cast<const F*>(lua_touserdata(L, lua_upvalueindex(1)));
}
template <class F>
void PushUpvalue(lua_State* L, const F& f) {
    static_assert(std::is_trivially_copyable_v<F>);
    void* p = lua_newuserdata(L, sizeof(F));
    std::memcpy(p, &f, sizeof(F));
}

// Shapes of callables the binding accepts.
template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};  // captureless lambdas
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Ptr = R (*)(A...);
    static constexpr bool kMember = false;
    static constexpr std::size_t kArity = sizeof...(A);
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool kMember = true;
    static constexpr std::size_t kArity = sizeof...(A);
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {
    using Ptr = R (*)(A...);  // the lambda case: operator() const
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...) const> {};

// A function pointer or member function pointer as stored in an upvalue.
template <class F>
auto Normalize(F f) {
    if constexpr (std::is_class_v<F>)
        return static_cast<typename FnTraits<decltype(&F::operator())>::Ptr>(f);
    else
        return f;
}

template <class F, class Tuple>
struct Invoker;
// Free or static function: arguments from index `first`.
template <class F, class... A>
struct Invoker<F, std::tuple<A...>> {
    using R = typename FnTraits<F>::Ret;
    static int Call(lua_State* L, F f, int first) {
        return CallWith<R, A...>(L, first, f, std::index_sequence_for<A...>{});
    }
    static bool Match(lua_State* L, int first) { return MatchArgs<A...>(L, first); }
};

template <class F>
int StaticThunk(lua_State* L) {
    const F f = Upvalue<F>(L);
    return Protect(L, [&] { return Invoker<F, typename FnTraits<F>::Args>::Call(L, f, 1); });
}

// Instance method of a class bound as T: self at index 1, then the arguments. A member
// function of a base class C of T is called on the T object.
template <class T, class F, class Tuple>
struct MethodInvoker;
template <class T, class F, class... A>
struct MethodInvoker<T, F, std::tuple<A...>> {
    using R = typename FnTraits<F>::Ret;
    static int Call(lua_State* L, F f) {
        T* self = Self<T>(L);
        return CallWith<R, A...>(
            L, 2, [self, f](auto&&... a) -> decltype(auto) { return (self->*f)(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    }
    static bool Match(lua_State* L, int first) { return MatchArgs<A...>(L, first + 1); }
};

template <class T, class F>
int MethodThunk(lua_State* L) {
    const F f = Upvalue<F>(L);
    if constexpr (FnTraits<F>::kMember)
        return Protect(L, [&] { return MethodInvoker<T, F, typename FnTraits<F>::Args>::Call(L, f); });
    else  // a free function whose first parameter is the object
        return Protect(L, [&] { return Invoker<F, typename FnTraits<F>::Args>::Call(L, f, 1); });
}

template <class T, class F>
bool MethodMatch(lua_State* L, int first) {
    if constexpr (FnTraits<F>::kMember)
        return MethodInvoker<T, F, typename FnTraits<F>::Args>::Match(L, first);
    else
        return Invoker<F, typename FnTraits<F>::Args>::Match(L, first);
}

template <class F>
bool StaticMatch(lua_State* L, int first) {
    return Invoker<F, typename FnTraits<F>::Args>::Match(L, first);
}

// Property getter: a const member function, or a free function taking the object.
template <class T, class F>
int GetterThunk(lua_State* L) {
    const F f = Upvalue<F>(L);
    return Protect(L, [&] {
        if constexpr (FnTraits<F>::kMember) {
            T* self = Self<T>(L);
            PushResult<typename FnTraits<F>::Ret>(L, (self->*f)());
            return 1;
        } else {
            return Invoker<F, typename FnTraits<F>::Args>::Call(L, f, 1);
        }
    });
}

// Property setter: called with (object, value).
template <class T, class F>
int SetterThunk(lua_State* L) {
    const F f = Upvalue<F>(L);
    return Protect(L, [&] {
        if constexpr (FnTraits<F>::kMember) {
            using V = std::tuple_element_t<0, typename FnTraits<F>::Args>;
            T* self = Self<T>(L);
            auto v = Arg<V>::Fetch(L, 2);
            (self->*f)(Arg<V>::Use(v));
            return 0;
        } else {
            return Invoker<F, typename FnTraits<F>::Args>::Call(L, f, 1);
        }
    });
}

// Direct field: value types by value; a bound class field is handed out in place.
template <class T, class C, class M>
int FieldGetThunk(lua_State* L) {
    auto f = Upvalue<M C::*>(L);
    return Protect(L, [&] {
        T* self = Self<T>(L);
        PushResult<M&>(L, self->*f);
        return 1;
    });
}
template <class T, class C, class M>
int FieldSetThunk(lua_State* L) {
    auto f = Upvalue<M C::*>(L);
    return Protect(L, [&] {
        T* self = Self<T>(L);
        auto v = Arg<const M&>::Fetch(L, 2);
        self->*f = Arg<const M&>::Use(v);
        return 0;
    });
}

// Static field: a variable reached through a pointer.
template <class V>
int StaticFieldGetThunk(lua_State* L) {
    V* p = Upvalue<V*>(L);
    return Protect(L, [&] {
        PushResult<V&>(L, *p);
        return 1;
    });
}
template <class V>
int StaticFieldSetThunk(lua_State* L) {
    V* p = Upvalue<V*>(L);
    return Protect(L, [&] {
        auto v = Arg<const V&>::Fetch(L, 1);
        *p = Arg<const V&>::Use(v);
        return 0;
    });
}

template <class T, class... A>
int ConstructorThunk(lua_State* L) {
    return Protect(L, [&] {
        CallWith<void, A...>(
            L, 1,
            [L](auto&&... a) {
                PushShared(L, ClassOf<T>(), std::make_shared<T>(std::forward<decltype(a)>(a)...));
            },
            std::index_sequence_for<A...>{});
        return 1;
    });
}

}  // namespace detail

template <class... A>
int Stack<engine::Callback<A...>>::Invoke(lua_State* L) {
    const CB& cb = *static_cast<const CB*>(detail::GcBoxData(lua_touserdata(L, lua_upvalueindex(1))));
    return detail::Protect(L, [&] {
        return detail::CallWith<void, A...>(
            L, 1, [&cb](auto&&... a) { cb.Invoke(std::forward<decltype(a)>(a)...); }, std::index_sequence_for<A...>{});
    });
}

}  // namespace script
