#pragma once
// The tweening library for scripts: the Tween and Sequence handles, TweenManager's statics,
// the Ease, LoopType and UpdateType enumerations and the Transform shortcuts (DOMove, ...).
// Part of the engine bindings (BindEngine calls it).
#include <lua.hpp>

namespace script {

void BindTweens(lua_State* L);

}  // namespace script
