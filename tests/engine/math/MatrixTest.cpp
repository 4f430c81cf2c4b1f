/*
 * Checks the matrix's storage order, its agreement with the quaternion and vector types, its
 * inverse and its projections. Most expectations are worked out without the matrix, by applying
 * scale, rotation and translation to a point directly, and then compared within a tolerance.
 */
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/math/MathTestUtil.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

TEST(Matrix4x4, ColumnMajorLayout) {
    Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    // The flat index is column * 4 + row, so the translation in column 3 fills 12, 13 and 14.
    EXPECT_EQ(t[12], 1.0f);  // m03
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t.m23, 3.0f);
    EXPECT_TRUE(Near(t.GetColumn(3), Vector3{1, 2, 3}));
    EXPECT_EQ(t.GetColumn(3).w, 1.0f);
    EXPECT_EQ(t.GetRow(3).w, 1.0f);
}

TEST(Matrix4x4, TRSAppliesScaleThenRotationThenTranslation) {
    Vector3 pos{1, -2, 3};
    Quaternion rot = Quaternion::Euler(10, 70, -30);
    Vector3 scale{2, 0.5f, 3};
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.5f, 3, -2}}) {
        // The order matters because the scale is not uniform: rotating before scaling would give
        // another point.
        Vector3 expected = rot * Vector3::Scale(p, scale) + pos;
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected));
        EXPECT_TRUE(Near(m.MultiplyPoint(p), expected));
        // Directions ignore the translation, so pos is not added.
        EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(p, scale)));
        // The w of 1 is what brings the translation column in.
        Vector4 h = m * Vector4::From(p, 1.0f);
        EXPECT_TRUE(Near(h, expected));
    }
    EXPECT_TRUE(Near(m.GetPosition(), pos));
    EXPECT_TRUE(Near(m.lossyScale(), scale));
    EXPECT_TRUE(SameRotation(m.rotation(), rot));
    EXPECT_TRUE(m == Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale));
}

TEST(Matrix4x4, InverseOfTRS) {
    Matrix4x4 m = Matrix4x4::TRS({5, 6, -7}, Quaternion::Euler(33, -12, 80), {1.5f, 2, 0.25f});
    Matrix4x4 inv = m.inverse();
    EXPECT_TRUE((m * inv).isIdentity());
    EXPECT_TRUE((inv * m).isIdentity());
    Vector3 p{0.1f, -4, 9};
    // Looser than the default because undoing the 0.25 scale enlarges rounding errors up to four
    // times.
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
    // Rotation and translation contribute a factor of 1, which leaves the product of the scales,
    // 0.75.
    EXPECT_NEAR(m.determinant(), 1.5f * 2 * 0.25f, 1e-4f);
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());  // singular
}

TEST(Matrix4x4, TransposeAndProjection) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), Vector3::one());
    Matrix4x4 t = m.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    // A point on the near plane maps to z = -1, on the far plane to z = 1 (camera looks down -z).
    Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    // MultiplyPoint divides by w, which a perspective matrix needs before z can be compared with
    // the clip range.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -0.3f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -100}).z, 1.0f, 1e-4f);
    Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0, 10);
    // This is the right, top, far corner of the box, so each coordinate maps to 1.
    EXPECT_TRUE(Near(o.MultiplyPoint({2, 1, -10}), Vector3{1, 1, 1}));
}

TEST(Matrix4x4, InverseOfNonInvertibleMatricesIsZeroAndTinyScalesStillInvert) {
    Matrix4x4 sameRows = Matrix4x4::identity();
    // Writes 1, 2, 3, 4 into both rows; two equal rows make the determinant zero.
    for (int c = 0; c < 4; ++c) sameRows(1, c) = sameRows(0, c) = static_cast<float>(c + 1);
    Matrix4x4 withNaN = Matrix4x4::identity();
    withNaN(2, 1) = std::numeric_limits<float>::quiet_NaN();
    // The zero y scale makes this singular, but after rotation rounding can leave a tiny non-zero
    // determinant that an exact comparison with zero would miss.
    Matrix4x4 flatTRS = Matrix4x4::TRS({3, 4, 5}, Quaternion::Euler(20, 30, 40), {2, 0, 1});
    struct Case { const char* name; Matrix4x4 m; };
    for (const Case& c : {Case{"zero", Matrix4x4::zero()}, Case{"equal rows", sameRows}, Case{"NaN", withNaN},
                          Case{"rotated flat scale", flatTRS}}) {
        EXPECT_EQ(c.m.inverse(), Matrix4x4::zero()) << c.name;
    }
    // Small but non-zero scale is invertible and round-trips points.
    Matrix4x4 tiny = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), {1e-3f, 1e-3f, 1e-3f});
    Vector3 p{0.5f, -0.25f, 2};
    EXPECT_TRUE(Near(tiny.inverse().MultiplyPoint3x4(tiny.MultiplyPoint3x4(p)), p, 1e-3f));
}
