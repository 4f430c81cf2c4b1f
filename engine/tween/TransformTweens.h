#pragma once
// Shortcuts that tween a Transform: move, local move, scale and rotate to a value over a
// duration. Each tween has the transform as its target (TweenManager::KillByTarget(&t) or
// DOKill stops them) and ends, without completing, once the transform is destroyed.
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

Tween DOMove(Transform& t, Vector3 endValue, float duration);
Tween DOLocalMove(Transform& t, Vector3 endValue, float duration);
Tween DOScale(Transform& t, Vector3 endValue, float duration);
Tween DOScale(Transform& t, float endValue, float duration);  // uniform
// Rotations to Euler angles (degrees) take the shortest way from the rotation at the start.
// With SetRelative the angles are added to the start's Euler angles.
Tween DORotate(Transform& t, Vector3 endEuler, float duration);
Tween DOLocalRotate(Transform& t, Vector3 endEuler, float duration);
// Kills every tween whose target is `t`; returns how many.
int DOKill(Transform& t, bool complete = false);

// The target key of the transform shortcuts (the object's address as an engine::Object).
const void* TweenTargetOf(const Transform& t);

}  // namespace engine
