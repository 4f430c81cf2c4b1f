#pragma once
// A kept handle to a Lua function: a registry reference that may be copied, stored and called
// many times from C++. When the state has closed, calls do nothing and Invoke returns R{}.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "script/LuaError.h"

namespace script {

template <class T, class Enable = void>
struct Stack;

namespace detail {
// Argument types as they are pushed: string literals as const char*, the rest decayed.
template <class A>
using PushType = std::decay_t<A>;
}  // namespace detail

class LuaFunction {
public:
    LuaFunction() = default;
    // Keeps the function at `idx` of L's stack; invalid if that value is not a function or L
    // was not made by a LuaState.
    LuaFunction(lua_State* L, int idx);

    bool IsValid() const { return ref_ && ref_->L(); }
    explicit operator bool() const { return IsValid(); }
    // The state the function lives in, or null once it has closed.
    lua_State* L() const { return ref_ ? ref_->L() : nullptr; }
    // Identity of the function (lua_topointer), equal for handles to the same function.
    const void* Pointer() const { return pointer_; }
    // Pushes the function (nil when invalid).
    void PushFunction(lua_State* L) const;

    friend bool operator==(const LuaFunction& a, const LuaFunction& b) {
        return a.pointer_ == b.pointer_ && a.L() == b.L();
    }

    // Protected call ignoring results. A Lua error becomes a LuaError (message + traceback).
    template <class... A>
    void Call(const A&... args) const {
        lua_State* L = this->L();
        if (!L) return;
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->link()->tracebackRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        (Stack<detail::PushType<A>>::Push(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(A)), 0, top + 1) != 0) Fail(L, top);
        lua_settop(L, top);
    }

    // Protected call returning the first result converted to R (R{} for nil or a mismatch).
    template <class R, class... A>
    R Invoke(const A&... args) const {
        lua_State* L = this->L();
        if (!L) return R{};
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->link()->tracebackRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        (Stack<detail::PushType<A>>::Push(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(A)), 1, top + 1) != 0) Fail(L, top);
        R result = Stack<std::remove_cv_t<R>>::Get(L, -1);
        lua_settop(L, top);
        return result;
    }

    // Step-wise protected call for hot paths (the network message pump):
    //   f.BeginPCall(); f.PushUInt16(op); f.PushBuffer(p, n); f.PCall(); f.EndPCall();
    // PCall throws LuaError on a script error, after restoring the stack.
    // Returns false (and the pushes do nothing) when the state has closed.
    bool BeginPCall();
    void PushUInt16(std::uint16_t value) {
        if (callL_) lua_pushinteger(callL_, value);
    }
    void PushBuffer(const char* data, std::size_t size) {
        if (callL_) lua_pushlstring(callL_, data, size);
    }
    template <class T>
    void Push(const T& value) {
        if (callL_) Stack<detail::PushType<T>>::Push(callL_, value);
    }
    void PCall();
    void EndPCall();

private:
    [[noreturn]] static void Fail(lua_State* L, int top);

    std::shared_ptr<detail::RegistryRef> ref_;
    const void* pointer_ = nullptr;
    lua_State* callL_ = nullptr;  // set between BeginPCall and EndPCall
    int callTop_ = 0;
};

}  // namespace script

#include "script/Stack.h"
