#pragma once
// Random numbers. engine::Random is the process-wide generator (main thread only, as in
// the engines); RandomGenerator is an independent, seedable stream for deterministic users
// (replays, tests). The same seed always gives the same sequence.
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class RandomGenerator {
public:
    // The state of a generator, to save and restore a sequence.
    struct State {
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    RandomGenerator();  // seeded from the clock
    explicit RandomGenerator(std::int32_t seed) { InitState(seed); }

    void InitState(std::int32_t seed);
    State state() const { return state_; }
    void SetState(const State& s);

    // Next raw 32-bit value.
    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included (also when max < min).
    float Range(float min, float max);
    // Uniform in [min, max): max is never returned; min when min == max. When max < min,
    // the result lies in (max, min].
    int Range(int min, int max);
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Quaternion rotation();
    Quaternion rotationUniform() { return rotation(); }

private:
    State state_;
};

class Random {
public:
    static void InitState(std::int32_t seed) { Global().InitState(seed); }
    static RandomGenerator::State state() { return Global().state(); }
    static void SetState(const RandomGenerator::State& s) { Global().SetState(s); }
    static float value() { return Global().value(); }
    static float Range(float min, float max) { return Global().Range(min, max); }
    static int Range(int min, int max) { return Global().Range(min, max); }
    static Vector2 insideUnitCircle() { return Global().insideUnitCircle(); }
    static Vector3 insideUnitSphere() { return Global().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return Global().onUnitSphere(); }
    static Quaternion rotation() { return Global().rotation(); }

    // The generator behind the static functions.
    static RandomGenerator& Global();
};

}  // namespace engine
