/*
 * Builds, converts, inverts and blends rotations. Two file-local helpers translate between
 * quaternions and 3x3 row matrices: eulerAngles reads its angles out of ToBasis, and LookRotation
 * hands its three axes to FromBasis. Lerp and Slerp clamp t and forward to their unclamped forms,
 * SlerpUnclamped falls back to LerpUnclamped for nearly equal inputs, and RotateTowards turns a
 * step in degrees into a fraction for SlerpUnclamped. Inputs too short to carry a direction give
 * the identity instead of a division by zero.
 */
#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

// Rotation matrix (rows) of a unit quaternion.
struct Basis {
    float m[3][3];
};

// Needs a unit quaternion, because the 1 - 2 * (...) diagonal holds only at length 1; eulerAngles
// normalises before calling.
Basis ToBasis(Quaternion q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

// Quaternion of an orthonormal rotation matrix given by rows.
Quaternion FromBasis(const float m[3][3]) {
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // Each branch recovers one component from the diagonal and divides by s, four times that
    // component, to get the others. Picking a component well away from zero keeps the divisions
    // accurate. The identity has trace 3, so s = 4 and w = 1; a half turn about x has trace -1,
    // takes the next branch and gives x = 1, w = 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
    }
    return Quaternion::Normalize(q);
}

float WrapDegrees(float a) {
    float r = Mathf::Repeat(a, 360.0f);
    // Rounding can land exactly on 360; report it as 0.
    return r >= 360.0f ? 0.0f : r;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
    Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    Basis b = ToBasis(Normalize(*this));
    const auto& m = b.m;
    // cos(pitch) from the row that carries it; atan2 keeps precision near +-90 degrees.
    float cx = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);
    // m[1][2] is -sin(pitch), so pitch lies in -90..90 until it is wrapped: -30 is returned as
    // 330. The entries used for yaw and roll share the factor cos(pitch), which atan2 cancels
    // unless it is close to zero.
    float pitch = std::atan2(-m[1][2], cx);
    float yaw, roll;
    if (cx > 1e-6f) {
        yaw = std::atan2(m[0][2], m[2][2]);
        roll = std::atan2(m[1][0], m[1][1]);
    } else {
        // Looking straight up or down: roll and yaw turn about the same axis; put it all in yaw.
        roll = 0.0f;
        yaw = std::atan2(-m[2][0], m[0][0]);
    }
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg), WrapDegrees(roll * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    float len = axis.magnitude();
    if (len < Vector3::kEpsilon) return identity();
    Vector3 n = axis / len;
    float h = angle * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // Negating all four components keeps the rotation but makes w non-negative, so the angle is at
    // most 180: 270 degrees about up comes back as 90 about down.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    angle = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
    axis = s > 1e-6f ? Vector3{q.x / s, q.y / s, q.z / s} : Vector3::right();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    // Up parallel to forward (or zero) says nothing about roll: take the shortest turn from
    // +z instead, as the engines do, so LookRotation(down) is Euler(90, 0, 0).
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r.Normalize();
    // f and r are already unit length and perpendicular, so u needs no normalising. The three axes
    // become the matrix columns, the images of +x, +y and +z.
    Vector3 u = Vector3::Cross(f, r);
    float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
    return FromBasis(m);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // For opposite directions the cross product vanishes and any perpendicular axis will do;
        // up replaces right when a itself lies along x.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle), the same ratio as sine to
    // cosine of the half angle, so normalising is enough. From right to up this gives (0, 0, 1,
    // 1), a 90 degree turn about z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as one rotation; the upper bound keeps rounding from
    // pushing acos out of its domain.
    float dot = Mathf::Min(std::abs(Dot(a, b)), 1.0f);
    return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity();
    // Dividing the conjugate by the squared length also inverts quaternions that are not unit
    // length.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float m = std::sqrt(Dot(q, q));
    if (m < Mathf::Epsilon) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // Flipping b to the same side as a makes the blend follow the shorter arc.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    float cosom = Dot(a, b);
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Near-equal rotations make sinom almost zero, so the division below would lose precision; a
    // normalised linear blend is practically the same there.
    if (cosom > 0.9995f) return LerpUnclamped(a, b, t);
    float omega = std::acos(Mathf::Min(cosom, 1.0f));
    float sinom = std::sin(omega);
    float s0 = std::sin((1.0f - t) * omega) / sinom;
    float s1 = std::sin(t * omega) / sinom;
    return Normalize({a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Covers the zero divisor below and lands exactly on the target.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
