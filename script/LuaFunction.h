#pragma once
// A kept handle to a Lua function: a registry reference that may be copied, stored and called
// many times from C++. When the state has closed, calls do nothing and Invoke returns R{}.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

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
        const int ef = detail::PushHandler(L, *ref_->link());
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
        const int ef = detail::PushHandler(L, *ref_->link());
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        (Stack<detail::PushType<A>>::Push(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(A)), 1, ef) != 0) Fail(L, ef);
        R result = Stack<std::remove_cv_t<R>>::Get(L, -1);
        lua_pop(L, ef != 1 ? 2 : 1);
        return result;
    }

    // Step-wise protected call for hot paths (the network message pump), an object on the
    // caller's stack, so calls of one handle may nest (a hook that pumps again) without sharing
    // any state:
    //   auto call = f.BeginPCall(); call.PushUInt16(op); call.PushBuffer(p, n); call.PCall();
    // PCall throws LuaError on a script error, after restoring the stack. End() (or the
    // destructor) drops what the call left: arguments pushed without a PCall, the handler.
    // When the state has closed the call is empty (false) and every step does nothing.
    class StepwiseCall {
    public:
        StepwiseCall() = default;
        StepwiseCall(StepwiseCall&& other) noexcept
            : L_(std::exchange(other.L_, nullptr)), handler_(other.handler_), args_(other.args_),
              pending_(std::exchange(other.pending_, false)) {}
        StepwiseCall& operator=(StepwiseCall&&) = delete;
        ~StepwiseCall() { End(); }

        explicit operator bool() const { return L_ != nullptr; }

        void PushUInt16(std::uint16_t value) {
            if (!L_) return;
            lua_pushinteger(L_, value);
            ++args_;
        }
        void PushBuffer(const char* data, std::size_t size) {
            if (!L_) return;
            lua_pushlstring(L_, data, size);
            ++args_;
        }
        template <class T>
        void Push(const T& value) {
            if (!L_) return;
            Stack<detail::PushType<T>>::Push(L_, value);
            ++args_;
        }
        void PCall() {
            lua_State* L = L_;
            if (!L || !pending_) return;
            pending_ = false;
            if (lua_pcall(L, args_, 0, handler_) != 0) {
                L_ = nullptr;
                Fail(L, handler_);
            }
        }
        void End() {
            if (lua_State* L = L_) {
                // Arguments pushed without a PCall are dropped with the function.
                int extra = pending_ ? args_ + 1 : 0;
                if (handler_ != 1) ++extra;
                if (extra) lua_pop(L, extra);
            }
            L_ = nullptr;
            pending_ = false;
        }

    private:
        friend class LuaFunction;
        StepwiseCall(lua_State* L, int handler) : L_(L), handler_(handler), pending_(true) {}

        // The state, the handler's index, the pushed arguments and whether the function and
        // arguments still wait on the stack.
        lua_State* L_ = nullptr;
        int handler_ = 0;
        int args_ = 0;
        bool pending_ = false;
    };

    [[nodiscard]] StepwiseCall BeginPCall() const {
        lua_State* L = this->L();
        if (!L) return StepwiseCall();
        const int handler = detail::PushHandler(L, *ref_->link());
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        return StepwiseCall(L, handler);
    }

private:
    // Throws the error on top as a LuaError, after removing it and the handler (if pushed).
    [[noreturn]] static void Fail(lua_State* L, int handler);

    std::shared_ptr<detail::RegistryRef> ref_;
    const void* pointer_ = nullptr;
};

}  // namespace script

#include "script/Stack.h"
