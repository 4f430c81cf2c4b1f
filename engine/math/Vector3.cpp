/*
 * Implements smoothing, spherical interpolation and orthonormalisation. Both SmoothDamp overloads
 * run one template, while Vector3::RotateTowards goes through SlerpUnclamped, which turns vectors
 * with a quaternion. Direction and length are handled separately in these turns, and vectors too
 * short to have a direction fall back to straight-line movement.
 */
#include "engine/math/Vector3.h"

#include "engine/math/Quaternion.h"

namespace engine {

namespace {

// One step of the critically damped spring on all components at once, so that the speed
// limit applies to the whole vector.
template <class V, int N>
V SmoothDampVector(V current, V target, V& currentVelocity, float smoothTime, float maxSpeed, float deltaTime) {
    // The negated test also rejects NaN; a later step divides by deltaTime.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // The polynomial approximates e^x, so this is a cheap decay factor e^-x between 0 and 1.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    V change = current - target;
    V originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sq = change.sqrMagnitude();
    // Limiting the remaining distance limits the speed. The working target then moves closer,
    // while originalTo keeps the real one for the overshoot test.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;

    // Must be computed before currentVelocity is overwritten, because the new position depends on
    // the old velocity.
    V temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * exp;
    V output = target + (change + temp) * exp;

    // Never pass the target.
    V origMinusCurrent = originalTo - current;
    V outMinusOrig = output - originalTo;
    float dot = 0.0f;
    for (int i = 0; i < N; ++i) dot += origMinusCurrent[i] * outMinusOrig[i];
    // A positive dot product means the output lies beyond the target as seen from the start; it is
    // snapped back and the velocity becomes zero.
    if (dot > 0.0f) {
        output = originalTo;
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

}  // namespace

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    return SmoothDampVector<Vector2, 2>(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    return SmoothDampVector<Vector3, 3>(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    float la = a.magnitude(), lb = b.magnitude();
    if (la < kEpsilon || lb < kEpsilon) return LerpUnclamped(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    // Length changes linearly while the direction turns by angle * t.
    float length = la + (lb - la) * t;
    float angle = Angle(na, nb);
    Vector3 axis = Cross(na, nb);
    if (axis.sqrMagnitude() < kEpsilonNormalSqrt) {
        if (Dot(na, nb) > 0.0f) return LerpUnclamped(a, b, t);
        // Opposite directions: turn about any perpendicular axis.
        axis = Cross(na, std::abs(na.x) < 0.9f ? right() : up());
    }
    return (Quaternion::AngleAxis(angle * t, axis) * na) * length;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
    float lc = current.magnitude(), lt = target.magnitude();
    float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
    if (lc < kEpsilon || lt < kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 nc = current / lc, nt = target / lt;
    float angle = Angle(nc, nt) * Mathf::Deg2Rad;
    if (angle < 1e-6f) return nt * length;
    // Fraction of the full turn to make: for vectors 90 degrees apart (1.571 radians) and a limit
    // of 0.5, about 0.318.
    float step = Mathf::Min(angle, maxRadiansDelta) / angle;
    return SlerpUnclamped(nc, nt, step).normalized() * length;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    normal.Normalize();
    if (normal.sqrMagnitude() == 0.0f) normal = forward();
    // Removes the part of the tangent along the normal, which must already be unit length. A zero
    // or parallel tangent leaves nothing, so a perpendicular is chosen below.
    tangent = tangent - normal * Dot(normal, tangent);
    tangent.Normalize();
    if (tangent.sqrMagnitude() == 0.0f) tangent = Cross(normal, std::abs(normal.x) < 0.9f ? right() : up()).normalized();
}

}  // namespace engine
