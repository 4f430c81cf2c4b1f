#pragma once
// 4x4 matrix, column-major like the component engines: m<row><column>, stored column by
// column (m00, m10, m20, m30, m01, ...). Vectors are columns: M * v.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() {
        Matrix4x4 m;
        m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
        return m;
    }

    // Element by column-major index 0..15.
    float& operator[](int index) { return (&m00)[index]; }
    float operator[](int index) const { return (&m00)[index]; }
    float& operator()(int row, int column) { return (&m00)[row + column * 4]; }
    float operator()(int row, int column) const { return (&m00)[row + column * 4]; }

    Vector4 GetColumn(int i) const { return {(*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i)}; }
    Vector4 GetRow(int i) const { return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)}; }
    void SetColumn(int i, Vector4 v) { (*this)(0, i) = v.x; (*this)(1, i) = v.y; (*this)(2, i) = v.z; (*this)(3, i) = v.w; }
    void SetRow(int i, Vector4 v) { (*this)(i, 0) = v.x; (*this)(i, 1) = v.y; (*this)(i, 2) = v.z; (*this)(i, 3) = v.w; }
    Vector3 GetPosition() const { return {m03, m13, m23}; }

    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale) { *this = TRS(position, rotation, scale); }
    static Matrix4x4 Translate(Vector3 v);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 v);
    // Perspective projection (field of view in degrees) and orthographic projection, in the
    // OpenGL clip-space convention the engines use for Camera.projectionMatrix.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Placement of an object at `from` looking at `to`.
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

    float determinant() const;
    // The inverse; the zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    Matrix4x4 transpose() const;
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
    bool isIdentity() const;
    // Rotation part of a TRS matrix.
    Quaternion rotation() const;
    // Scale part of a TRS matrix (lengths of the first three columns).
    Vector3 lossyScale() const;

    // Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine transform of a point (ignores the projective row): the fast path for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m00 * p.x + m01 * p.y + m02 * p.z + m03,
                m10 * p.x + m11 * p.y + m12 * p.z + m13,
                m20 * p.x + m21 * p.y + m22 * p.z + m23};
    }
    // Transform of a direction (no translation).
    Vector3 MultiplyVector(Vector3 v) const {
        return {m00 * v.x + m01 * v.y + m02 * v.z,
                m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z};
    }

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& m, Vector4 v) {
        return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
    }
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

}  // namespace engine
