/*
 * A value type of three floats with the vector arithmetic, interpolation, projection and angle
 * helpers built on it. Work funnels into a few primitives: lengths go through sqrMagnitude, angles
 * and projections through Dot, and the clamped interpolations limit t before calling their
 * unclamped twins. Near-zero input is caught before most divisions by a length, so normalizing or
 * projecting onto a zero vector gives zero rather than NaN. Static functions take vectors by value
 * and return new ones, while Normalize(), Set and the one-argument Scale change the object in
 * place.
 */
#pragma once
// 3D vector. Left-handed world as in the component engines: +x right, +y up, +z forward.
// == and != compare approximately (difference shorter than 1e-5), as the engines do.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

// There is no constructor, so braces fill x, y, z in declaration order, and adding one or
// reordering the fields would break the brace returns below. The nav code also passes &v.x to
// Detour as a float[3], which relies on the three floats lying next to each other in this order.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static constexpr float kEpsilon = 0.00001f;
    // Lower bound for the product of two lengths in Angle; it is far smaller than kEpsilon because
    // two short but valid vectors multiply to a tiny number.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    // Subtracting equal infinities gives NaN, so the approximate == does not report two of these
    // as equal; compare the components instead.
    static constexpr Vector3 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector3 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // Narrowing to 2D drops z.
    constexpr operator Vector2() const { return {x, y}; }

    // Index 0 is x and 1 is y; every other index lands on z, with no range check.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Saves the square root when lengths are only compared; the other side of the comparison must
    // then be squared too.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector, or zero for vectors shorter than 1e-5.
    Vector3 normalized() const {
        // For (3, 0, 4) m is 5 and the result is (0.6, 0, 0.8).
        float m = magnitude();
        return m > kEpsilon ? Vector3{x / m, y / m, z / m} : zero();
    }
    void Normalize() { *this = normalized(); }
    constexpr void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }
    constexpr void Scale(Vector3 s) { x *= s.x; y *= s.y; z *= s.z; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude(); }
    static float Magnitude(Vector3 v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
    static Vector3 Normalize(Vector3 v) { return v.normalized(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t outside 0..1 extrapolates: from x = 0 to x = 10, a t of 1.5 gives 15.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Spherical interpolation of directions; lengths are interpolated linearly.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        float sq = d.sqrMagnitude();
        // Snapping to target prevents overshoot, and the sq == 0 test keeps the division below
        // from dividing by zero. A negative maxDistanceDelta skips the snap and moves away from
        // target.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        // Fraction of the gap to cover: a gap of 10 with a step of 4 gives f = 0.4, so the result
        // lies exactly 4 units along.
        float f = maxDistanceDelta / std::sqrt(sq);
        return {current.x + d.x * f, current.y + d.y * f, current.z + d.z * f};
    }
    // Rotates current towards target by at most maxRadiansDelta and changes its length by
    // at most maxMagnitudeDelta.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(Vector3 from, Vector3 to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the quotient of parallel vectors slightly past 1, where acos returns
        // NaN, hence the clamp.
        float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Angle from `from` to `to` about `axis`, positive when clockwise looking along the axis.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        // The cross product's side of axis supplies the sign. From forward to right the cross
        // product is (0, 1, 0), so about up the result is +90, and swapping the two vectors gives
        // -90.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    // Dividing by the squared length means onNormal need not be unit length: (3, 4, 0) onto (2, 0,
    // 0) has dot 6 and sq 4, so f is 1.5 and the result (3, 0, 0).
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sq = Dot(onNormal, onNormal);
        if (sq < Mathf::Epsilon) return zero();
        float f = Dot(v, onNormal) / sq;
        return {onNormal.x * f, onNormal.y * f, onNormal.z * f};
    }
    // Removes the part along the normal. With a near-zero normal Project returns zero, so v comes
    // back unchanged.
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        Vector3 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    // inNormal must be unit length, as nothing here divides by its length. (1, -1, 0) against (0,
    // 1, 0) gives f = 2 and the result (1, 1, 0).
    static constexpr Vector3 Reflect(Vector3 inDirection, Vector3 inNormal) {
        float f = -2.0f * Dot(inNormal, inDirection);
        return {f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y, f * inNormal.z + inDirection.z};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        float sq = v.sqrMagnitude();
        // Comparing squares leaves the root to vectors that really need shortening: (3, 4, 0)
        // limited to 2 has f = 0.4 and becomes (1.2, 1.6, 0).
        if (sq > maxLength * maxLength) {
            float f = maxLength / std::sqrt(sq);
            return {v.x * f, v.y * f, v.z * f};
        }
        return v;
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Per-component critically damped spring (see Mathf::SmoothDamp); the total speed is
    // limited to maxSpeed. A deltaTime of zero changes nothing.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
    // Makes normal unit length and tangent unit length and perpendicular to it.
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    constexpr Vector3& operator+=(Vector3 b) { x += b.x; y += b.y; z += b.z; return *this; }
    constexpr Vector3& operator-=(Vector3 b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    constexpr Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
    constexpr Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
    // Approximate equality is not transitive: a == b and b == c do not imply a == c, so it does
    // not suit hashing or sorted keys.
    friend constexpr bool operator==(Vector3 a, Vector3 b) {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }
};

// Vector2 declares this conversion, but its body needs the complete Vector3, so it is defined here
// and code using it must include this header.
constexpr Vector2::operator Vector3() const { return {x, y, 0.0f}; }

}  // namespace engine
