#pragma once
// The script face of GameHelper's utility operations and the LocaltionType enumeration.
struct lua_State;

void BindGameHelperUtility(lua_State* L);
