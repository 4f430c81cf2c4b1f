/*
 * Produces random numbers, points and rotations from one 128-bit state. Every draw ends in
 * NextUInt, which advances that state, so the number and order of calls decide what later calls
 * return. The shape functions map uniform values so that points spread evenly over area, volume or
 * rotations.
 */
#include "engine/math/Random.h"

#include <chrono>
#include <cmath>

namespace engine {

// xorshift128: small, fast and with a long enough period for game use.
RandomGenerator::RandomGenerator() {
    // Folds the high half of the clock count into the low 32 bits that the cast keeps.
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    InitState(static_cast<std::int32_t>(now ^ (now >> 32)));
}

void RandomGenerator::InitState(std::int32_t seed) {
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    // The multiplications wrap modulo 2^32. Seed 0 still gives s1 = 1, so seeding cannot leave the
    // state all zero.
    state_.s0 = s;
    state_.s1 = state_.s0 * 1812433253u + 1u;
    state_.s2 = state_.s1 * 1812433253u + 1u;
    state_.s3 = state_.s2 * 1812433253u + 1u;
}

void RandomGenerator::SetState(const State& s) {
    state_ = s;
    // An all-zero state would only ever produce zeros.
    if (s.s0 == 0 && s.s1 == 0 && s.s2 == 0 && s.s3 == 0) InitState(0);
}

std::uint32_t RandomGenerator::NextUInt() {
    std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
    state_.s0 = state_.s1;
    state_.s1 = state_.s2;
    state_.s2 = state_.s3;
    state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
    return state_.s3;
}

float RandomGenerator::value() {
    // 23 bits over 2^23 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float RandomGenerator::Range(float min, float max) {
    float t = value();
    return min + (max - min) * t;
}

int RandomGenerator::Range(int min, int max) {
    // Equal bounds return without a draw, so the sequence does not advance.
    if (min == max) return min;
    std::uint32_t r = NextUInt();
    if (min < max) {
        // The 64-bit difference cannot overflow even for the full int range. In the reversed case,
        // Range(5, 0) has span 5, and r = 7 gives 5 - 2 = 3.
        std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
    }
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(min) - max);
    return static_cast<int>(static_cast<std::int64_t>(min) - static_cast<std::int64_t>(r % span));
}

Vector2 RandomGenerator::insideUnitCircle() {
    // Uniform over the disc: radius from the square root of a uniform value.
    float angle = value() * 2.0f * Mathf::PI;
    // Area grows with the square of the radius: a value of 0.25 maps to radius 0.5, which encloses
    // a quarter of the disc.
    float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Vector3 RandomGenerator::onUnitSphere() {
    // Slices of equal height cut equal areas from a sphere, so a uniform z gives even coverage.
    float z = Range(-1.0f, 1.0f);
    float angle = value() * 2.0f * Mathf::PI;
    float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {std::cos(angle) * r, std::sin(angle) * r, z};
}

Vector3 RandomGenerator::insideUnitSphere() {
    // Volume grows with the cube of the radius, hence the cube root: 0.125 maps to 0.5. The radius
    // is drawn before the direction.
    float radius = std::cbrt(value());
    return onUnitSphere() * radius;
}

Quaternion RandomGenerator::rotation() {
    // Shoemake's uniform random rotation.
    float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

RandomGenerator& Random::Global() {
    // Constructed on the first call and seeded from the clock then, until InitState or SetState
    // replaces the state.
    static RandomGenerator generator;
    return generator;
}

}  // namespace engine
