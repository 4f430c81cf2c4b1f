#pragma once
// The script face of the text cipher: AESUtil, and GameHelper's enciphered file and user-data
// operations. Byte arrays are Lua strings.
struct lua_State;

void BindAESUtil(lua_State* L);
