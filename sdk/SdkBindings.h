#pragma once
// The script face of the platform bridge: SDKInterface.
struct lua_State;

void BindSdk(lua_State* L);
