#pragma once
// UIParticleEmitter: a canvas graphic that animates bursts of small quads, each flying from a
// start point to a random detour point, pausing there, then flying on to the end point while it
// spins like a coin (rewards flying to a counter). Particles advance in fixed steps; the graphic
// redraws every frame.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"

namespace engine {
class Material;
struct RecordInfo;
}  // namespace engine

class UIParticleEmitter : public engine::Image {
    ENGINE_OBJECT(UIParticleEmitter, engine::Image)

    struct Particle {
        engine::Vector3 pos;
        engine::Vector3 scale{1, 1, 1};
        float rotation = 0;  // degrees
        engine::Vector3 startPos;
        engine::Vector3 endPos;
        engine::Vector3 rotationPos;  // the detour point
        engine::Vector3 velocity1;
        engine::Vector3 velocity2;
        // Absolute times since the burst: start, end of the first leg, of the pause, of the
        // second leg.
        float startTime = 0;
        float moveTime1 = 0;
        float pauseTime = 0;
        float moveTime2 = 0;
        float time = 0;
        static const engine::RecordInfo& StaticRecord();
    };

    engine::Vector2 size{10, 10};  // half-width and half-height of a quad
    float startTimeGap = 0;
    engine::Vector3 rotationMin{-100, -100, -100};
    engine::Vector3 rotationMax{100, 100, 100};
    float moveTime1 = 1;
    float pauseTime = 1;
    float moveTime2 = 1;
    float rotationSpeed = 360;  // degrees per second
    int emitterCount = 50;
    engine::Vector3 startPos;
    engine::Vector3 endPos;
    engine::Callback<> onCompleteCallBack;
    engine::Callback<> onOneArriveCallBack;
    std::vector<Particle> activeParticle;

    // Appends `count` particles from startPos to endPos and keeps the arguments for ReEmitter.
    // The callbacks replace the emitter's (none given: none called).
    void Emitter(engine::Vector3 start, engine::Vector3 end, int count, engine::Callback<> onComplete = {},
                 engine::Callback<> onOneArrive = {});
    // The last burst again.
    void ReEmitter();
    // Only asks for a redraw: the list is not read.
    void SetPropList(bool withAnimation);
    // One fixed step of `step` seconds: moves and turns every particle, removes arrivals and
    // calls the arrival and completion callbacks.
    void Step(float step);
    // "UI/Default", made on first use.
    engine::Material* particleMaterial();

    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    bool FillsOwnMesh() const override { return true; }
    engine::Object* mainTexture() const override;

private:
    int lastCount_ = 0;
    engine::Callback<> lastComplete_;
    engine::Callback<> lastOneArrive_;
};
