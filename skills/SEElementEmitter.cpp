/*
 * Turns elapsed fixed time into volleys of OnHit calls. Play captures the source's facing and the
 * bullet features once, then FixedStep drives UpdateTime, which fires at most one volley a step
 * through Emitter. Emitter chooses between single points and lanes, and both draw on the same
 * per-volley budget through Room. The facing stays as it was at Play, while the source's position
 * is read again whenever something is emitted, so volleys follow a moving source.
 */
#include "skills/SEElementEmitter.h"

#include <bit>
#include <cmath>

#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/time/Time.h"
#include "skills/Skill.h"

using engine::Quaternion;
using engine::Vector3;

// Counts set bits, so their order does not matter: with a group value of 8 the mask is 56, and
// flags of 40 (32 + 8) give level 2.
int BulletFeatureLevel(int flags, BulletFeature group) {
    const unsigned bits = static_cast<unsigned>(group) * 7u;  // the group's three bits
    return std::popcount(static_cast<unsigned>(flags) & bits);
}

// _define refers into _baseDefine, which the base class holds, because the define argument has
// already been moved from when the reference is bound.
SEElementEmitter::SEElementEmitter(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const ElementEmitterDefine&>(*_baseDefine)) {
    playSpeed = owner->speed;
}

bool SEElementEmitter::Play(LocationPtr at) {
    if (!at) return false;
    source = at;
    if (engine::Transform* t = source->GetTransform()) {
        euler = t->eulerAngles();
        normalizeForward = t->forward();
    } else {
        euler = Vector3{};
        normalizeForward = Vector3::forward();
    }
    bulletFeature = _owner->bulletFeature;
    emitterTimes = 0;
    emitterCount = 0;
    nextLaunchTime = 0;
    maxEmitterTimes = _define.emitterTimes + BulletFeatureLevel(bulletFeature, BulletFeature::Repeat);
    // Spends no time, but finishes the emitter at once if maxEmitterTimes is 0 and it does not
    // loop.
    UpdateTime(0);
    return true;
}

void SEElementEmitter::FixedStep() { UpdateTime(engine::Time::fixedDeltaTime()); }

void SEElementEmitter::UpdateTime(double time) {
    if (finish) return;
    if (emitterTimes >= maxEmitterTimes) {
        if (!_define.isLoop) {
            // Finished: no volley past the last one in this step.
            SetFinish(true);
            return;
        }
        emitterTimes = 0;
    }
    // With an interval of 0.1 and steps of 0.02, nextLaunchTime starts at 0, so step 1 only takes
    // it to -0.02 and step 2 fires; step 7 fires next. The tolerance keeps a rounding remainder
    // just below 0 from firing a step early.
    if (nextLaunchTime < -kSkillTimeEpsilon) {
        Emitter();
        nextLaunchTime += _define.emitterInterval;
    }
    nextLaunchTime -= time;
}

bool SEElementEmitter::Room() {
    if (playedInVolley_ < kMaxVolleyElements) {
        ++playedInVolley_;
        return true;
    }
    WarnCap();
    return false;
}

void SEElementEmitter::WarnCap() {
    if (!warnedCap_) {
        warnedCap_ = true;
        engine::Debug::LogWarning("Skill emitter: a volley plays at most " + std::to_string(kMaxVolleyElements) +
                                  " elements; the rest are skipped");
    }
}

void SEElementEmitter::Emitter() {
    emitterCount = 0;
    playedInVolley_ = 0;
    for (int i = 0; i < _define.emitterCount; ++i) {
        if (playedInVolley_ >= kMaxVolleyElements) {
            WarnCap();
            break;
        }
        if (bulletFeature != 0) EmitLanes();
        else EmitPoint(i);
        ++emitterCount;
        if (finish) break;  // a child's callback ended the skill
    }
    ++emitterTimes;
}

void SEElementEmitter::EmitPoint(int index) {
    if (!Room()) return;
    const float minDeg = static_cast<float>(_define.minDeg);
    const float maxDeg = static_cast<float>(_define.maxDeg);
    float angle;
    if (_define.randomDeg) {
        angle = engine::Random::Range(minDeg, maxDeg);
    } else {
        // Either the points of one volley share the arc, or successive volleys walk along it. Five
        // points from -60 to 60 degrees get a = 0, 0.25, 0.5, 0.75 and 1, so they lie 30 degrees
        // apart; a single one uses divisor 1 and stays at minDeg.
        const int divisor = _define.resetDegPerEmitter ? _define.emitterCount - 1 : maxEmitterTimes - 1;
        const int step = _define.resetDegPerEmitter ? index : emitterTimes;
        const float a = static_cast<float>(step) / static_cast<float>(divisor == 0 ? 1 : divisor);
        angle = engine::Mathf::LerpUnclamped(minDeg, maxDeg, a);
    }
    const float dist = _define.randomDist ? engine::Random::Range(static_cast<float>(_define.minRadiu),
                                                                  static_cast<float>(_define.maxRadiu))
                                          : static_cast<float>(_define.minRadiu);
    const Quaternion rot = Quaternion::Euler(0, angle + euler.y, 0);
    const Vector3 point = source->GetPosition() + rot * Vector3::forward() * dist;
    OnHit(_define, nullptr, std::make_shared<PointLocation>(point, rot));
}

void SEElementEmitter::EmitLane(const Vector3& at, const Quaternion& yaw, const Vector3& aim) {
    if (!Room()) return;
    OnHit(_define, std::make_shared<PointLocation>(at, yaw), std::make_shared<PointLocation>(at + aim, yaw));
}

void SEElementEmitter::EmitLanes() {
    const int k = 1 + BulletFeatureLevel(bulletFeature, BulletFeature::Forward);
    const int j = BulletFeatureLevel(bulletFeature, BulletFeature::Slant);
    // Centres the straight row on the source: 3 lanes give d = -1 and offsets of -0.25, 0 and
    // 0.25, 2 lanes give -0.125 and 0.125.
    const float d = static_cast<float>(1 - k) * 0.5f;
    const float reach = static_cast<float>(_define.minRadiu);
    const Vector3 from = source->GetPosition();
    const Quaternion straight = Quaternion::Euler(0, euler.y, 0);
    const Vector3 side = straight * Vector3{kLaneSpacing, 0, 0};
    for (int l = 0; l < k; ++l) EmitLane(from + side * (d + static_cast<float>(l)), straight, normalizeForward * reach);
    if (j <= 0) return;
    for (const float turn : {-45.0f, 45.0f}) {
        const Quaternion yaw = Quaternion::Euler(0, euler.y + turn, 0);
        const Vector3 slantSide = yaw * Vector3{kLaneSpacing, 0, 0};
        const Vector3 aim = yaw * Vector3::forward() * reach;
        for (int l = 0; l < j; ++l) EmitLane(from + slantSide * (d + static_cast<float>(l)), yaw, aim);
    }
}
