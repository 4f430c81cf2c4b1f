/*
 * Carries a projectile from launch to impact, one fixed step at a time. Play resolves the two
 * ends, then either lays out the flight with Run or waits at the start bone, and lastly registers
 * the bullet with SkillManager. FixedStep counts down the wait, advances trackPercent by time or
 * by distance, places the bullet between startPoint and targetPoint, sweeps a box over the way
 * moved and reports what it touched. Arrival, walls and aborted flights all set hit and call Stop;
 * from then on the steps only wait for the moment to finish.
 */
#include "skills/SEBullet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/DebugDraw.h"
#include "engine/time/Time.h"
#include "skills/ColliderHelper.h"
#include "skills/Skill.h"
#include "skills/SkillHits.h"
#include "skills/SkillManager.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

using skillhits::IsFinite;

namespace {

// Skills already warned that the bullet cap refused them, so a skill firing every step logs once.
struct BulletCapWarnings {
    // owner_less orders the keys by ownership, so an entry keeps its place in the map after its
    // skill has expired.
    std::map<std::weak_ptr<Skill>, bool, std::owner_less<std::weak_ptr<Skill>>> warned;
};

}  // namespace

SEBullet::SEBullet(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const BulletDefine&>(*_baseDefine)) {
    playSpeed = owner->speed;
    onHitCall = owner->onHitCall;
    // Locking the weak pointer gives an empty hold when no shared_ptr owns the skill, where
    // shared_from_this would throw.
    ownerHold_ = owner->weak_from_this().lock();
}

bool SEBullet::Play(LocationPtr source, LocationPtr target) {
    curSpeed = _define.speedStart;
    runningDelay = _define.runningDelay;
    if (!source || !target) return false;
    SkillManager* manager = SkillManager::GetInstance();
    if (manager->FlyingBulletCount() >= kMaxFlyingBullets) {
        auto& warned = engine::World::Current().Get<BulletCapWarnings>().warned;
        if (!warned[_owner->weak_from_this()]) {
            warned[_owner->weak_from_this()] = true;
            engine::Debug::LogWarning("Skill bullet refused: " + std::to_string(kMaxFlyingBullets) +
                                      " bullets are flying already");
        }
        return false;
    }
    DirectedEnds ends = ResolveEnds(source, target, _define.sourceType == TargetType::Sponsor, _define.sourceBone,
                                    _define.targetBone);
    _sourceRoot = std::move(ends.root);
    _sourceBone = std::move(ends.sourceBone);
    _targetBone = std::move(ends.targetBone);
    localtion = _sourceRoot;
    if (runningDelay <= 0.01) {
        // Flying at once: no wait is left for the step to count down a second time.
        runningDelay = 0;
        if (!Run()) {
            engine::Debug::LogWarning("Skill bullet refused: its start is not a finite point");
            return false;
        }
    } else {
        attach = _define.attach;
        // The visual arrives after Play at GetPosition(): the waiting spot on the start bone.
        position = BonePlacement();
        rotation = _sourceBone->GetRotation();
        if (!IsFinite(position) || !IsFinite(rotation)) {
            engine::Debug::LogWarning("Skill bullet refused: its start is not a finite point");
            return false;
        }
    }
    // Registered last, so a refused bullet never reaches the manager. shared_from_this requires
    // that a shared_ptr already owns this element when Play is called.
    manager->AddBullet(std::static_pointer_cast<SEBase>(shared_from_this()));
    return true;
}

Vector3 SEBullet::AimPoint() const {
    // Only the height of targetOffset counts; its x and z have no effect on the aim.
    return _targetBone->GetPosition() + Vector3{0, _define.targetOffset.y, 0};
}

Vector3 SEBullet::BonePlacement() const {
    // The offset is turned by the root, not by the bone, so only the bone's position enters here.
    return _sourceBone->GetPosition() + _sourceRoot->TransformVector(_define.offset);
}

bool SEBullet::Run() {
    targetPoint = AimPoint();
    bool fromVisual = false;
    if (attach) {
        attach = false;
        // A bullet that waited attached starts from where its visual is now. It is detached before
        // its place is read; without a visual the start falls back to BonePlacement.
        if (Transform* visual = _rendererRoot.get()) {
            visual->SetParent(nullptr, true);
            startPoint = visual->position();
            rotation = visual->rotation();
            fromVisual = true;
        }
    }
    if (!fromVisual) startPoint = BonePlacement();
    Vector3 v = targetPoint - startPoint;
    // A positive range replaces the distance to the target: with the target 4 away and a range of
    // 10, the flight ends 10 along the same line, beyond the target.
    if (_define.range > 0) v = v.normalized() * static_cast<float>(_define.range);
    targetPoint = startPoint + v;
    // Measured before the pull-back: a flight of 10 keeps targetDistance 10 although the line from
    // the moved start is 10.3 long.
    targetDistance = v.magnitude();
    startPoint = startPoint - v.normalized() * kPullBack;
    // A line of zero length has no direction to look along, so the rotation is left as it was.
    if (v.sqrMagnitude() > 0) rotation = Quaternion::LookRotation(v, Vector3::up());
    position = startPoint;
    SetTransform();
    return IsFinite(position) && IsFinite(rotation) && IsFinite(targetPoint);
}

void SEBullet::SetTransform() {
    Transform* visual = _rendererRoot.get();
    if (!visual) return;
    if (attach) {
        if (_sourceBone->GetTransform()) {
            _sourceBone->SyncTransform(visual, true);
            visual->SetLocalPosition(_define.offset);
        } else {
            // Without a transform to attach to, the visual is placed again at the bone's current
            // position on each waiting step.
            visual->SetPosition(BonePlacement());
        }
        return;
    }
    visual->SetPositionAndRotation(position, rotation);
}

void SEBullet::OnRendererLoaded(Transform* _trans) { _rendererRoot = _trans; }

double SEBullet::FlightStep() const { return engine::Time::fixedDeltaTime() * playSpeed; }

void SEBullet::UpdateTimeMode() {
    // With time 2, a step of 0.02 and playSpeed 1, each step adds 0.01, so the flight takes about
    // 100 steps. A time of 0 gives infinity, which min cuts to 1: the bullet arrives on its first
    // flying step.
    trackPercent = std::min(trackPercent + FlightStep() / _define.time, 1.0);
}

void SEBullet::UpdateDistanceMode() {
    const double step = FlightStep();
    // The speed rises before it is used: speed 10, speedAdd 5 and a step of 0.02 give 10.1 and a
    // way of 0.202. A negative speedAdd is ignored.
    if (_define.speedAdd > 0) curSpeed += _define.speedAdd * step;
    curDistance += curSpeed * step;
    trackPercent = targetDistance > 0 ? std::clamp(curDistance / targetDistance, 0.0, 1.0) : 1.0;
}

bool SEBullet::Finite() const {
    return std::isfinite(trackPercent) && IsFinite(position) && IsFinite(newPosition) && IsFinite(rotation) &&
           IsFinite(_define.colliderSize);
}

void SEBullet::Abort(const char* why) {
    engine::Debug::LogWarning(std::string("Skill bullet stopped: ") + why);
    hit = true;
    Stop(false);
}

void SEBullet::FixedStep() {
    SEBase::FixedStep();
    if (runningDelay > 0) {
        // The wait counts plain step time; playSpeed affects only the flight.
        runningDelay -= engine::Time::fixedDeltaTime();
        if (runningDelay <= kSkillTimeEpsilon) {
            runningDelay = 0;
            // Between steps a bullet holds only finite places: a line that is not finite stops now.
            if (!Run()) Abort("its flight is not finite");
        } else {
            SetTransform();
        }
        return;
    }
    if (_define.track) {
        // Homing aims at the bone again on every flying step, which replaces the end Run derived
        // from range. startPoint stays put, so the whole line swings with the target.
        targetPoint = AimPoint();
        targetDistance = (targetPoint - startPoint).magnitude();
    }
    if (hit) {
        // A spent bullet neither moves nor sweeps; it finishes only when anyCompontent is false.
        if (!anyCompontent) finish = true;
        return;
    }
    if (_define.timeMode) UpdateTimeMode();
    else UpdateDistanceMode();
    newPosition = Vector3::LerpUnclamped(startPoint, targetPoint, static_cast<float>(trackPercent));
    if (!Finite()) {
        Abort("its flight is not finite");
        return;
    }
    // There is no return here: the last stretch is still swept below. Stop runs before position is
    // updated, so the destroy children get the place held at the start of this step.
    if (trackPercent > 0.9999) {
        Stop(false);
        hit = true;
    }
    if (_define.useYCurve && _define.yCuver.length() > 0) {
        // The curve gives a fraction of yCuverHeight or, without one, of the flight distance: 0.25
        // over a distance of 20 lifts the bullet by 5. The lift goes onto the point of the
        // straight line, which is computed afresh each step, so it does not add up.
        const double height = _define.yCuverHeight > 0 ? _define.yCuverHeight : targetDistance;
        newPosition.y += static_cast<float>(height * _define.yCuver.Evaluate(static_cast<float>(trackPercent)));
    }
    const Vector3 move = newPosition - position;
    if (trackPercent < 1 && _define.lookAtTarget && move.sqrMagnitude() > 0)
        rotation = Quaternion::RotateTowards(rotation, Quaternion::LookRotation(move, Vector3::up()),
                                             static_cast<float>(_define.maxDegreesDelta));
    // Checked again because the curve and the turn were applied after the first check.
    if (!IsFinite(newPosition) || !IsFinite(rotation)) {
        Abort("its flight is not finite");
        return;
    }

    int mask = ColliderHelper::GetColliderMask(_owner->layer, static_cast<int>(_define.targetSelectoin));
    // The wall bit is added to whatever the target side gave, so a bullet with target side None
    // can still be stopped by walls.
    if (!_define.igroneSceneCollider) mask |= ColliderHelper::kWallMask;
    const Vector3 size = _define.colliderSize;
    const float length = move.magnitude();
    bool wall = false;
    // A box with a negative side finds nothing, and a step that does not move sweeps nothing.
    if (length > 0 && size.x >= 0 && size.y >= 0 && size.z >= 0) {
        // colliderSize is used as half-extents: 0.5 makes a box 1 wide, and a side of 0 becomes
        // 0.001.
        const Vector3 half{std::max(size.x, kMinHalfExtent), std::max(size.y, kMinHalfExtent),
                           std::max(size.z, kMinHalfExtent)};
        const auto hits = engine::Physics::BoxCastAll(position, half, move / length, rotation, length, mask);
        // Taken out first: a hit callback may destroy what was touched.
        std::vector<std::pair<bool, engine::Ref<Transform>>> touched;
        touched.reserve(hits.size());
        for (const auto& h : hits) {
            if (!h.collider) continue;
            touched.emplace_back(h.collider->gameObject()->layer() == ColliderHelper::kWallLayer, h.transform());
        }
        for (const auto& [isWall, t] : touched) {
            // A wall does not cut the loop short; everything else touched in this step is still
            // reported.
            if (isWall) wall = true;
            else if (Transform* tr = t.get()) PlayHit(tr);
        }
    }
    position = newPosition;
    SetTransform();
    // Done after position has its new value, because Stop hands that to the destroy children. If
    // arrival already called Stop in this step, callDestroyFunc keeps them from playing twice.
    if (wall) {
        Stop(false);
        hit = true;
    }
}

bool SEBullet::IsNewHit(Transform* t) {
    if (!hitList) hitList = std::make_unique<std::unordered_set<int>>();
    // insert tells whether the id was new, so an object touched in several steps counts once for
    // the whole flight.
    return hitList->insert(t->gameObject()->GetInstanceID()).second;
}

void SEBullet::PlayHit(Transform* targetTrans) {
    if (!targetTrans || !IsNewHit(targetTrans)) return;
    skillhits::Report(*this, _define, targetTrans);
}

void SEBullet::Stop(bool imme) {
    if (!callDestroyFunc) {
        callDestroyFunc = true;
        OnDestroy(_define, std::make_shared<PointLocation>(position));
    }
    // With useParentLife only the destroy children are played here and _Stop is not called.
    if (!useParentLife) _Stop(imme);
}

void SEBullet::DrawGizmos() {
    SEBase::DrawGizmos();
    const Vector3 size = _define.colliderSize;
    const engine::Color color{1.0f, 0.85f, 0.2f, 1.0f};
    engine::DebugDraw::WireBox(position, Vector3{std::max(size.x, kMinHalfExtent), std::max(size.y, kMinHalfExtent),
                                                 std::max(size.z, kMinHalfExtent)} * 2,
                               color, rotation);
    engine::DebugDraw::Line(position, position - rotation * Vector3::forward() * 0.8f, color);
}
