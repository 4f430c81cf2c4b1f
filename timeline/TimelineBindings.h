#pragma once
#include <lua.hpp>

// The cutscene classes and the game's tracks for scripts.
void BindTimelineFramework(lua_State* L);
