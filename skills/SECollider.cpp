/*
 * Searches a shape around a location for targets and passes each one found to skillhits::Report.
 * Play takes the placement and sets the first interval; FixedStep hands the elapsed time to
 * UpdateWithTime, which on a due tick refreshes an attached placement, counts the tick, runs Query
 * and reports the results. FixedStep stops the element once a positive maxCount is reached. For
 * the swept shape, position also serves as the place where the last sweep ended, so Query itself
 * moves it on.
 */
#include "skills/SECollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/DebugDraw.h"
#include "engine/time/Time.h"
#include "skills/ColliderHelper.h"
#include "skills/Skill.h"
#include "skills/SkillHits.h"

using engine::Collider;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

using skillhits::IsFinite;

namespace {

// A usable radius: finite and not negative (a negative size finds nothing).
bool Usable(double r) { return std::isfinite(r) && r >= 0; }

}  // namespace

SECollider::SECollider(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const ColliderDefine&>(*_baseDefine)) {
    // Hit shapes keep their own pace whatever the skill's speed.
    playSpeed = 1;
    attach = _define.attach;
}

bool SECollider::Play(LocationPtr source) {
    localtion = source;
    if (localtion) {
        position = localtion->GetPosition();
        rotation = localtion->GetRotation();
    }
    currentTime = _define.time;
    // An immediate tick uses up one of the count: with time 0.5 and maxCount 3 the ticks fall at
    // about 0, 0.5 and 1 instead of 0.5, 1 and 1.5. The swept shape has not moved yet, so its
    // immediate tick finds nothing.
    if (_define.collideImme) {
        currentTime = 0;
        UpdateWithTime(0);
    }
    return true;
}

void SECollider::FixedStep() {
    SEBase::FixedStep();
    UpdateWithTime(engine::Time::fixedDeltaTime() * playSpeed);
    if (_define.maxCount > 0 && currentCount >= _define.maxCount) Stop(true);
}

Vector3 SECollider::Centre() const { return position + rotation * _define.offset; }

std::vector<Collider*> SECollider::Query(const Vector3& centre, int mask) {
    const float radiu = static_cast<float>(_define.radiu);
    switch (_define.colliderShape) {
    case CollideShape::Rect: {
        // The first test is negated so that NaN sizes fail it as well.
        if (!(_define.radiu > 0 && _define.radiu2 > 0) || !std::isfinite(_define.radiu) || !std::isfinite(_define.radiu2))
            return {};
        // Both sizes are half-extents: radiu 2 and radiu2 3 give a box 4 wide, 6 deep and 2 high.
        return engine::Physics::OverlapBox(centre, Vector3{radiu, 1, static_cast<float>(_define.radiu2)}, rotation,
                                           mask);
    }
    case CollideShape::Circle:
        if (!Usable(_define.radiu)) return {};
        return engine::Physics::OverlapSphere(centre, radiu, mask);
    case CollideShape::Sector: {
        if (!Usable(_define.radiu)) return {};
        std::vector<Collider*> kept;
        const Vector3 forward = rotation * Vector3::forward();
        const float half = static_cast<float>(_define.angle) / 2;
        for (Collider* c : engine::Physics::OverlapSphere(centre, radiu, mask)) {
            const Vector3 to = c->bounds().center - centre;
            // A bounds centre at the sector's own centre lies inside it.
            if (to.sqrMagnitude() == 0 || Vector3::Angle(forward, to) < half) kept.push_back(c);
        }
        return kept;
    }
    case CollideShape::Collider: {
        const Vector3 current = localtion ? localtion->GetPosition() : position;
        const Vector3 from = position;
        // Moved on before the early return below, so the next tick sweeps from here even if this
        // one finds nothing.
        position = current;
        Vector3 move = current - from;
        // Height is dropped from the movement, so a location that only rises or falls has length 0
        // and sweeps nothing.
        move.y = 0;
        const float length = move.magnitude();
        if (!(length > 0) || !IsFinite(current) || !Usable(_define.radiu)) return {};
        std::vector<Collider*> kept;
        for (const auto& h : engine::Physics::CapsuleCastAll(from, current, radiu, move / length, length, mask)) {
            Transform* t = h.collider ? h.collider->transform() : nullptr;
            // Only the swept shape remembers what it hit; the other shapes report an object again
            // on every tick that finds it.
            if (t && IsNewHit(t)) kept.push_back(h.collider);
        }
        return kept;
    }
    }
    return {};
}

void SECollider::UpdateWithTime(double deltaTime) {
    currentTime -= deltaTime;
    if (currentTime > kSkillTimeEpsilon) return;
    // A maxCount of -1 sets no limit, and useParentLife lets ticks go on past the count. A
    // maxCount of 0 without useParentLife allows no tick at all.
    if (!(_define.maxCount == -1 || currentCount < _define.maxCount || _define.useParentLife)) return;
    // The interval restarts in full, so time overshot is not carried over and one call makes at
    // most one tick.
    currentTime = _define.time;
    // The swept shape is left out because its position must still hold the previous place;
    // refreshing it here would leave no movement to sweep.
    if (attach && localtion && _define.colliderShape != CollideShape::Collider) {
        position = localtion->GetPosition();
        rotation = localtion->GetRotation();
    }
    // Counted before the checks and the search, so a tick that finds nothing uses up the count
    // too.
    currentCount += 1;
    const Vector3 centre = Centre();
    if (!IsFinite(centre) || !IsFinite(rotation)) return;
    const int mask = ColliderHelper::GetColliderMask(_owner->layer, static_cast<int>(_define.targetSelectoin));
    if (mask == 0) return;
    // Held by reference: a hit callback may destroy what was found.
    std::vector<engine::Ref<Transform>> found;
    for (Collider* c : Query(centre, mask))
        if (c) found.emplace_back(c->transform());
    for (const auto& ref : found)
        if (Transform* t = ref.get()) skillhits::Report(*this, _define, t);
}

bool SECollider::IsNewHit(Transform* t) {
    if (!hitList) hitList = std::make_unique<std::unordered_set<int>>();
    return hitList->insert(t->gameObject()->GetInstanceID()).second;
}

void SECollider::DrawGizmos() {
    SEBase::DrawGizmos();
    const Vector3 centre = Centre();
    const float r = static_cast<float>(_define.radiu);
    const engine::Color color = engine::Color::red();
    switch (_define.colliderShape) {
    case CollideShape::Rect:
        if (_define.radiu > 0 && _define.radiu2 > 0)
            engine::DebugDraw::WireBox(centre, Vector3{r * 2, 2, static_cast<float>(_define.radiu2) * 2}, color, rotation);
        break;
    case CollideShape::Circle: engine::DebugDraw::Circle(centre, r, color); break;
    case CollideShape::Sector: {
        if (!(r > 0)) break;
        const float half = static_cast<float>(_define.angle) / 2;
        const int segments = 16;
        lastPoint = centre;
        for (int i = 0; i <= segments; ++i) {
            // Seventeen points run from one edge to the other; a 90-degree sector gets steps of
            // 5.625 degrees from -45 to 45. Since lastPoint starts at the centre, the first line
            // drawn is one straight side, and the line after the loop closes the other.
            const float a = -half + static_cast<float>(_define.angle) * i / segments;
            const Vector3 p = centre + rotation * (Quaternion::AngleAxis(a, Vector3::up()) * Vector3::forward()) * r;
            engine::DebugDraw::Line(lastPoint, p, color);
            lastPoint = p;
        }
        engine::DebugDraw::Line(lastPoint, centre, color);
        break;
    }
    // Drawn at position rather than at Centre, because the sweep does not use the offset.
    case CollideShape::Collider: engine::DebugDraw::Circle(position, r, color); break;
    }
}
