/*
 * Turns an actor on the ground plane and cuts direct moves into steps, working on the caller's own
 * fields. LookAtDir records a target facing and either snaps to it or starts a smooth turn, which
 * Update then advances call by call. While the lock is on, targets are still recorded, and
 * releasing it starts the turn toward the last one.
 */
#include "actors/Moves.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "resources/ResourceHelper.h"
#include "resources/ResourceNode.h"

using engine::Quaternion;
using engine::Vector3;

namespace actors {

namespace {
// A zero quaternion is the "no facing yet" value of targetRotation: never applied.
bool IsRotation(const Quaternion& q) { return q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 0.0f; }
}  // namespace

void Turning::LookAtDir(Vector3 dir, RotationType rotType) {
    const Vector3 flat{dir.x, 0.0f, dir.z};
    if (!transform || flat.sqrMagnitude() < 1e-10f) return;
    // Stored before the lock check, so that a facing asked for while locked is not lost.
    targetRotation = Quaternion::LookRotation(flat, Vector3::up());
    if (rotState == RotationState::Lock) return;
    if (rotType == RotationType::Smooth)
        rotState = RotationState::Smooth;
    else if (rotType == RotationType::Immediate)
        transform->SetRotation(targetRotation);
}

void Turning::Update(float degreesPerSecond, float dt) {
    if (!transform || rotState != RotationState::Smooth || !IsRotation(targetRotation)) return;
    const Quaternion now = Quaternion::RotateTowards(transform->rotation(), targetRotation, degreesPerSecond * dt);
    transform->SetRotation(now);
    if (Quaternion::Angle(now, targetRotation) < 1.0f) rotState = RotationState::None;
}

void Turning::SetRotation() {
    if (transform && IsRotation(targetRotation)) transform->SetRotation(targetRotation);
}

void Turning::SetRotationLock(bool isLock) {
    if (isLock) {
        // A turn in progress is completed at once, so the actor is locked at its target and not
        // half way.
        if (rotState == RotationState::Smooth) SetRotation();
        rotState = RotationState::Lock;
        return;
    }
    const bool far = transform && IsRotation(targetRotation) && Quaternion::Angle(transform->rotation(), targetRotation) > 1.0f;
    rotState = far ? RotationState::Smooth : RotationState::None;
}

bool DirectStep(Vector3& moveAmount, Vector3& curMove, float speed, float dt) {
    if (moveAmount.sqrMagnitude() <= 0.05f) return false;
    // At speed 5 and dt 0.02 the step is at most 0.1, so an offset of (1, 0, 0) leaves (0.9, 0, 0)
    // for the next call.
    const float len = std::min(moveAmount.magnitude(), speed * dt);
    curMove = moveAmount.normalized() * len;
    moveAmount -= curMove;
    return true;
}

void CreateShadow(engine::Transform* parent, ResourceNode* node, const std::string& resPath, float scaleX, float scaleZ) {
    if (!parent) return;
    engine::GameObject* shadow = ResourceHelper::GetInstance()->LoadSceneObject(resPath, node);
    if (!shadow) return;
    shadow->SetName("Shadow");
    engine::Transform* t = shadow->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition({0.0f, 0.0f, 0.08f});
    // scaleZ goes on local y, because the tilt of -90 degrees about x lays the object's y axis
    // along the parent's z.
    t->SetLocalScale({scaleX, scaleZ, 1.0f});
    t->SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
}

}  // namespace actors
