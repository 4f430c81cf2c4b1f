#pragma once
// The script face of the text cipher: AESUtil. Byte arrays are Lua strings.
struct lua_State;

void BindAESUtil(lua_State* L);
