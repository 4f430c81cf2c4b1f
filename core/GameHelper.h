#pragma once
// The scripts' utility facade, and the framework's way of calling a script function by its
// dotted global name ("Network.OnConnected", or a plain global "CreateCGOjbect").
#include "core/LuaClient.h"
#include "script/LuaFunction.h"
#include "script/LuaState.h"

#include <string>
#include <string_view>

class GameHelper {
public:
    // Calls the named script function and ignores its results. Without a main script state this
    // logs "Can not find luaState to call function<name>" and does nothing; a missing function is
    // skipped after the binding layer's own log line; a script error raises script::LuaError.
    template <class T1>
    static void CallLuaFunction(std::string_view funcName, const T1& a1) { CallImpl(funcName, a1); }
    template <class T1, class T2>
    static void CallLuaFunction(std::string_view funcName, const T1& a1, const T2& a2) {
        CallImpl(funcName, a1, a2);
    }
    template <class T1, class T2, class T3>
    static void CallLuaFunction(std::string_view funcName, const T1& a1, const T2& a2, const T3& a3) {
        CallImpl(funcName, a1, a2, a3);
    }
    template <class T1, class T2, class T3, class T4>
    static void CallLuaFunction(std::string_view funcName, const T1& a1, const T2& a2, const T3& a3,
                                const T4& a4) {
        CallImpl(funcName, a1, a2, a3, a4);
    }

    // Calls the named script function and returns its first result converted to R; R{} (null for
    // objects) when there is no state or no such function.
    template <class R, class T1>
    static R InvokeLuaFunction(std::string_view funcName, const T1& a1) {
        return InvokeImpl<R>(funcName, a1);
    }
    template <class R, class T1, class T2>
    static R InvokeLuaFunction(std::string_view funcName, const T1& a1, const T2& a2) {
        return InvokeImpl<R>(funcName, a1, a2);
    }

    // Full collection of the script heap, then of the framework's own heap, then drops the
    // delegate bindings whose script functions are gone.
    static void GameGC();

    // Script utility operations

private:
    // The main state, or null after logging the warning for `funcName`.
    static script::LuaState* MainStateFor(std::string_view funcName);

    template <class... A>
    static void CallImpl(std::string_view funcName, const A&... args) {
        script::LuaState* state = MainStateFor(funcName);
        if (!state) return;
        script::LuaFunction fn = state->GetFunction(funcName);
        if (!fn) return;
        fn.Call(args...);
    }
    template <class R, class... A>
    static R InvokeImpl(std::string_view funcName, const A&... args) {
        script::LuaState* state = MainStateFor(funcName);
        if (!state) return R{};
        script::LuaFunction fn = state->GetFunction(funcName);
        if (!fn) return R{};
        return fn.template Invoke<R>(args...);
    }
};
