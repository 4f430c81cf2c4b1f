#pragma once
// Particle systems as data: each system keeps its live particles (position, velocity, life,
// size, colour) and advances them once a frame in the world's particles stage (after
// navigation, before LateUpdate) with the frame's scaled time (unscaled with
// main.useUnscaledTime), times main.simulationSpeed. Nothing is drawn; the debug painter shows
// live particles as dots and tests read them back.
//
// The modules are value records held by the component (main, emission, shape), so scene-object
// files and Instantiate carry them like any other member:
//   main: duration, loop, startDelay, startLifetime, startSpeed, startSize, startColor,
//         gravityModifier, simulationSpace, simulationSpeed, useUnscaledTime, playOnAwake,
//         maxParticles;
//   emission: enabled, rateOverTime (particles a second), bursts (time, count, cycleCount,
//         repeatInterval);
//   shape: enabled, shapeType (Sphere, Hemisphere, Cone, Box, Circle), radius, angle (cone
//         half-angle in degrees), radiusThickness (0 = on the surface, 1 = the whole volume),
//         scale (the box's size). Shapes emit along the shape's local +Z (cone) or outwards.
//
// Randomness comes from the system's own generator, seeded on each start from a stopped
// system: `randomSeed` when useAutoRandomSeed is off (same seed, same particles), else a
// number drawn from engine::Random.
//
// State: Play starts (or resumes) emitting; Stop(StopEmitting) ends emission and lets the
// live particles run out (IsAlive stays true while any live), StopEmittingAndClear also
// removes them; Pause freezes everything; Clear removes the particles only. A one-shot
// system (loop off) stops emitting at `duration` and is stopped once its last particle dies.
// The withChildren forms act on every particle system in the object's subtree (default true).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/math/Vector3.h"

namespace engine {

#define ENGINE_PS_STOP_BEHAVIOR_VALUES(x) x(StopEmittingAndClear, = 0) x(StopEmitting, = 1)
ENGINE_ENUM(ParticleSystemStopBehavior, ENGINE_PS_STOP_BEHAVIOR_VALUES);
#define ENGINE_PS_SIMULATION_SPACE_VALUES(x) x(Local, = 0) x(World, = 1)
ENGINE_ENUM(ParticleSystemSimulationSpace, ENGINE_PS_SIMULATION_SPACE_VALUES);
#define ENGINE_PS_SHAPE_TYPE_VALUES(x) x(Sphere, = 0) x(Hemisphere, = 2) x(Cone, = 4) x(Box, = 5) x(Circle, = 10)
ENGINE_ENUM(ParticleSystemShapeType, ENGINE_PS_SHAPE_TYPE_VALUES);
#define ENGINE_PS_CURVE_MODE_VALUES(x) x(Constant, = 0) x(TwoConstants, = 3)
ENGINE_ENUM(ParticleSystemCurveMode, ENGINE_PS_CURVE_MODE_VALUES);
#define ENGINE_PS_GRADIENT_MODE_VALUES(x) x(Color, = 0) x(TwoColors, = 2)
ENGINE_ENUM(ParticleSystemGradientMode, ENGINE_PS_GRADIENT_MODE_VALUES);

// A number that is a constant or drawn between two constants per particle.
struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0.0f;
    float constantMin = 0.0f;
    float constantMax = 0.0f;

    MinMaxCurve() = default;
    MinMaxCurve(float c) : constant(c), constantMax(c) {}  // NOLINT: a number is a constant curve
    MinMaxCurve(float min, float max) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}

    // The value for a random fraction t in [0, 1].
    float Evaluate(float t) const {
        return mode == ParticleSystemCurveMode::TwoConstants ? constantMin + (constantMax - constantMin) * t : constant;
    }
    // What the modules' *Multiplier members read and write: the constant, or the upper one.
    float multiplier() const { return mode == ParticleSystemCurveMode::TwoConstants ? constantMax : constant; }
    void SetMultiplier(float v) { (mode == ParticleSystemCurveMode::TwoConstants ? constantMax : constant) = v; }

    static const RecordInfo& StaticRecord();
};

// A colour that is constant or drawn between two colours per particle.
struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    Color color = Color::white();
    Color colorMin = Color::white();
    Color colorMax = Color::white();

    MinMaxGradient() = default;
    MinMaxGradient(const Color& c) : color(c), colorMin(c), colorMax(c) {}  // NOLINT: a colour is constant
    Color Evaluate(float t) const {
        return mode == ParticleSystemGradientMode::TwoColors ? Color::Lerp(colorMin, colorMax, t) : color;
    }

    static const RecordInfo& StaticRecord();
};

struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    // 0 repeats for as long as the system emits.
    int cycleCount = 1;
    float repeatInterval = 0.01f;

    static const RecordInfo& StaticRecord();
};

struct ParticleMainModule {
    float duration = 5.0f;
    bool loop = true;
    float startDelay = 0.0f;
    MinMaxCurve startLifetime{5.0f};
    MinMaxCurve startSpeed{5.0f};
    MinMaxCurve startSize{1.0f};
    MinMaxGradient startColor{Color::white()};
    float gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;

    static const RecordInfo& StaticRecord();
};

struct ParticleEmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime{10.0f};
    std::vector<ParticleBurst> bursts;

    static const RecordInfo& StaticRecord();
};

struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    float radiusThickness = 1.0f;
    Vector3 scale = Vector3::one();

    static const RecordInfo& StaticRecord();
};

// One live particle. Positions and velocities are in the system's simulation space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    std::uint32_t randomSeed = 0;

    static const RecordInfo& StaticRecord();
};

class ParticleSystem : public Component {
    ENGINE_OBJECT(ParticleSystem, Component)

    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;

    // The withChildren forms visit this system and every one in its subtree.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Live particles, or more to come (playing and still emitting).
    bool IsAlive(bool withChildren = true) const;
    // Emits `count` particles now, playing or not (up to maxParticles).
    void Emit(int count);
    // Advances by `t` seconds (after restarting from the beginning when `restart`) and leaves
    // the system paused there, as an editor preview does.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool isPlaying() const noexcept { return state_ == State::Playing; }
    bool isPaused() const noexcept { return state_ == State::Paused; }
    bool isStopped() const noexcept { return state_ == State::Stopped; }
    bool isEmitting() const noexcept { return state_ == State::Playing && emitting_; }
    int particleCount() const noexcept { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const noexcept { return static_cast<float>(time_); }
    void SetTime(float t);

    // Copies up to out.size() live particles (never more) and returns how many it copied.
    int GetParticles(std::span<Particle> out) const;
    const std::vector<Particle>& particles() const noexcept { return particles_; }
    // Replaces the live particles with the first `size` of `in` (all of them when negative;
    // never more than in.size() or maxParticles). Particles without life left are dropped.
    void SetParticles(std::span<const Particle> in, int size = -1);
    // Positions in world space (local-space systems through the transform).
    Vector3 WorldPosition(const Particle& p) const;

    // One step of the simulation, `dt` seconds of the frame (before simulationSpeed). The
    // particles stage calls it; tests may too.
    void Advance(double dt);

    // Gives the object its ParticleSystemRenderer when it has none (the renderer a system
    // draws through: sorting, materials and the painter's visibility come from it).
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnClone(const Component& original, const CloneContext& context) override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForTree(bool withChildren, F&& f);
    void PlayOne();
    void StopOne(ParticleSystemStopBehavior behavior);
    void EmitOne(RandomGenerator& rng);
    void Spawn(int count);
    // Bursts and rate for the cycle's times [from, to).
    void Emission(double from, double to);

    State state_ = State::Stopped;
    bool emitting_ = false;
    double time_ = 0.0;        // into the current cycle
    double delayLeft_ = 0.0;   // of main.startDelay
    double rateCarry_ = 0.0;   // fraction of a particle the rate owes
    std::vector<Particle> particles_;
    RandomGenerator rng_{0};
};

// The particle systems of the running world (a World service): every enabled system,
// advanced once a frame in the "particles" stage.
class ParticleWorld {
public:
    ParticleWorld();
    // The current world's (installs the stage).
    static ParticleWorld& Get();
    void Add(ParticleSystem* ps);
    void Remove(ParticleSystem* ps);
    // Each system in the order it was enabled; `scaled`/`unscaled` are the frame's times.
    void Advance(double scaled, double unscaled);
    std::size_t count() const { return systems_.size(); }
    const std::vector<Ref<ParticleSystem>>& systems() const { return systems_; }

private:
    std::vector<Ref<ParticleSystem>> systems_;
};

// Registers the particle types. Idempotent.
void RegisterParticleTypes();

} // namespace engine
