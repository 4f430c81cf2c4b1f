/*
 * Checks quaternion rotations by what they do to vectors, since q and -q are different numbers for
 * the same rotation and many Euler triples describe one orientation. Conversions are tested as
 * round trips, and interpolation against rotations about a single axis, where the expected angle
 * is plain arithmetic. Degenerate input such as zero vectors, parallel directions and gimbal lock
 * must still give a usable rotation.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/math/MathTestUtil.h"

using engine::Quaternion;
using engine::Vector3;

TEST(Quaternion, EulerAppliesZThenXThenY) {
    Quaternion e = Quaternion::Euler(30, 60, 90);
    // A product applies its rightmost factor first, so this turns about z, then x, then y.
    Quaternion composed = Quaternion::AngleAxis(60, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                          Quaternion::AngleAxis(90, Vector3::forward());
    for (Vector3 v : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{0.3f, -2, 5}})
        EXPECT_TRUE(Near(e * v, composed * v));
    // And the order is visible: rotating forward by Euler(0,90,0) gives right.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    // Positive pitch tips forward downwards.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0},    {10, 20, 30},  {45, 0, 0},    {0, 270, 0},  {80, 170, 350},
                              {300, 45, 10}, {5, 359, 1},  {89, 30, 0},   {271, 90, 180}, {0, 0, 359.5f}};
    for (Vector3 a : angles) {
        Quaternion q = Quaternion::Euler(a);
        Vector3 e = q.eulerAngles();
        SCOPED_TRACE(::testing::Message() << a.x << "," << a.y << "," << a.z);
        // Compares rotations rather than angles, as an equivalent triple would be right too.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // A full turn has to come back as 0, not 360.
            EXPECT_LT(e[i], 360.0f);
        }
        // Pitch within (-90, 90) is recovered exactly (not as an equivalent triple).
        if (a.x < 89.5f || a.x > 270.5f) {
            // An x of 270.5 stands for a pitch of -89.5, so 300 and 271 count as pitches of -60
            // and -89 and must come back as given.
            EXPECT_TRUE(Near(e, a, 2e-3f));
        }
    }
}

// With pitch at 90 or -90, yaw and roll turn about the same line and cannot be told apart, so only
// the rotation is compared. The cases at 89.9, 89.5 and 270.3 lie just beside the pole, where
// recovering the angles is most sensitive to rounding.
TEST(Quaternion, EulerAnglesAtGimbalLockStillRoundTrip) {
    for (Vector3 a : {Vector3{90, 30, 40}, Vector3{270, 10, 100}, Vector3{-90, 0, 0}, Vector3{89.9f, 30, 40},
                      Vector3{89.5f, 120, 250}, Vector3{270.3f, 15, 60}}) {
        Quaternion q = Quaternion::Euler(a);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 1e-3f));
    }
}

TEST(Quaternion, LookRotationRoundTrip) {
    const Vector3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-4, 0.5f, -1}, {0.01f, -1, 0.2f}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        SCOPED_TRACE(::testing::Message() << d.x << "," << d.y << "," << d.z);
        EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized()));
        // Up stays in the plane of world up and forward: right has no y part.
        EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-4f);
        // Rules out the upside-down solution, which would also have a level right vector.
        EXPECT_GT((q * Vector3::up()).y, 0.0f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 1}, Vector3::up()), Quaternion::Euler(0, 45, 0)));
}

TEST(Quaternion, LookRotationEdgeCases) {
    // A zero direction gives no heading, so the result is no rotation.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
    // Forward parallel to up still gives a valid rotation with the requested forward.
    Quaternion q = Quaternion::LookRotation(Vector3::up(), Vector3::up());
    EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::up()));
    // The dot product with itself is the squared length, so 1 means a unit quaternion without NaN.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    // Custom up vector.
    Quaternion r = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_TRUE(Near(r * Vector3::up(), Vector3::right()));
}

TEST(Quaternion, AngleFromToInverse) {
    Quaternion a = Quaternion::Euler(0, 30, 0), b = Quaternion::Euler(0, 100, 0);
    // Both turn about y, so the angle between them is 100 - 30 = 70.
    EXPECT_NEAR(Quaternion::Angle(a, b), 70.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, a), 0.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(a) * a, Quaternion::identity()));
    Vector3 v{1, 2, 3};
    EXPECT_TRUE(Near(Quaternion::Inverse(b) * (b * v), v));
    // The pairs cover a right angle, a general case, opposite directions, where the axis is not
    // unique, and parallel vectors of different length.
    for (auto [from, to] : {std::pair{Vector3{1, 0, 0}, Vector3{0, 1, 0}}, std::pair{Vector3{1, 2, 3}, Vector3{-3, 1, 0}},
                            std::pair{Vector3{0, 0, 1}, Vector3{0, 0, -1}}, std::pair{Vector3{2, 0, 0}, Vector3{5, 0, 0}}}) {
        Quaternion q = Quaternion::FromToRotation(from, to);
        // Both sides are normalized because a rotation keeps length: (2, 0, 0) cannot become (5,
        // 0, 0).
        EXPECT_TRUE(Near(q * from.normalized(), to.normalized()));
    }
    Vector3 axis;
    float angle = 0;
    // The axis of length 2 must not affect the angle, and it comes back with length 1.
    Quaternion::AngleAxis(40, {0, 2, 0}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 40.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::up()));
}

TEST(Quaternion, SlerpAndRotateTowards) {
    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));  // clamped
    // Without clamping, t = 2 goes on past b to twice its 90 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // Takes the short way even when the second quaternion has the opposite sign.
    Quaternion nb{-b.x, -b.y, -b.z, -b.w};
    // Blending towards the negated form without flipping its sign would take the 270 degree way
    // round and give -135 at the middle instead of 45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, nb, 0.5f), Quaternion::Euler(0, 45, 0)));
    // At the midpoint, normalized linear blending agrees with Slerp by symmetry; elsewhere the two
    // can differ, so only 0.5 is compared.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));

    Quaternion step = Quaternion::RotateTowards(a, b, 30);
    // A step of 30 out of 90 degrees leaves 60 to go.
    EXPECT_NEAR(Quaternion::Angle(a, step), 30.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(step, b), 60.0f, 1e-2f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 500), b));  // does not overshoot
    // No angle is left between the two, so a step fraction found by dividing by it must not turn
    // into NaN.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(b, b, 10), b));
}

TEST(Quaternion, EqualityAndNormalize) {
    EXPECT_EQ(Quaternion{}, Quaternion::identity());
    EXPECT_NE(Quaternion::Euler(0, 1, 0), Quaternion::identity());
    Quaternion n = Quaternion::Normalize({0, 0, 0, 5});
    EXPECT_FLOAT_EQ(n.w, 1.0f);
    // A zero quaternion has no length to divide by and falls back to identity; a zero axis does
    // the same below.
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity());
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero()), Quaternion::identity());
}

// An up vector along forward cannot fix the roll, so the expected result is the plain turn from +z
// to the direction. Pitch 270 is -90, which points forward straight up. The third case has up
// opposed to forward and neither of unit length, so both must be handled by direction alone.
TEST(Quaternion, LookRotationWithForwardAlongUpTurnsTheShortWayFromForward) {
    struct Case { Vector3 forward, up, euler; };
    // Up parallel to forward (either sense) or zero leaves roll open: no roll is added.
    const Case cases[] = {{Vector3::up(), Vector3::up(), {270, 0, 0}},
                          {Vector3::down(), Vector3::up(), {90, 0, 0}},
                          {{0, 3, 0}, {0, -2, 0}, {270, 0, 0}},
                          {Vector3::right(), Vector3::zero(), {0, 90, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(SameRotation(q, Quaternion::Euler(c.euler)));
        EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.normalized()));
    }
}

TEST(Quaternion, SlerpOfRotationsAboutHalfATurnApartAndOfTheSameRotationNegated) {
    // Nearly half a turn apart (exactly half a turn has two shortest ways).
    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 170, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 85, 0)));
    // A quarter of 170 degrees is 42.5. The 190 degree case below is the same as -170, so its
    // middle is -85.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 42.5f, 0)));
    // Past half a turn the short way goes the other way round.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 190, 0), 0.5f), Quaternion::Euler(0, -85, 0)));
    // q and -q are one rotation: every point between them is that rotation, never NaN.
    Quaternion q = Quaternion::Euler(20, 40, 60);
    Quaternion nq{-q.x, -q.y, -q.z, -q.w};
    // At 0.5 a plain average of q and -q is the zero quaternion, which cannot be normalized; the
    // ends and 0.3 check the rest of the path.
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        Quaternion s = Quaternion::Slerp(q, nq, t);
        EXPECT_FALSE(std::isnan(s.w));
        EXPECT_TRUE(SameRotation(s, q)) << t;
    }
}
