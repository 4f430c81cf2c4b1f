#pragma once
#include <lua.hpp>

// RVOSimulator (the crowd simulator of the current world); Vector2 is the ground plane (x, z).
void BindRVOSimulator(lua_State* L);
// KdTree, RVOManager, BaseController and ControllerManager; RotationType and RotationState as globals.
void BindActors(lua_State* L);
