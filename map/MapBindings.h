#pragma once
#include <lua.hpp>

// The map folder's Lua face: the map and level enumerations, MapConfig, LevelData and their
// records (copied by value: a record read from a list is the script's own copy; assign the
// list back to change it), with Load, Save and the checks.
void BindMap(lua_State* L);
