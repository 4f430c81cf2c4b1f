#pragma once
namespace engine {
// Registers the animation types (AnimationClip, AnimationState, Animation,
// RuntimeAnimatorController, Animator) and the ".anim" and ".controller" asset kinds with
// their loaders and content checks. Idempotent.
void RegisterAnimationTypes();
} // namespace engine
