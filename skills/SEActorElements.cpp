/*
 * Runs two skill elements on the unit found at the source location: one moves it, the other plays
 * a named animation on it. Play looks the unit up through ControllerManager and returns false when
 * there is none. A move starts inside Play or, with a delay, from a later FixedStep, and the steps
 * after that finish the element once the unit no longer moves.
 */
#include "skills/SEActorElements.h"

#include <cmath>

#include "actors/BaseController.h"
#include "actors/ControllerManager.h"
#include "effects/AnimController.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "skills/Skill.h"

using engine::Transform;
using engine::Vector3;

namespace {

std::shared_ptr<BaseController> UnitOf(const SEBase::LocationPtr& at) {
    Transform* t = at ? at->GetTransform() : nullptr;
    return t ? ControllerManager::GetInstance()->TransformToControllerShared(t) : nullptr;
}

}  // namespace

SEMove::SEMove(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const MoveDefine&>(*_baseDefine)) {
    playSpeed = owner->speed;
}

bool SEMove::Play(LocationPtr source, LocationPtr target) {
    roleController = UnitOf(source);
    if (!roleController || !target) return false;
    // Components follow the unit rather than sitting at the world origin.
    localtion = source;
    // Read once, so a delayed move heads for where the target stood at Play, not for where it has
    // gone since.
    targetPoint = target->GetPosition();
    if (_define.moveDelay <= 0) StartMove();
    return true;
}

void SEMove::StartMove() {
    // Set for every move type, so FixedStep leaves its waiting branch and can finish the element
    // even when no move follows.
    moved = true;
    if (_define.moveType != MoveOffset::MoveToTarget || !roleController) return;
    Vector3 offset = targetPoint - roleController->GetPosition();
    const float z = _define.offset.z;
    // With the target 8 away, z = 3 moves the unit 3 toward it and z = -2 moves it 2 away; a z
    // within 0.01 of zero keeps the whole way to the target.
    if (std::fabs(z) > 0.01f) offset = offset.normalized() * z;
    roleController->MoveBy(offset, static_cast<float>(_define.moveSpeed * playSpeed), z >= 0);
}

void SEMove::FixedStep() {
    SEBase::FixedStep();
    if (moved) {
        if (!roleController || !roleController->IsMoving()) SetFinish(true);
        return;
    }
    time += engine::Time::fixedDeltaTime() * playSpeed;
    if (time > _define.moveDelay - kSkillTimeEpsilon) StartMove();
}

SEAnimation::SEAnimation(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const AnimationDefine&>(*_baseDefine)) {
    playSpeed = owner->speed;
}

bool SEAnimation::Play(LocationPtr source) {
    Transform* t = source ? source->GetTransform() : nullptr;
    if (!t) return false;
    AnimController* anim = t->gameObject()->GetComponentInChildren<AnimController>(true);
    roleController = UnitOf(source);
    if (!anim || !roleController) return false;
    _animController = anim;
    localtion = source;
    roleController->PlayAnimation(_define.animationName, false);
    return true;
}

void SEAnimation::SetFinish(bool isFinish) { SEBase::SetFinish(isFinish); }
