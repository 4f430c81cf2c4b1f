#pragma once
// Small helpers shared by the script layer's tests.
#include <gtest/gtest.h>

#include <string>

#include "script/LuaState.h"
#include "script/Stack.h"

namespace script::testing {

// Evaluates a Lua expression and converts its value with Stack<T>::Get.
template <class T>
T Eval(LuaState& lua, const std::string& expr) {
    lua.DoString("__result = " + expr, "=eval");
    lua_getglobal(lua.L(), "__result");
    T v = Stack<T>::Get(lua.L(), -1);
    lua_pop(lua.L(), 1);
    return v;
}

// The text of the LuaError that running `code` raises ("" when nothing is raised).
inline std::string ErrorOf(LuaState& lua, const std::string& code) {
    try {
        lua.DoString(code, "=test");
    } catch (const LuaError& e) {
        return e.what();
    }
    return "";
}

}  // namespace script::testing
