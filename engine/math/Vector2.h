/*
 * Provides a plain two-float value type whose arithmetic works component by component and whose
 * geometric helpers build on Dot and sqrMagnitude. Lengths are compared squared where possible, so
 * the square root is taken only when a real length is needed. Helpers that divide by a length
 * first test for a tiny or zero one and return a defined result. SmoothDamp is the exception to
 * the inline code: it shares a template with the 3D version in Vector3.cpp.
 */
#pragma once
// 2D vector (UI positions, pointer coordinates, planar movement).
// == and != compare approximately (difference shorter than 1e-5), as the engines do.
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

// An incomplete type is enough to declare the conversion below; the include at the end of this
// header completes it.
struct Vector3;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Length at or below which a vector normalises to zero, and the distance below which two
    // vectors compare equal.
    static constexpr float kEpsilon = 0.00001f;
    // Lower limit for the product of two lengths in Angle, far smaller than kEpsilon so that short
    // vectors still have an angle.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

    // Widening to 3D sets z = 0 (defined in Vector3.h).
    constexpr operator Vector3() const;

    // There is no range check: every index other than 0 selects y.
    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Callers can detect a vector without a usable direction by testing the result for zero.
    Vector2 normalized() const {
        float m = magnitude();
        return m > kEpsilon ? Vector2{x / m, y / m} : zero();
    }
    void Normalize() { *this = normalized(); }
    constexpr void Set(float nx, float ny) { x = nx; y = ny; }
    constexpr void Scale(Vector2 s) { x *= s.x; y *= s.y; }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (Vector2{a.x - b.x, a.y - b.y}).magnitude(); }
    static float Magnitude(Vector2 v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(Vector2 v) { return v.sqrMagnitude(); }
    static Vector2 Normalize(Vector2 v) { return v.normalized(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Values of t outside [0, 1] extrapolate: t = 2 goes as far beyond b as b is from a.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        Vector2 d{target.x - current.x, target.y - current.y};
        float sq = d.sqrMagnitude();
        // Returning the target itself avoids both overshoot and division by a zero distance. A
        // negative step skips the second test and moves away from the target. From (0, 0) to (3,
        // 4) with step 2, the distance is 5 and the result (1.2, 1.6).
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        float dist = std::sqrt(sq);
        return {current.x + d.x / dist * maxDistanceDelta, current.y + d.y / dist * maxDistanceDelta};
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(Vector2 from, Vector2 to) {
        // One root of the product replaces two separate lengths.
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the cosine slightly beyond 1, where acos would return NaN.
        float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Positive when `to` is counter-clockwise from `from`.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign comes from the z component of the 3D cross product: right to up gives 90, up to
        // right gives -90.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    // The normal must be unit length, since its length enters the result squared. (1, -1) against
    // the normal (0, 1) gives f = 2 and the result (1, 1).
    static constexpr Vector2 Reflect(Vector2 inDirection, Vector2 inNormal) {
        float f = -2.0f * Dot(inNormal, inDirection);
        return {f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y};
    }
    // A quarter turn counter-clockwise that keeps the length: right becomes up.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        float sq = v.sqrMagnitude();
        // A zero vector never passes this test, so the division has a positive length. (3, 4)
        // limited to 2.5 is scaled by 0.5 to (1.5, 2).
        if (sq > maxLength * maxLength) {
            float f = maxLength / std::sqrt(sq);
            return {v.x * f, v.y * f};
        }
        return v;
    }
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    // The caller keeps currentVelocity between calls; each step reads it and writes it back.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    // Component-wise like Scale, not a dot product.
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    constexpr Vector2& operator+=(Vector2 b) { x += b.x; y += b.y; return *this; }
    constexpr Vector2& operator-=(Vector2 b) { x -= b.x; y -= b.y; return *this; }
    constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
    // The tolerance makes equality non-transitive: a can equal b and b equal c while a and c
    // differ.
    friend constexpr bool operator==(Vector2 a, Vector2 b) {
        float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }
};

}  // namespace engine

#include "engine/math/Vector3.h"
