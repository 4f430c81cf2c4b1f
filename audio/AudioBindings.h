#pragma once
#include <lua.hpp>

// AudioManager with every public field, HitAudioType and HitMatType.
void BindAudioManager(lua_State* L);
