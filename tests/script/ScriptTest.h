#pragma once
// Small helpers shared by the script layer's tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "script/Bindings.h"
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

// A Lua state with the engine's classes bound, over an empty scene that is reset afterwards.
class EngineScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Reset();
        BindEngine(lua.L());
    }
    void TearDown() override { engine::SceneManager::Reset(); }

    // Sets a global to an object pushed from C++.
    template <class T>
    void SetGlobal(const char* name, T* object) {
        Stack<T*>::Push(lua.L(), object);
        lua_setglobal(lua.L(), name);
    }

    LuaState lua;
};

}  // namespace script::testing
