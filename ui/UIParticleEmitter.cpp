/*
 * Animates bursts of quads along two straight legs with a rest between them. Emitter computes each
 * particle's detour, velocities and time marks once; Step, driven by FixedUpdate, advances the
 * clocks and reads positions from those marks, then removes arrivals and reports them.
 * OnPopulateMesh turns the list into quads and changes nothing in it. Particles of successive
 * bursts share one list and one pair of callbacks.
 */
#include "ui/UIParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/assets/CreatedAssets.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Random.h"
#include "engine/time/Time.h"

using namespace engine;

const RecordInfo& UIParticleEmitter::Particle::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<Particle>("UIParticleEmitter.Particle")
                                     .Field("pos", &Particle::pos)
                                     .Field("scale", &Particle::scale)
                                     .Field("rotation", &Particle::rotation)
                                     .Field("startPos", &Particle::startPos)
                                     .Field("endPos", &Particle::endPos)
                                     .Field("rotationPos", &Particle::rotationPos)
                                     .Field("velocity1", &Particle::velocity1)
                                     .Field("velocity2", &Particle::velocity2)
                                     .Field("startTime", &Particle::startTime)
                                     .Field("moveTime1", &Particle::moveTime1)
                                     .Field("pauseTime", &Particle::pauseTime)
                                     .Field("moveTime2", &Particle::moveTime2)
                                     .Field("time", &Particle::time);
    return r;
}

const TypeInfo& UIParticleEmitter::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<UIParticleEmitter, Image>("UIParticleEmitter")
                                      .Field("size", &UIParticleEmitter::size)
                                      .Field("startTimeGap", &UIParticleEmitter::startTimeGap)
                                      .Field("rotationMin", &UIParticleEmitter::rotationMin)
                                      .Field("rotationMax", &UIParticleEmitter::rotationMax)
                                      .Field("moveTime1", &UIParticleEmitter::moveTime1)
                                      .Field("pauseTime", &UIParticleEmitter::pauseTime)
                                      .Field("moveTime2", &UIParticleEmitter::moveTime2)
                                      .Field("rotationSpeed", &UIParticleEmitter::rotationSpeed)
                                      .Field("emitterCount", &UIParticleEmitter::emitterCount)
                                      .Field("activeParticle", &UIParticleEmitter::activeParticle);
    return type;
}

namespace {

// A leg's velocity; a leg of no time has none (the particle jumps to its end instead).
Vector3 LegVelocity(Vector3 from, Vector3 to, float duration) {
    // A distance of 100 covered in 2 seconds gives 50 per second; the test also avoids a division
    // by zero.
    return duration > 0 ? (to - from) * (1.0f / duration) : Vector3{};
}

// Where a particle is at its time: on the first leg, resting at the detour, on the second leg,
// or arrived. Reading the position from the time (rather than adding velocity x step) keeps a
// step that crosses a leg's end from overshooting, and makes a leg of no time a jump.
Vector3 PositionAt(const UIParticleEmitter::Particle& p) {
    // The tests rely on the marks never decreasing. With a start at 0.2, legs of 1 second and a
    // pause of 0.5, they are 0.2, 1.2, 1.7 and 2.7, so t = 1.5 rests at the detour. A first leg of
    // no time has moveTime1 equal to startTime, so its test cannot hold.
    const float t = p.time;
    if (t <= p.startTime) return p.startPos;
    if (t < p.moveTime1) return p.startPos + p.velocity1 * (t - p.startTime);
    if (t < p.pauseTime) return p.rotationPos;
    if (t < p.moveTime2) return p.rotationPos + p.velocity2 * (t - p.pauseTime);
    return p.endPos;
}

}  // namespace

void UIParticleEmitter::Emitter(Vector3 start, Vector3 end, int count, Callback<> onComplete, Callback<> onOneArrive) {
    // The arguments are copies, so ReEmitter can pass the stored members themselves. The callbacks
    // are copied into the last-burst fields before being moved into the live ones. Particles still
    // flying from an earlier burst report to the new callbacks from now on.
    startPos = start;
    endPos = end;
    lastCount_ = count;
    lastComplete_ = onComplete;
    lastOneArrive_ = onOneArrive;
    onCompleteCallBack = std::move(onComplete);
    onOneArriveCallBack = std::move(onOneArrive);
    // Negative durations count as zero, which keeps each particle's time marks in rising order.
    const float leg1 = std::max(0.0f, moveTime1), pause = std::max(0.0f, pauseTime), leg2 = std::max(0.0f, moveTime2);
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.startPos = p.pos = start;
        p.endPos = end;
        p.rotationPos = start + Vector3{Random::Range(rotationMin.x, rotationMax.x), Random::Range(rotationMin.y, rotationMax.y),
                                        Random::Range(rotationMin.z, rotationMax.z)};
        p.velocity1 = LegVelocity(start, p.rotationPos, leg1);
        p.velocity2 = LegVelocity(p.rotationPos, end, leg2);
        // Every clock starts at zero and the delay lies in the marks: with a gap of 0.1 the
        // particle at index 3 sets off at 0.3.
        p.startTime = startTimeGap * static_cast<float>(i);
        p.moveTime1 = p.startTime + leg1;
        p.pauseTime = p.moveTime1 + pause;
        p.moveTime2 = p.pauseTime + leg2;
        activeParticle.push_back(p);
    }
    SetVerticesDirty();
}

// Detours are drawn afresh and the current durations are used. Callbacks assigned directly to the
// emitter are replaced by those of the last Emitter call, and before any such call the count is 0,
// so nothing is added.
void UIParticleEmitter::ReEmitter() { Emitter(startPos, endPos, lastCount_, lastComplete_, lastOneArrive_); }

void UIParticleEmitter::SetPropList(bool withAnimation) {
    (void)withAnimation;
    SetVerticesDirty();
}

void UIParticleEmitter::Step(float step) {
    if (activeParticle.empty()) return;
    int arrived = 0;
    for (Particle& p : activeParticle) {
        // The old time is needed to count only the part of the step spent in flight. A step from
        // 0.19 to 0.21 with a start at 0.2 turns for 0.01 seconds, which is 3.6 degrees at 360 per
        // second.
        const float before = p.time;
        p.time += step;
        if (p.time < p.startTime) continue;
        // Turning lasts from the start to the end of the second leg.
        const float turning = std::min(p.time, p.moveTime2) - std::max(before, p.startTime);
        if (turning > 0) p.rotation += rotationSpeed * turning;
        p.pos = PositionAt(p);
        if (p.time >= p.moveTime2) ++arrived;
    }
    SetVerticesDirty();
    if (arrived == 0) return;
    // Uses the same test as the count above, so the number of arrival calls equals the number of
    // particles removed. Removal comes before the callbacks, which may append to this list.
    std::erase_if(activeParticle, [](const Particle& p) { return p.time >= p.moveTime2; });
    // The chains are copied: a callback may start the next burst (which replaces them).
    const Callback<> oneArrive = onOneArriveCallBack;
    const Callback<> complete = onCompleteCallBack;
    for (int i = 0; i < arrived; ++i)
        if (!oneArrive.empty()) oneArrive.Invoke();
    // The list is looked at again after the arrival calls: if one of them emitted new particles,
    // it is not empty and completion is not called in this step.
    if (activeParticle.empty() && !complete.empty()) complete.Invoke();
}

// The new material is set on the graphic, so later calls find it there.
Material* UIParticleEmitter::particleMaterial() {
    if (auto* m = material().As<Material>()) return m;
    auto* m = CreatedAssets::Keep(std::make_unique<Material>("UI/Default"));
    SetMaterial(AssetRef{"", Ref<Object>(m)});
    return m;
}

void UIParticleEmitter::FixedUpdate() { Step(Time::fixedDeltaTime()); }

void UIParticleEmitter::Update() { SetVerticesDirty(); }

// Particles dropped here have not arrived, so neither callback is called for them.
void UIParticleEmitter::OnDisable() {
    activeParticle.clear();
    SetVerticesDirty();
}

void UIParticleEmitter::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const Color32 white{255, 255, 255, 255};
    // Counts drawn particles only. Waiting ones add no vertices, so indices taken from the list
    // position would point at the wrong quads; the third one drawn uses 8 to 11.
    int k = 0;
    for (const Particle& p : activeParticle) {
        if (p.time < p.startTime) continue;
        const float rad = p.rotation * 3.14159265358979f / 180.0f;
        // Only the width follows the angle, which gives the coin look: a half-width of 10 shrinks
        // to 5 at 60 degrees and to nothing at 90, then turns negative and mirrors the picture.
        const Vector3 right{std::cos(rad) * size.x, 0, 0};
        const Vector3 up{0, size.y, 0};
        vh.AddVert(p.pos - right - up, white, {0, 0});
        vh.AddVert(p.pos - right + up, white, {0, 1});
        vh.AddVert(p.pos + right - up, white, {1, 0});
        vh.AddVert(p.pos + right + up, white, {1, 1});
        vh.AddTriangle(4 * k, 4 * k + 1, 4 * k + 2);
        vh.AddTriangle(4 * k + 1, 4 * k + 2, 4 * k + 3);
        ++k;
    }
}

// Null without a sprite or with a texture of no size.
Object* UIParticleEmitter::mainTexture() const {
    const auto* s = sprite().As<Sprite>();
    Texture2D* t = s ? s->texture() : nullptr;
    return t && t->width() > 0 && t->height() > 0 ? t : nullptr;
}
