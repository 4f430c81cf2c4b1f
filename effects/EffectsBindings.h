#pragma once
#include <lua.hpp>

// AnimController and AnimMapController (the baked vertex-animation player), GridMeshRenderer,
// LineController and the flying-sprite emitter.
void BindEffects(lua_State* L);
