#pragma once
// The script face of the platform bridge: SDKInterface, and GameHelper.StopGame.
struct lua_State;

void BindSdk(lua_State* L);
