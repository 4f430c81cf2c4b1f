#pragma once
#include <lua.hpp>

// AnimController and AnimMapController (the baked vertex-animation player).
void BindEffects(lua_State* L);
