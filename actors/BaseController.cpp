/*
 * Moves, turns and animates one unit in a scene. Move commands such as MoveBy, PathFinding and
 * FlyTo only record a state, target and speed; Update then advances the move through UpdateMove
 * and picks the matching looping animation. moveAmount has two meanings: an offset for direct
 * moves and a world position for the others. SetSceneObject must come first, since AddCollider and
 * AddNavAgent need its object. Turning is not part of Update, so UpdateRotation has to be called
 * separately.
 */
#include "actors/BaseController.h"

#include <algorithm>
#include <cmath>

#include "effects/AnimController.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "resources/ResourceHelper.h"
#include "resources/ResourceNode.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kNavAngularSpeed = 720.0f;
}  // namespace

// Yields the transform only while both it and the game object are present. Destroy clears
// _transform, so afterwards Update does nothing and GetPosition returns zero.
engine::Transform* BaseController::LiveTransform() const {
    engine::Transform* t = _transform.get();
    if (!t || !_go) return nullptr;
    return t;
}

void BaseController::SetSceneObject(engine::GameObject* go) {
    if (!go) return;
    _go = engine::Ref<engine::GameObject>(go);
    _transform = engine::Ref<engine::Transform>(go->transform());
    _anim = engine::Ref<AnimController>(go->GetComponentInChildren<AnimController>(true));
    _resNode = engine::Ref<ResourceNode>(go->GetComponent<ResourceNode>());
}

void BaseController::AddCollider(float r) {
    if (engine::GameObject* go = _go.get(); go && _transform) {
        engine::CapsuleCollider* cc = go->GetComponent<engine::CapsuleCollider>();
        // A reused collider may have been switched off by Destroy or FlyTo, so it is enabled
        // again.
        if (cc)
            cc->SetEnabled(true);
        else
            cc = go->AddComponent<engine::CapsuleCollider>();
        cc->SetRadius(r);
        // Raising the centre by half the height puts the capsule's lower end at the unit's origin:
        // height 2 gives a centre at y = 1.
        cc->SetCenter({0.0f, cc->height() / 2.0f, 0.0f});
        _cc = engine::Ref<engine::CapsuleCollider>(cc);
    }
    AddNavAgent();
}

void BaseController::AddNavAgent() {
    engine::GameObject* go = _go.get();
    if (!go) return;
    engine::NavMeshAgent* agent = go->GetComponent<engine::NavMeshAgent>();
    if (!agent) agent = go->AddComponent<engine::NavMeshAgent>();
    agent->speed = 3.0f;
    agent->angularSpeed = kNavAngularSpeed;
    agent->acceleration = 100.0f;
    agent->obstacleAvoidanceType = 4;
    agent->areaMask = 1;
    // Re-joining applies the area mask to an agent already on the mesh.
    agent->SetEnabled(false);
    agent->SetEnabled(true);
    _navAgent = engine::Ref<engine::NavMeshAgent>(agent);
}

void BaseController::Destroy(bool destoryGO) {
    if (_go && destoryGO) {
        engine::Object::Destroy(_go.get());
    } else {
        // When the object is kept, its agent and collider are disabled so that it stops taking
        // part in navigation and collision.
        if (engine::NavMeshAgent* a = _navAgent.get()) a->SetEnabled(false);
        if (engine::CapsuleCollider* c = _cc.get()) c->SetEnabled(false);
    }
    _transform = {};
    _anim = {};
}

void BaseController::CreateShadow(const std::string& resPath, float scaleX, float ScaleZ) {
    actors::CreateShadow(LiveTransform(), _resNode.get(), resPath, scaleX, ScaleZ);
}

void BaseController::Update() {
    if (!LiveTransform()) return;
    UpdateMove();
    UpdateAnimation();
}

void BaseController::UpdateMove() {
    switch (moveState) {
        case MoveState::Direction:
        case MoveState::UncontrolDirection: UpdateDirectMove(); break;
        case MoveState::PointMove:
        case MoveState::PathFinding: UpdatePathfinding(); break;
        case MoveState::Fly:
        case MoveState::KinematicMove: UpdateKinematicMove(); break;
        default: break;
    }
}

// An active agent makes the step itself; otherwise the transform is shifted directly, with no
// navigation mesh involved.
void BaseController::MoveStep(Vector3 step) {
    engine::NavMeshAgent* agent = _navAgent.get();
    if (agent && agent->isActiveAndEnabled()) {
        agent->Move(step);
    } else if (engine::Transform* t = LiveTransform()) {
        t->SetPosition(t->position() + step);
    }
}

void BaseController::UpdateDirectMove() {
    if (actors::DirectStep(moveAmount, curMove, currentMoveSpeed, engine::Time::deltaTime()))
        MoveStep(curMove);
    else
        StopMove();
}

// The unit has no mesh-border callback: an uncontrolled move is a direct move.
void BaseController::UpdateUncontrolDirectMove() { UpdateDirectMove(); }

void BaseController::UpdateKinematicMove() {
    engine::Transform* t = LiveTransform();
    if (!t) return;
    // Height is dropped from the difference, so the unit keeps its own y and arrival is judged on
    // the ground plane alone.
    Vector3 d = moveAmount - t->position();
    d.y = 0.0f;
    const float dist = d.magnitude();
    if (dist > 0.01f) {
        // The step is capped at the remaining distance to prevent overshoot. At speed 4 and a
        // fixed step of 0.02 the limit is 0.08; with 0.05 left, the unit moves 0.05 and the next
        // call stops it.
        curMove = d / dist * std::min(dist, currentMoveSpeed * engine::Time::fixedDeltaTime());
        t->SetPosition(t->position() + curMove);
    } else {
        StopMove();
    }
}

void BaseController::UpdatePathfinding() {
    if (engine::NavMeshAgent* a = _navAgent.get(); a && a->isStopped()) moveState = MoveState::None;
}

void BaseController::UpdatePathFinding() {
    Vector3 d = moveAmount - GetPosition();
    d.y = 0.0f;
    if (d.magnitude() < 0.01f) StopMove();
}

void BaseController::UpdateAnimation() {
    // A one-off animation blocks the looping one until its length has run out. After that the
    // choice follows moveState, and PlayAnimation ignores a request for the loop already playing.
    if (!isBaseAnim) {
        curAnimLen -= engine::Time::deltaTime();
        if (curAnimLen > 0.0f) return;
        isBaseAnim = true;
    }
    const char* base = moveState == MoveState::Fly ? "fly" : moveState != MoveState::None ? "walk" : "idle";
    PlayAnimation(base, true);
}

void BaseController::UpdateRotation() { Turn().Update(angularSpeed, engine::Time::deltaTime()); }

void BaseController::SetMoveSpeed(float moveSpeed) {
    defaultMoveSpeed = currentMoveSpeed = moveSpeed;
    if (engine::NavMeshAgent* a = _navAgent.get()) a->speed = moveSpeed;
}

void BaseController::SetMoveSpeedScale(float) {}

void BaseController::MoveBy(Vector3 moveOffset) {
    moveState = MoveState::Direction;
    LookAtDir(moveOffset, RotationType::Immediate);
    // A default speed of 0.01 or less is treated as unset and leaves currentMoveSpeed as it was.
    if (defaultMoveSpeed > 0.01f) currentMoveSpeed = defaultMoveSpeed;
    moveAmount = moveOffset;
}

void BaseController::MoveBy(Vector3 moveOffset, RotationType rotType, float speed) {
    moveState = MoveState::Direction;
    if (rotType != RotationType::None) LookAtDir(moveOffset, rotType);
    if (speed > 0.01f) currentMoveSpeed = speed;
    moveAmount = moveOffset;
}

void BaseController::MoveBy(Vector3 moveOffset, float speed, bool lookForward) {
    // With lookForward false the unit faces against its motion, so it backs away.
    LookAtDir(lookForward ? moveOffset : -moveOffset, RotationType::Immediate);
    moveState = MoveState::Direction;
    if (speed > 0.01f) currentMoveSpeed = speed;
    moveAmount = moveOffset;
}

void BaseController::UncontrollMoveBy(Vector3 moveOffset, float speed, bool lookForward) {
    MoveBy(moveOffset, speed, lookForward);
    // Set after MoveBy, which would otherwise overwrite it with Direction.
    moveState = MoveState::UncontrolDirection;
}

void BaseController::MoveTo(Vector3 moveToPoint, RotationType rotType) {
    moveState = MoveState::PathFinding;
    if (rotType != RotationType::None) LookAtDir(moveToPoint - GetPosition(), rotType);
    moveAmount = moveToPoint;
    currentMoveSpeed = defaultMoveSpeed;
    PathFinding(moveToPoint, 1.0f);
}

// Returns false and changes nothing when there is no active agent. The scale affects only the
// agent: default speed 3 with scale 1.5 gives it 4.5, while currentMoveSpeed is untouched.
bool BaseController::PathFinding(Vector3 moveToPoint, float speedScale) {
    engine::NavMeshAgent* a = _navAgent.get();
    if (!a || !a->isActiveAndEnabled()) return false;
    a->SetIsStopped(false);
    a->SetDestination(moveToPoint);
    a->angularSpeed = rotState == RotationState::Lock ? 0.0f : kNavAngularSpeed;
    a->speed = defaultMoveSpeed * speedScale;
    moveState = MoveState::PathFinding;
    return true;
}

void BaseController::KinematicMove(Vector3 moveToPoint) {
    moveState = MoveState::KinematicMove;
    LookAtDir(moveToPoint - GetPosition(), RotationType::Immediate);
    moveAmount = moveToPoint;
    currentMoveSpeed = defaultMoveSpeed;
}

engine::Transform* BaseController::FirstMeshRendererTransform() const {
    engine::GameObject* go = _go.get();
    if (!go) return nullptr;
    engine::MeshRenderer* r = go->GetComponentInChildren<engine::MeshRenderer>(true);
    return r ? r->transform() : nullptr;
}

// Flight bypasses navigation: agent and collider go off, the unit cannot be selected, and the
// first mesh is lifted 1.5 above the root. StopMove undoes all of this.
void BaseController::FlyTo(Vector3 moveToPoint) {
    selectable = false;
    moveAmount = moveToPoint;
    currentMoveSpeed = defaultMoveSpeed;
    LookAtDir(moveToPoint - GetPosition(), RotationType::Immediate);
    moveState = MoveState::Fly;
    if (engine::NavMeshAgent* a = _navAgent.get()) a->SetEnabled(false);
    if (engine::CapsuleCollider* c = _cc.get()) c->SetEnabled(false);
    if (engine::Transform* visual = FirstMeshRendererTransform()) visual->SetLocalPosition({0.0f, 1.5f, 0.0f});
}

void BaseController::StopMove() {
    // Must be tested before moveState is reset below, or the agent, collider, selection and mesh
    // height would stay in their flying state.
    if (moveState == MoveState::Fly) {
        if (engine::NavMeshAgent* a = _navAgent.get()) a->SetEnabled(true);
        if (engine::CapsuleCollider* c = _cc.get()) c->SetEnabled(true);
        selectable = true;
        if (engine::Transform* visual = FirstMeshRendererTransform()) visual->SetLocalPosition(Vector3::zero());
    }
    moveState = MoveState::None;
    curMove = Vector3::zero();
    currentMoveSpeed = defaultMoveSpeed;
    // ResetPath drops the old destination, and the stopped flag holds until PathFinding clears it.
    if (engine::NavMeshAgent* a = _navAgent.get(); a && !a->isStopped()) {
        a->ResetPath();
        a->SetIsStopped(true);
    }
}

void BaseController::PlayAnimation(const std::string& animName, bool baseAnim) {
    AnimController* anim = _anim.get();
    // Only looping requests are skipped when the name matches; a one-off restarts even if the same
    // clip is playing.
    if (!anim || (baseAnim && animName == curAnimName)) return;
    curAnimLen = anim->PlayAnimation(animName);
    curAnimName = animName;
    isBaseAnim = baseAnim;
}

void BaseController::LookAtDir(Vector3 dir, RotationType rotType) { Turn().LookAtDir(dir, rotType); }

void BaseController::LookAtPoint(Vector3 point) { LookAtDir(point - GetPosition(), RotationType::Immediate); }

void BaseController::SetRotation(bool) { Turn().SetRotation(); }

void BaseController::SetRotationLock(bool isLock) { Turn().SetRotationLock(isLock); }

Vector3 BaseController::GetPosition() const {
    engine::Transform* t = LiveTransform();
    return t ? t->position() : Vector3::zero();
}

Quaternion BaseController::GetRotation() const {
    engine::Transform* t = LiveTransform();
    return t ? t->rotation() : Quaternion::identity();
}

void BaseController::SetPosition(Vector3 position) {
    if (engine::Transform* t = LiveTransform()) t->SetPosition(position);
}
