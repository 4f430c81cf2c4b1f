/*
 * Builds, combines and takes apart 4x4 transforms that act on column vectors, with translation in
 * the last column. TRS is the base of the simple constructors and of LookAt, while the two
 * projections fill their entries directly. Determinant and inverse share one set of 2x2 minors.
 * Going the other way, rotation first needs lossyScale to strip the scale from the axes.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace engine {

// Scales, then rotates, then moves a point. Each rotation column is multiplied by one scale
// component, and q must have unit length for the columns to be a pure rotation. With a quarter
// turn about z and s.x = 2, m00 is 0 and m10 is 2, so (1, 0, 0) lands on (0, 2, 0) plus p.
Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 m;
    m.m00 = (1 - 2 * (yy + zz)) * s.x; m.m01 = 2 * (xy - wz) * s.y;       m.m02 = 2 * (xz + wy) * s.z;       m.m03 = p.x;
    m.m10 = 2 * (xy + wz) * s.x;       m.m11 = (1 - 2 * (xx + zz)) * s.y; m.m12 = 2 * (yz - wx) * s.z;       m.m13 = p.y;
    m.m20 = 2 * (xz - wy) * s.x;       m.m21 = 2 * (yz + wx) * s.y;       m.m22 = (1 - 2 * (xx + yy)) * s.z; m.m23 = p.z;
    m.m30 = 0;                         m.m31 = 0;                         m.m32 = 0;                         m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) { return TRS(v, Quaternion::identity(), Vector3::one()); }
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero(), q, Vector3::one()); }
Matrix4x4 Matrix4x4::Scale(Vector3 v) { return TRS(Vector3::zero(), Quaternion::identity(), v); }

// fov is the full vertical angle in degrees and aspect is width over height. The view looks down
// -z: m32 makes w equal to -z, and depth runs from -1 at zNear to 1 at zFar. With planes 1 and 3,
// m22 is -2 and m23 is -3, so z = -3 gives 3 / 3 = 1. Entries not set here, m33 included, must
// start as zero.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    float cot = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 m;
    m.m00 = cot / aspect;
    m.m11 = cot;
    m.m22 = -(zFar + zNear) / (zFar - zNear);
    m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
    m.m32 = -1.0f;
    return m;
}

// Maps each range onto [-1, 1] and leaves w at 1. For left 0 and right 10, m00 is 0.2 and m03 is
// -1, so x = 10 gives 1. The two limits of a pair must differ.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m = identity();
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// Gives the transform of an object standing at from and facing to; a view matrix would be its
// inverse.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

namespace {

// The 2x2 minors of the top two rows (s) and of the bottom two rows (c): the Laplace expansion
// that both the determinant and the inverse are built from.
struct Minors {
    // Minors with the same number use the same two columns: s0 and c0 take columns 0 and 1, s5 and
    // c5 take 2 and 3.
    explicit Minors(const Matrix4x4& a)
        : s0(a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1)),
          s1(a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2)),
          s2(a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3)),
          s3(a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2)),
          s4(a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3)),
          s5(a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3)),
          c5(a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)),
          c4(a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3)),
          c3(a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2)),
          c2(a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3)),
          c1(a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2)),
          c0(a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1)) {}
    // Pairs each top minor with the bottom minor of the other two columns. For a diagonal of 2, 3,
    // 4, 1 only s0 * c5 = 6 * 4 = 24 remains.
    float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
    // inverse() unpacks these by position, so changing their order here without changing it there
    // would silently swap minors.
    float s0, s1, s2, s3, s4, s5, c5, c4, c3, c2, c1, c0;
};

} // namespace

float Matrix4x4::determinant() const { return Minors(*this).determinant(); }

Matrix4x4 Matrix4x4::inverse() const {
    const Matrix4x4& a = *this;
    const Minors m(a);
    const auto& [s0, s1, s2, s3, s4, s5, c5, c4, c3, c2, c1, c0] = m;
    float det = m.determinant();
    // A matrix that flattens an axis has no inverse and yields the zero matrix, which callers can
    // test for. The test is for exact zero, so a very small but valid scale is still inverted.
    if (det == 0.0f || !std::isfinite(det)) return zero();
    float inv = 1.0f / det;
    Matrix4x4 b;
    // Each entry is a signed cofactor, already transposed, over the determinant. Columns 0 and 1
    // use the bottom minors, columns 2 and 3 the top ones. For the diagonal 2, 3, 4, 1 this entry
    // is 3 * 4 / 24 = 0.5.
    b(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * inv;
    b(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * inv;
    b(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * inv;
    b(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * inv;
    b(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * inv;
    b(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * inv;
    b(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * inv;
    b(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * inv;
    b(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * inv;
    b(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * inv;
    b(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * inv;
    b(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * inv;
    b(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * inv;
    b(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * inv;
    b(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * inv;
    b(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * inv;
    return b;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
    return t;
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

Quaternion Matrix4x4::rotation() const {
    Vector3 s = lossyScale();
    Vector3 f{m02, m12, m22};
    Vector3 u{m01, m11, m21};
    // A zero scale leaves its column undivided, which avoids NaN in the vectors passed on.
    if (s.z != 0.0f) f = f / s.z;
    if (s.y != 0.0f) u = u / s.y;
    return Quaternion::LookRotation(f, u);
}

// Column lengths are never negative, so a scale of -2 reads back as 2.
Vector3 Matrix4x4::lossyScale() const {
    return {Vector3{m00, m10, m20}.magnitude(), Vector3{m01, m11, m21}.magnitude(), Vector3{m02, m12, m22}.magnitude()};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector3 r = MultiplyPoint3x4(p);
    float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    // Affine matrices have w = 1 and skip nothing but a division by one; where w is 0 the
    // undivided point is returned.
    if (w == 0.0f) return r;
    return r / w;
}

// The product applies b first, then a.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, col);
            r(row, col) = s;
        }
    return r;
}

// Any tolerance comes from the column type's own comparison, and isIdentity inherits it.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
        if (a.GetColumn(i) != b.GetColumn(i)) return false;
    return true;
}

}  // namespace engine
