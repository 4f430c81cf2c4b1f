#pragma once
// Registration of the start-up and script host classes: engine types and the Lua face.
struct lua_State;

// Registers GameMain, LuaClient and LuaClientForEditor with the engine's type registry.
void RegisterCoreTypes();
// Binds GameMain, GameManager, LuaConst, GameHelper's call functions, CustomKeyEvent, SplashUI.
void BindCore(lua_State* L);
