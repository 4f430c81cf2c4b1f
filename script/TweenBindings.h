#pragma once
// The tweening library for scripts: the Tween and Sequence handles, TweenManager's statics,
// the Ease, LoopType and UpdateType enumerations, the Transform shortcuts (DOMove, ...) and
// the interface ones (DOAnchorPos, DOSizeDelta, DOColor, DOFade, DOFillAmount).
// Part of the engine bindings (BindEngine calls it).
#include <lua.hpp>

namespace script {

void BindTweens(lua_State* L);

}  // namespace script
