#pragma once
// engine/anim as scripts see it: AnimationCurve and Keyframe (record tables with the curve's
// operations on the AnimationCurve table), AnimationClip, legacy Animation and its states,
// RuntimeAnimatorController, Animator with AnimatorStateInfo, and the WrapMode enumeration.
// Registered as its own binder ("engine-anim") by the engine's module descriptor.
struct lua_State;

namespace script {
void BindAnimation(lua_State* L);
}  // namespace script
