#pragma once
// A kept handle to a Lua function: a registry reference that may be copied, stored and called
// many times from C++. When the state has closed, calls do nothing and Invoke returns R{}.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "script/LuaError.h"
#include "script/StackFwd.h"

namespace script {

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
        const int ef = detail::PushHandler(L, ref_->link()->tracebackRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        (Stack<detail::PushType<A>>::Push(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(A)), 0, ef) != 0) Fail(L, ef);
        if (ef != 1) lua_pop(L, 1);
    }

    // Protected call returning the first result converted to R (R{} for nil or a mismatch).
    template <class R, class... A>
    R Invoke(const A&... args) const {
        lua_State* L = this->L();
        if (!L) return R{};
        const int ef = detail::PushHandler(L, ref_->link()->tracebackRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        (Stack<detail::PushType<A>>::Push(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(A)), 1, ef) != 0) Fail(L, ef);
        R result = Stack<std::remove_cv_t<R>>::Get(L, -1);
        lua_pop(L, ef != 1 ? 2 : 1);
        return result;
    }

    // Step-wise protected call for hot paths (the network message pump):
    //   f.BeginPCall(); f.PushUInt16(op); f.PushBuffer(p, n); f.PCall(); f.EndPCall();
    // PCall throws LuaError on a script error, after restoring the stack.
    // Returns false (and the pushes do nothing) when the state has closed.
    bool BeginPCall() {
        lua_State* L = this->L();
        callL_ = L;
        callArgs_ = 0;
        callPending_ = L != nullptr;
        if (!L) return false;
        callHandler_ = detail::PushHandler(L, ref_->link()->tracebackRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        return true;
    }
    void PushUInt16(std::uint16_t value) {
        if (!callL_) return;
        lua_pushinteger(callL_, value);
        ++callArgs_;
    }
    void PushBuffer(const char* data, std::size_t size) {
        if (!callL_) return;
        lua_pushlstring(callL_, data, size);
        ++callArgs_;
    }
    template <class T>
    void Push(const T& value) {
        if (!callL_) return;
        Stack<detail::PushType<T>>::Push(callL_, value);
        ++callArgs_;
    }
    void PCall() {
        lua_State* L = callL_;
        if (!L || !callPending_) return;
        callPending_ = false;
        if (lua_pcall(L, callArgs_, 0, callHandler_) != 0) {
            callL_ = nullptr;
            Fail(L, callHandler_);
        }
    }
    void EndPCall() {
        if (lua_State* L = callL_) {
            // Arguments pushed without a PCall are dropped with the function.
            int extra = callPending_ ? callArgs_ + 1 : 0;
            if (callHandler_ != 1) ++extra;
            if (extra) lua_pop(L, extra);
        }
        callL_ = nullptr;
        callPending_ = false;
    }

private:
    // Throws the error on top as a LuaError, after removing it and the handler (if pushed).
    [[noreturn]] static void Fail(lua_State* L, int handler);

    std::shared_ptr<detail::RegistryRef> ref_;
    const void* pointer_ = nullptr;
    // Between BeginPCall and EndPCall: the state, the handler's index, the pushed arguments
    // and whether the function and arguments still wait on the stack.
    lua_State* callL_ = nullptr;
    int callHandler_ = 0;
    int callArgs_ = 0;
    bool callPending_ = false;
};

}  // namespace script

#include "script/Stack.h"
