/*
 * Moves, turns, animates and recolours one actor built around a scene object. SetSceneObject must
 * come first, since it fills the references the other methods work through. Movement commands
 * record a state, a target and a speed, and FixedStep then carries them out as movement, rotation
 * and animator blend, in that order. moveAmount changes meaning with the state: it is the offset
 * still to go in direct moves, but a world point in point moves and path finding. Material effects
 * share a single tween handle, so starting one ends the one before.
 */
#include "actors/RoleController.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Shader.h"
#include "engine/core/Object.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "resources/ListPool.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kNavAngularSpeed = 720.0f;
constexpr float kSampleRadius = 50.0f;

float Horizontal(Vector3 d) { return std::sqrt(d.x * d.x + d.z * d.z); }
}  // namespace

const engine::RecordInfo& RoleController::AttachRenderer::StaticRecord() {
    // The static local builds the field table once, on the first call.
    static const engine::RecordInfo& r = engine::RecordInfo::Build<AttachRenderer>("RoleController.AttachRenderer")
                                             .Field("boneIndex", &AttachRenderer::boneIndex)
                                             .Field("renderer", &AttachRenderer::renderer)
                                             .Field("root", &AttachRenderer::root)
                                             .Field("savedMaterial", &AttachRenderer::savedMaterial);
    return r;
}

// The list is borrowed from the pool, and Destroy gives it back.
RoleController::RoleController() : rendererList(ListPool<AttachRenderer>::Get()) {}

// A tween still running would call into a controller that is gone.
RoleController::~RoleController() { KillMaterialTween(); }

void RoleController::KillMaterialTween() {
    // Kill with false skips completion, so the finish value is not applied and the material stays
    // at the last value the tween wrote.
    materailTwenner.Kill(false);
    materailTwenner = engine::Tween();
}

void RoleController::SetSceneObject(engine::GameObject* go) {
    // A null object leaves the earlier references in place.
    if (!go) return;
    _go = engine::Ref<engine::GameObject>(go);
    _trans = engine::Ref<engine::Transform>(go->transform());
    _animator = engine::Ref<engine::Animator>(go->GetComponentInChildren<engine::Animator>(true));
    _resNode = engine::Ref<ResourceNode>(go->GetComponent<ResourceNode>());
    _navAgent = engine::Ref<engine::NavMeshAgent>(go->GetComponent<engine::NavMeshAgent>());
    // Without a skinned mesh, _material keeps its earlier value, and the colour animation does
    // nothing while that is null.
    if (auto* smr = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true))
        _material = engine::Ref<engine::Material>(smr->material());
}

void RoleController::AddRigidBody() {
    engine::GameObject* go = _go.get();
    if (!go) return;
    engine::Rigidbody* rb = go->AddComponent<engine::Rigidbody>();
    rb->useGravity = true;
    // While the body is kinematic, gravity does not move it. DisableNavAgent later clears this
    // flag and the constraint, and from then on physics drives the actor.
    rb->isKinematic = true;
    rb->constraints = engine::RigidbodyConstraints::FreezePositionY;
    _rigidBody = engine::Ref<engine::Rigidbody>(rb);
}

void RoleController::AddNavAgent() {
    engine::GameObject* go = _go.get();
    if (!go) return;
    engine::NavMeshAgent* agent = go->GetComponent<engine::NavMeshAgent>();
    if (!agent) agent = go->AddComponent<engine::NavMeshAgent>();
    agent->speed = defaultMoveSpeed;
    agent->angularSpeed = kNavAngularSpeed;
    agent->acceleration = 100.0f;
    agent->obstacleAvoidanceType = 0;
    agent->areaMask = 1;
    // Re-joining applies the area mask to an agent already on the mesh.
    if (agent->enabled()) {
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
    _navAgent = engine::Ref<engine::NavMeshAgent>(agent);
    _navPath.emplace();
}

void RoleController::EnableNavAgent() {
    engine::GameObject* go = _go.get();
    _navAgent = engine::Ref<engine::NavMeshAgent>(go ? go->GetComponent<engine::NavMeshAgent>() : nullptr);
    if (engine::NavMeshAgent* a = _navAgent.get()) {
        a->SetEnabled(true);
        if (!_navPath) _navPath.emplace();
    }
}

void RoleController::EnableRigidbody() {
    engine::GameObject* go = _go.get();
    if (engine::Rigidbody* rb = go ? go->GetComponent<engine::Rigidbody>() : nullptr) rb->isKinematic = true;
}

void RoleController::DisableNavAgent() {
    if (engine::NavMeshAgent* a = _navAgent.get()) a->SetEnabled(false);
    // Dropped before StopMove below, which therefore leaves the disabled agent alone.
    _navAgent = {};
    if (engine::Rigidbody* rb = _rigidBody.get()) {
        rb->isKinematic = false;
        rb->constraints = engine::RigidbodyConstraints::None;
        // curMove still holds the movement of the last step, so the body flies on in that
        // direction: a step of 0.1 gives a velocity change of 1.5.
        rb->AddForce(curMove * 15.0f, engine::ForceMode::VelocityChange);
    }
    StopMove();
}

// Not a plain query: when the actor is off the mesh, or has no agent, this hands it over to
// physics and stops its move. IsRoleOnNavMesh asks the same without side effects.
bool RoleController::CheckIsOnNavmesh() {
    if (engine::NavMeshAgent* a = _navAgent.get(); a && a->isOnNavMesh()) return true;
    DisableNavAgent();
    return false;
}

bool RoleController::IsRoleOnNavMesh() const {
    const engine::NavMeshAgent* a = _navAgent.get();
    return a && a->isOnNavMesh();
}

void RoleController::Destroy() {
    // Goes first, because the callbacks of a value tween walk rendererList, which is given away
    // next.
    KillMaterialTween();
    ListPool<AttachRenderer>::Release(std::move(rendererList));
    rendererList = {};
    if (engine::GameObject* go = _go.get()) engine::Object::Destroy(go);
    _trans = {};
    _animator = {};
    _navAgent = {};
    _navPath.reset();
}

void RoleController::CreateShadow(const std::string& resPath, float scaleX, float ScaleZ) {
    actors::CreateShadow(_trans.get(), _resNode.get(), resPath, scaleX, ScaleZ);
}

void RoleController::AddAttachRenderer(engine::Renderer* renderer, int boneIndex, engine::Transform* root) {
    if (!renderer) return;
    // The shared material is saved at this moment as the one RevertOriginalMaterials restores, so
    // a renderer must be attached before its material is changed.
    rendererList.push_back({boneIndex, engine::Ref<engine::Renderer>(renderer), engine::Ref<engine::Transform>(root),
                            engine::Ref<engine::Material>(renderer->sharedMaterial())});
}

// ---- the step ----

void RoleController::FixedStep() {
    if (!_go || !_trans) return;
    // Movement runs first because it may end the move, and the animator blend below reads the
    // resulting moveState in the same step.
    UpdateMove();
    UpdateRotation();
    UpdateAnimator();
}

void RoleController::UpdateMove() {
    // Path finding leaves this at zero, since the agent then follows its path by itself and must
    // not be moved a second time.
    curMove = Vector3::zero();
    switch (moveState) {
        case MoveState::PointMove: UpdatePointMove(); break;
        case MoveState::UncontrolDirection: UpdateUncontrolDirectMove(); break;
        case MoveState::PathFinding: UpdatePathFinding(); break;
        case MoveState::Direction:
        case MoveState::TouchMove: UpdateDirectMove(); break;
        default: return;
    }
    // Moving by nothing is nothing (a zero move would still re-seat the agent and cost it
    // its speed along a path).
    if (curMove.sqrMagnitude() == 0.0f) return;
    if (engine::NavMeshAgent* a = _navAgent.get(); a && a->isOnNavMesh()) a->Move(curMove);
}

void RoleController::UpdateDirectMove() {
    // A false result means the rest is too short for another step, which ends the move.
    if (!actors::DirectStep(moveAmount, curMove, currentMoveSpeed, engine::Time::deltaTime())) StopMove();
}

void RoleController::UpdateUncontrolDirectMove() {
    UpdateDirectMove();
    engine::NavMeshAgent* a = _navAgent.get();
    // The call above may just have ended the move, in which case there is no step left to test.
    if (moveState == MoveState::None || !onHitNavMeshCall || !a) return;
    tempNavHit = {};
    // The ray covers the coming step: UpdateMove applies curMove after this method returns, so the
    // callback runs before the actor has moved.
    if (a->Raycast(GetPosition() + curMove, &tempNavHit)) {
        // One shot: cleared before the call so that the callback may set a new one.
        engine::Callback<int> call = std::move(onHitNavMeshCall);
        onHitNavMeshCall = {};
        call.Invoke(tempNavHit.mask);
    }
}

void RoleController::UpdatePointMove() {
    // moveAmount is a world point here, and height is left out of the distance.
    Vector3 d = moveAmount - GetPosition();
    d.y = 0.0f;
    const float sq = d.sqrMagnitude();
    if (sq > 0.01f) {
        // The squared distance, not the distance: the actor eases into the point.
        const float len = std::min(sq, currentMoveSpeed * engine::Time::deltaTime());
        // At speed 5 and a step time of 0.02 the cap is 0.1. From 2 away the step is 0.1, from 0.2
        // away it is 0.04, and at 0.1 or less the move ends.
        curMove = d.normalized() * len;
    } else {
        StopMove();
    }
}

void RoleController::UpdatePathFinding() {
    // Height is ignored, so a target above or below the mesh surface can still be reached.
    if (Horizontal(GetPosition() - moveAmount) < 0.01f) {
        StopMove();
        return;
    }
    // The agent halts within its arrival radius (0.05 at least) of the path's end, short of
    // the 0.01 above: an agent at rest there has arrived as well.
    const engine::NavMeshAgent* a = _navAgent.get();
    // With a stopping distance of 0 the limit is 0.055. The speed must also be below 0.01, so an
    // agent still rolling toward the end is not cut short. This also ends a move whose path stops
    // short of moveAmount.
    if (a && a->hasPath() && a->remainingDistance() <= std::max(a->stoppingDistance, 0.05f) + 0.005f &&
        a->velocity().sqrMagnitude() < 1e-4f)
        StopMove();
}

void RoleController::UpdateRotation() { Turn().Update(angularSpeed, engine::Time::deltaTime()); }

void RoleController::UpdateAnimator() {
    engine::Animator* anim = _animator.get();
    // An animator frozen at speed 0 keeps its blend value as well.
    if (!anim || !(anim->speed > 0.0f)) return;
    if (moveState != MoveState::None) {
        // The blend moves by a fixed amount per call, not per second, so its length depends on the
        // rate of the fixed step.
        if (idleRunBlend < 1.0f) idleRunBlend += blendChangePerFrame;
    } else if (idleRunBlend > 0.0f) {
        idleRunBlend -= blendChangePerFrame;
    }
    // Five steps of 0.2 do not sum to exactly 1 in floats: kept inside 0..1.
    idleRunBlend = std::clamp(idleRunBlend, 0.0f, 1.0f);
    // An inactive object skips the write, but the blend has advanced and is sent once the object
    // is active again.
    if (anim->gameObject()->activeInHierarchy()) anim->SetFloat(anim_idleToRun, idleRunBlend);
}

// ---- movement commands ----

void RoleController::MoveTo(Vector3 moveToPoint, RotationType rotType) {
    // An agent still following an old path would pull against the steps of the point move.
    if (engine::NavMeshAgent* a = _navAgent.get()) a->ResetPath();
    moveState = MoveState::PointMove;
    if (rotType != RotationType::None) LookAtDir(moveToPoint - GetPosition(), rotType);
    // Stored as the point itself, whereas MoveBy stores an offset.
    moveAmount = moveToPoint;
    currentMoveSpeed = defaultMoveSpeed;
}

void RoleController::MoveBy(Vector3 moveOffset) { MoveBy(moveOffset, RotationType::Immediate, defaultMoveSpeed); }

void RoleController::MoveBy(Vector3 moveOffset, RotationType rotType, float speed) {
    if (engine::NavMeshAgent* a = _navAgent.get(); a && a->hasPath()) a->ResetPath();
    moveState = MoveState::Direction;
    if (rotType != RotationType::None) LookAtDir(moveOffset, rotType);
    // A speed of 0.01 or less keeps the current one, which is the default after StopMove.
    if (speed > 0.01f) currentMoveSpeed = speed;
    moveAmount = moveOffset;
}

void RoleController::MoveBy(Vector3 moveOffset, float speed, bool lookForward) {
    // With lookForward false the actor faces against its movement. Passing None below keeps the
    // other overload from turning it again.
    LookAtDir(lookForward ? moveOffset : -moveOffset, RotationType::Immediate);
    MoveBy(moveOffset, RotationType::None, speed);
}

void RoleController::TouchMove(Vector3 moveOffset) {
    MoveBy(moveOffset, RotationType::Immediate, defaultMoveSpeed);
    // Set after MoveBy, which puts in Direction. The step treats both states alike.
    moveState = MoveState::TouchMove;
}

void RoleController::UncontrollMoveBy(Vector3 moveOffset, float speed, bool lookForward) {
    MoveBy(moveOffset, speed, lookForward);
    // Must follow MoveBy, which sets Direction: this state is what makes the step test for a mesh
    // hit and fire onHitNavMeshCall.
    moveState = MoveState::UncontrolDirection;
}

bool RoleController::PathFinding(Vector3 moveToPoint, float speedScale) {
    engine::NavMeshAgent* a = _navAgent.get();
    // Refused before anything is changed, so a move already under way goes on.
    if (!a || !a->enabled()) return false;
    if (!_navPath) _navPath.emplace();
    // StopMove leaves the agent stopped, and a new path would not be followed without this.
    a->SetIsStopped(false);
    Vector3 target = moveToPoint;
    if (a->CalculatePath(moveToPoint, &*_navPath)) {
        a->SetPath(*_navPath);
    } else {
        // The point itself has no path, so the nearest mesh point within 50 is tried. If there is
        // none, moveState and moveAmount stay as they were.
        if (!engine::NavMesh::SamplePosition(moveToPoint, &tempNavHit, kSampleRadius, engine::NavMesh::AllAreas)) return false;
        if (a->CalculatePath(tempNavHit.position, &*_navPath)) a->SetPath(*_navPath);
        // The end of the path actually set, or the actor's own position when there is no path, in
        // which case the next step ends the move.
        target = GetNavAgentTarget();
    }
    moveAmount = target;
    // The agent turns the actor by itself while following a path, so the rotation lock has to be
    // passed on to it as a turning speed of 0.
    a->angularSpeed = rotState == RotationState::Lock ? 0.0f : kNavAngularSpeed;
    a->speed = defaultMoveSpeed * speedScale;
    moveState = MoveState::PathFinding;
    return true;
}

void RoleController::StopMove() {
    moveState = MoveState::None;
    moveAmount = Vector3::zero();
    // An agent already stopped is left as it is, so repeated calls cost little.
    if (engine::NavMeshAgent* a = _navAgent.get(); a && !a->isStopped()) {
        a->ResetPath();
        a->SetIsStopped(true);
    }
    // Undoes a speed given to a single MoveBy, so that it does not carry over to the next move.
    currentMoveSpeed = defaultMoveSpeed;
}

void RoleController::SetMoveSpeed(float moveSpeed) {
    defaultMoveSpeed = moveSpeed;
    // The animation is scaled to match the ground speed: with animMoveSpeed 4, a move speed of 6
    // plays it at 1.5. A direct move under way keeps its current speed.
    SetMoveSpeedScale(moveSpeed / animMoveSpeed);
    if (engine::NavMeshAgent* a = _navAgent.get()) a->speed = defaultMoveSpeed;
}

void RoleController::SetMoveSpeedScale(float scale) {
    if (engine::Animator* anim = _animator.get()) anim->SetFloat(anim_moveSpeed, scale);
}

// ---- turning ----

void RoleController::LookAtDir(Vector3 dir, RotationType rotType) { Turn().LookAtDir(dir, rotType); }
void RoleController::LookAtPoint(Vector3 point) { LookAtDir(point - GetPosition(), RotationType::Immediate); }
void RoleController::SetRotation(bool) { Turn().SetRotation(); }
void RoleController::SetRotationLock(bool isLock) { Turn().SetRotationLock(isLock); }

// ---- animation ----

bool RoleController::IsPlayingAnimation(const std::string& animationName) const {
    const engine::Animator* anim = _animator.get();
    if (!anim) return false;
    if (anim->GetCurrentAnimatorStateInfo(0).IsName(animationName)) return true;
    // During a transition both the state being left and the one being entered count as playing.
    return anim->IsInTransition(0) && anim->GetNextAnimatorStateInfo(0).IsName(animationName);
}

void RoleController::ForceAnimation(const std::string& animationName) {
    engine::Animator* anim = _animator.get();
    const int hash = engine::Animator::StringToHash(animationName);
    // An unknown name is ignored. A state already playing starts again from its beginning.
    if (anim && anim->HasState(0, hash)) anim->Play(hash, 0, 0.0f);
}

void RoleController::SetAnimationFreeze(bool freeze) {
    engine::Animator* anim = _animator.get();
    if (!anim) return;
    if (freeze) {
        // Speed 0 also halts the idle-run blend, because UpdateAnimator returns early.
        anim->speed = 0.0f;
    } else {
        anim->speed = 1.0f;
        anim->Rebind();
    }
}

// ---- materials and renderers ----

void RoleController::SetRendererEnable(bool enable) {
    engine::GameObject* go = _go.get();
    // Compared with the last value set here, not with the renderers themselves, so a repeated call
    // does not reach renderers added in between.
    if (enable == rendererEnable || !go) return;
    std::vector<engine::Renderer*> list = ListPool<engine::Renderer*>::Get();
    // Searches the whole object, inactive children included, and not just the attached renderers.
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(true)) list.push_back(r);
    for (engine::Renderer* r : list) r->SetEnabled(enable);
    ListPool<engine::Renderer*>::Release(std::move(list));
    rendererEnable = enable;
}

void RoleController::ChangeShader(const std::string& shaderName) {
    // An unknown shader name leaves the materials as they are.
    engine::Shader* shader = engine::Shader::Find(shaderName);
    if (!shader) return;
    for (AttachRenderer& a : rendererList)
        if (engine::Renderer* r = a.renderer.get())
            if (engine::Material* m = r->material()) m->SetShaderObject(shader);
}

std::vector<engine::Material*> RoleController::GetCurrentMaterials() {
    tempMaterials.clear();
    for (AttachRenderer& a : rendererList)
        if (engine::Renderer* r = a.renderer.get())
            if (engine::Material* m = r->material()) tempMaterials.push_back(m);
    // The caller gets a copy, so the next call does not change a list already handed out.
    return tempMaterials;
}

void RoleController::DoMaterialColorAnimation(const std::string& matName, float duration, engine::Color startValue,
                                              engine::Color endValue, engine::Color finishValue) {
    if (!_material) return;
    KillMaterialTween();
    // Progress lives on the heap because the tween's callbacks use it long after this method has
    // returned.
    auto t = std::make_shared<float>(0.0f);
    // The tween holds its own reference, so it stays with this material even if _material is
    // replaced meanwhile.
    engine::Ref<engine::Material> mat = _material;
    materailTwenner = engine::TweenManager::Get().To([t] { return *t; }, [t](float v) { *t = v; }, 1.0f, duration);
    materailTwenner
        .OnUpdate([mat, matName, t, startValue, endValue] {
            if (engine::Material* m = mat.get()) m->SetColor(matName, engine::Color::Lerp(startValue, endValue, *t));
        })
        .OnComplete([this, mat, matName, finishValue] {
            if (engine::Material* m = mat.get()) m->SetColor(matName, finishValue);
            materailTwenner = engine::Tween();
        });
}

void RoleController::DoMaterialValueAnimation(const std::string& matName, float duration, float startValue, float endValue,
                                              float finishValue) {
    // The handle is shared with the colour animation, so a running one is cut off here without its
    // finish value.
    KillMaterialTween();
    auto t = std::make_shared<float>(0.0f);
    // Walks rendererList anew on each update, so renderers attached during the tween are included.
    // It captures this, which is why Destroy and the destructor kill the tween.
    auto each = [this](auto&& f) {
        for (AttachRenderer& a : rendererList)
            if (engine::Renderer* r = a.renderer.get())
                if (engine::Material* m = r->material()) f(*m);
    };
    materailTwenner = engine::TweenManager::Get().To([t] { return *t; }, [t](float v) { *t = v; }, 1.0f, duration);
    materailTwenner
        .OnUpdate([each, matName, t, startValue, endValue] {
            // From 2 to 6, a progress of 0.25 writes 3 to each material.
            each([&](engine::Material& m) { m.SetFloat(matName, engine::Mathf::Lerp(startValue, endValue, *t)); });
        })
        .OnComplete([this, each, matName, finishValue] {
            each([&](engine::Material& m) { m.SetFloat(matName, finishValue); });
            materailTwenner = engine::Tween();
        });
}

void RoleController::CompleteMaterailTweenImme(bool withCallBack) {
    // Completing runs OnComplete, which applies the finish value.
    engine::Tween running = materailTwenner;
    // Killed through a copy, because OnComplete assigns materailTwenner and would otherwise
    // overwrite the handle whose Kill is still running.
    running.Kill(withCallBack);
    materailTwenner = engine::Tween();
}

void RoleController::ChangeMaterial(engine::Material* material) {
    if (!_go || !material) return;
    // A running tween would go on writing its values into the new materials.
    KillMaterialTween();
    for (AttachRenderer& a : rendererList) {
        engine::Renderer* r = a.renderer.get();
        if (!r) continue;
        r->SetMaterial(material);
        // Read back from the renderer, so the values below go to the material it now holds.
        engine::Material* mine = r->material();
        const engine::Material* saved = a.savedMaterial.get();
        if (!mine || !saved) continue;
        // Texture and cutoff come from the saved material, so renderers given the same new
        // material keep their own look.
        mine->SetTexture("_MainTex", saved->mainTexture());
        mine->SetFloat("_Cutoff", saved->GetFloat("_Cutoff"));
    }
}

void RoleController::RevertOriginalMaterials() {
    // savedMaterial is not touched by ChangeMaterial, so several changes in a row still revert to
    // the material held when the renderer was attached.
    for (AttachRenderer& a : rendererList)
        if (engine::Renderer* r = a.renderer.get()) r->SetMaterial(a.savedMaterial.get());
}

// ---- queries ----

Vector3 RoleController::GetPosition() const {
    const engine::Transform* t = _trans.get();
    // A missing transform reads as the origin, which a caller cannot tell from a real position
    // there.
    return t ? t->position() : Vector3::zero();
}

Quaternion RoleController::GetRotation() const {
    const engine::Transform* t = _trans.get();
    return t ? t->rotation() : Quaternion::identity();
}

void RoleController::SetPosition(Vector3 position) {
    engine::Transform* t = _trans.get();
    if (!t) return;
    engine::NavMeshAgent* a = _navAgent.get();
    if (!a) {
        t->SetPosition(position);
        return;
    }
    const bool was = a->enabled();
    // The agent is off while the transform jumps, so that it does not hold the actor at its old
    // place.
    a->SetEnabled(false);
    t->SetPosition(position);
    a->SetEnabled(was);  // re-snaps onto the mesh
    // Switching the agent off can cost it its path. moveAmount still holds the target, so the path
    // is requested again from the new place.
    if (moveState == MoveState::PathFinding && !a->hasPath()) PathFinding(moveAmount, 1.0f);
}

Vector3 RoleController::GetNavAgentTarget() const {
    const engine::NavMeshAgent* a = _navAgent.get();
    // Falling back to the own position means nothing is left to travel, which PathFinding relies
    // on.
    if (!a || !a->hasPath() || a->path().corners.empty()) return GetPosition();
    return a->path().corners.back();
}

const std::vector<Vector3>* RoleController::GetNavAgentPathPoints() const {
    const engine::NavMeshAgent* a = _navAgent.get();
    if (!a || !a->hasPath()) return nullptr;
    // Points into the agent's own path, so it must not be kept beyond the next path change or the
    // life of the agent. Null means there is no path.
    return &a->path().corners;
}

float RoleController::GetNavPathLength(Vector3 targetPos) {
    engine::NavMeshAgent* a = _navAgent.get();
    if (!a) return 0.0f;
    if (!_navPath) _navPath.emplace();
    // _navPath serves as scratch space here: the agent does not receive the result and keeps
    // following its present path. A length of 0 can mean that no path was found.
    if (!a->CalculatePath(targetPos, &*_navPath)) return 0.0f;
    float len = 0.0f;
    Vector3 prev = GetPosition();
    for (const Vector3& c : _navPath->corners) {
        len += (c - prev).magnitude();
        prev = c;
    }
    // The last leg covers a path that ends short of the target. From (0, 0, 0) through the corners
    // (3, 0, 0) and (3, 0, 4) to the target (3, 0, 5) the sum is 3 + 4 + 1 = 8.
    return len + (targetPos - prev).magnitude();
}

float RoleController::GetPointsNavPathLength(Vector3 from, Vector3 to) const {
    engine::NavMeshPath path;
    if (!engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, &path)) return 0.0f;
    if (path.corners.empty()) return (to - from).magnitude();
    // The two end legs come first and the loop adds those between corners. From x 0 to x 10 with
    // corners at 1, 4 and 9, that is 1 + 1, then 3 + 5, in all 10. With a single corner the loop
    // adds nothing.
    float len = (path.corners.front() - from).magnitude() + (to - path.corners.back()).magnitude();
    for (std::size_t i = 1; i < path.corners.size(); ++i) len += (path.corners[i] - path.corners[i - 1]).magnitude();
    return len;
}
