/*
 * The four-component counterpart of Vector3, with w taking part in every length, dot product,
 * comparison and interpolation just like the other three. Lengths go through sqrMagnitude, and
 * most of the remaining arithmetic is composed from the friend operators at the end of the struct,
 * so a change to those reaches Lerp, MoveTowards, Project and the compound assignments.
 * Conversions to Vector3 and Vector2 are implicit and simply cut off components; they do not
 * divide by w.
 */
#pragma once
// 4D vector (homogeneous coordinates, shader parameters, packed values).
// == and != compare approximately (difference shorter than 1e-5), as the engines do.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// Filled by braces in the order x, y, z, w, so the field order is part of the interface.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr float kEpsilon = 0.00001f;

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    // From a 3D vector; w defaults to 0 (a direction), pass 1 for a point.
    static constexpr Vector4 From(Vector3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
    // Both z and w become 0.
    static constexpr Vector4 From(Vector2 v) { return {v.x, v.y, 0.0f, 0.0f}; }

    // Narrowing drops the trailing components.
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    // Indices 0 to 2 select x, y and z; every other index lands on w, with no range check.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Scales by the four-dimensional length, so w changes too: (0, 3, 0, 4) becomes (0, 0.6, 0,
    // 0.8). Vectors of length 1e-5 or less become zero instead of being divided by almost nothing.
    Vector4 normalized() const {
        float m = magnitude();
        return m > kEpsilon ? Vector4{x / m, y / m, z / m, w / m} : zero();
    }
    void Normalize() { *this = normalized(); }
    constexpr void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }
    constexpr void Scale(Vector4 s) { x *= s.x; y *= s.y; z *= s.z; w *= s.w; }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // w counts as well: a point with w = 1 and a direction with w = 0 that share x, y and z are 1
    // apart.
    static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
    static float Magnitude(Vector4 v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(Vector4 v) { return v.sqrMagnitude(); }
    static Vector4 Normalize(Vector4 v) { return v.normalized(); }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t is not limited, so values outside 0..1 extrapolate past a or b.
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
        Vector4 d = target - current;
        float sq = d.sqrMagnitude();
        // Returning target covers both a gap of zero, which would divide by zero below, and a step
        // long enough to overshoot. A negative step never snaps and moves away from target.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + d * (maxDistanceDelta / std::sqrt(sq));
    }
    static constexpr Vector4 Project(Vector4 a, Vector4 b) {
        float sq = Dot(b, b);
        // b need not be unit length, since the dot product is divided by its squared length: (2,
        // 3, 0, 0) onto (0, 2, 0, 0) gives 6 / 4 = 1.5 and the result (0, 3, 0, 0). A near-zero b
        // gives zero.
        return sq < Mathf::Epsilon ? zero() : b * (Dot(a, b) / sq);
    }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }

    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    constexpr Vector4& operator+=(Vector4 b) { return *this = *this + b; }
    constexpr Vector4& operator-=(Vector4 b) { return *this = *this - b; }
    constexpr Vector4& operator*=(float d) { return *this = *this * d; }
    constexpr Vector4& operator/=(float d) { return *this = *this / d; }
    // Compares the squared difference with the squared tolerance, which needs no root. As with any
    // tolerance, a == b and b == c do not imply a == c.
    friend constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < kEpsilon * kEpsilon; }
    friend constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }
};

}  // namespace engine
