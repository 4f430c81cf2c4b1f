/*
 * Keeps a line renderer stretched between two moving points. Play resolves the bones, fixes the
 * spacings and sets where the tip starts; OnRendererLoaded then supplies the renderer and
 * material. Each FixedStep reads both ends, advances curPosition and hands the length to Layout,
 * which rewrites the vertices between sourcePoint and curPosition. Both Play and OnRendererLoaded
 * must have run before the first step, because a step that finds no renderer ends the element.
 */
#include "skills/SELineCaster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/time/Time.h"
#include "skills/Skill.h"
#include "skills/SkillHits.h"

using engine::Vector2;
using engine::Vector3;
using skillhits::IsFinite;

namespace {

constexpr double kDefaultPerPointLength = 1;
constexpr double kDefaultPerUVLength = 3;

// Definitions already warned about a spacing they lack, so a line cast every second warns once.
struct LineSpacingWarnings {
    // Ordering by owner lets an expired entry keep its place, and the weak pointers keep no
    // definition alive.
    std::set<std::weak_ptr<EBaseDefine>, std::owner_less<std::weak_ptr<EBaseDefine>>> warned;
};

// Line spacings above 0 as given, else their defaults, with one warning per definition.
void Spacings(const LineCasterDefine& d, const std::shared_ptr<EBaseDefine>& define, double& perPoint, double& perUV) {
    const bool pointOk = d.perPointLength > 0 && std::isfinite(d.perPointLength);
    const bool uvOk = d.perUVLength > 0 && std::isfinite(d.perUVLength);
    perPoint = pointOk ? d.perPointLength : kDefaultPerPointLength;
    perUV = uvOk ? d.perUVLength : kDefaultPerUVLength;
    if (pointOk && uvOk) return;
    auto& warned = engine::World::Current().Get<LineSpacingWarnings>().warned;
    if (!warned.insert(define).second) return;
    std::string what;
    if (!pointOk) what = "perPointLength must be above 0, using 1";
    if (!uvOk) what += std::string(what.empty() ? "" : "; ") + "perUVLength must be above 0, using 3";
    engine::Debug::LogWarning("Skill line: " + what);
}

}  // namespace

// Returned by reference, so an assignment changes the clock for all lines until the next
// assignment.
std::function<double()>& SELineCaster::RealClock() {
    static std::function<double()> clock = [] { return engine::Time::realtimeSinceStartupAsDouble(); };
    return clock;
}

SELineCaster::SELineCaster(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const LineCasterDefine&>(*_baseDefine)) {
    playSpeed = owner->speed;
}

// The offset goes through the root's TransformVector, whereas TargetPoint adds its offset
// unchanged, in world axes.
Vector3 SELineCaster::SourcePoint() const {
    return _sourceBone->GetPosition() + _sourceRoot->TransformVector(_define.sourceOffset);
}

Vector3 SELineCaster::TargetPoint() const { return _targetBone->GetPosition() + _define.targetOffset; }

bool SELineCaster::Play(LocationPtr source, LocationPtr target) {
    if (!source || !target) {
        isValid = false;
        return false;
    }
    DirectedEnds ends = ResolveEnds(source, target, _define.sourceType == TargetType::Sponsor, _define.sourceBone,
                                    _define.targetBone);
    _sourceRoot = std::move(ends.root);
    _sourceBone = std::move(ends.sourceBone);
    _targetBone = std::move(ends.targetBone);
    Spacings(_define, _baseDefine, perPointLength_, perUVLength_);
    // The effect object loads at the line's start rather than at the world origin.
    localtion = _sourceBone;
    if (_define.linkImme) {
        curPosition = TargetPoint();
        linked = true;
    } else {
        curPosition = SourcePoint();
    }
    return true;
}

void SELineCaster::OnRendererLoaded(engine::Transform* trans) {
    if (!trans) return;
    if (localtion) localtion->SyncTransform(trans, false);
    engine::LineRenderer* line = trans->gameObject()->GetComponentInChildren<engine::LineRenderer>(true);
    if (!line) return;
    // The vertices written are world positions, whatever the asset says.
    line->useWorldSpace = true;
    lineRenderer = line;
    // A line without a material gets a plain one of its own, so its texture still stretches
    // and scrolls.
    if (!line->sharedMaterial()) {
        engine::Material plain;
        plain.SetName("Line");
        line->SetMaterial(&plain);
    }
    lineMaterail = line->material();
}

void SELineCaster::FixedStep() {
    SEBase::FixedStep();
    engine::LineRenderer* line = lineRenderer.get();
    if (!isValid || !line || !anyCompontent) {
        finish = true;
        return;
    }
    const float dt = engine::Time::fixedDeltaTime();
    const Vector3 target = TargetPoint();
    const Vector3 start = SourcePoint();
    // An end that is not a finite point keeps the last good one, so the line never holds one.
    if (IsFinite(target)) targetPoint = target;
    if (IsFinite(start)) sourcePoint = start;
    if (linked) {
        curPosition = targetPoint;
    } else if (Vector3::Distance(curPosition, targetPoint) <= kSnapDistance) {
        curPosition = targetPoint;
        linked = true;
    } else {
        // The snap test comes before the move, so a tip that MoveTowards brings onto the target
        // links one step later. At speed 10 and a step of 0.02 it advances 0.2 a step.
        const Vector3 next = Vector3::MoveTowards(curPosition, targetPoint, static_cast<float>(_define.speedStart) * dt);
        if (IsFinite(next)) curPosition = next;
    }
    const Vector3 v = curPosition - sourcePoint;
    const float len = v.magnitude();
    // Finite ends can still lie so far apart that the length overflows; the last layout then
    // stays.
    if (!std::isfinite(len)) return;
    Layout(len);
    if (engine::Material* m = lineMaterail.get()) {
        // A length of 6 with perUVLength_ 3 gives a scale of 3, and a length of 0 gives 1.
        m->SetMainTextureScale(Vector2{static_cast<float>(len / perUVLength_ + 1), 1});
        if (linked) m->SetMainTextureOffset(m->mainTextureOffset() + _define.uvSpeed * dt);
    }
}

void SELineCaster::Layout(float len) {
    engine::LineRenderer* line = lineRenderer.get();
    // A length of 3.5 at spacing 1 gives 5 vertices, and a length of 0 still gives 2, which keeps
    // curSegments - 1 from being 0 below.
    const double wanted = std::floor(len / perPointLength_) + 2;
    // Capped as a double first, because a huge quotient would not fit the int.
    const int needed = static_cast<int>(std::min<double>(wanted, kMaxVertices));
    if (needed > curSegments) {
        curSegments = needed;
        line->SetPositionCount(curSegments);
    }
    const Vector3 v = curPosition - sourcePoint;
    rollCross = Vector3::Cross(v.normalized(), Vector3::up()) * len;
    const bool roll = _define.useRollCurve && _define.rollCurve.length() > 0;
    const double now = roll ? RealClock()() : 0;
    const double speed = _define.rollSpeed;
    for (int i = 0; i < curSegments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(curSegments - 1);
        Vector3 p = Vector3::LerpUnclamped(sourcePoint, curPosition, t);
        if (roll) {
            float u = t;
            double a = 0;
            if (_define.rollType == LineRollType::Forward) {
                // Subtracting the floor keeps u within 0 to 1 for negative speeds too: a phase of
                // -0.25 reads the curve at 0.75.
                const double phase = t + now * speed;
                u = static_cast<float>(phase - std::floor(phase));
                // 0 at both ends and 1 in the middle (0.5 at t = 0.25), so the ends stay pinned.
                a = 1 - std::fabs((0.5 - t) * 2);
            } else {
                // One factor for the whole line, so an end stays on its point through the swing
                // only if the curve is 0 there.
                a = std::sin(now * speed);
            }
            const Vector3 moved = p + rollCross * (_define.rollCurve.Evaluate(u) * static_cast<float>(a));
            if (IsFinite(moved)) p = moved;
        }
        line->SetPosition(i, p);
    }
}
