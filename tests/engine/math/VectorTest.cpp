/*
 * Pins down the math value types with small cases that can be worked on paper: vectors of two to
 * four components, float and 8-bit colours, 2D rectangles and axis-aligned boxes. Most cases fix a
 * convention as well as a formula, such as which edge counts as inside, which way a positive angle
 * turns, or what a zero vector gives. The tests share no state, so each can be read and run alone.
 */
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace engine;

TEST(Vector3, BasicOperations) {
    Vector3 a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
    // (1,0,0) x (0,1,0) = (0,0,1), which fixes forward as +z when x is right and y is up.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward()));
    EXPECT_TRUE(Near(Vector3::Cross(a, b), Vector3{2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4}));
    EXPECT_NEAR(Vector3::Distance(Vector3{0, 0, 0}, Vector3{3, 4, 0}), 5.0f, 1e-6f);
    EXPECT_NEAR((Vector3{0, 3, 4}).normalized().magnitude(), 1.0f, 1e-6f);
    EXPECT_EQ((Vector3{1e-6f, 0, 0}).normalized().x, 0.0f);  // too short to normalise
    EXPECT_TRUE(Near(Vector3::Scale(a, b), Vector3{4, -10, 18}));
    EXPECT_TRUE(Near(Vector3::Min(a, b), Vector3{1, -5, 3}));
    EXPECT_TRUE(Near(Vector3::Max(a, b), Vector3{4, 2, 6}));
    EXPECT_TRUE(Near(-a + a * 2 - a / 1, Vector3::zero()));
    // Works on a copy because += and *= change the vector in place: ((1+4)*2, (2-5)*2, (3+6)*2) =
    // (10, -6, 18).
    Vector3 c = a;
    c += b;
    c *= 2;
    EXPECT_TRUE(Near(c, Vector3{10, -6, 18}));
    EXPECT_EQ(c[2], 18.0f);
}

TEST(Vector3, ApproximateEquality) {
    // The == of Vector3 has a tolerance: a gap of about 1e-6 still counts as equal and one of 1e-3
    // does not. EXPECT_EQ on vectors inherits that slack.
    EXPECT_TRUE((Vector3{1, 2, 3} == Vector3{1, 2, 3.000001f}));
    EXPECT_FALSE((Vector3{1, 2, 3} == Vector3{1, 2, 3.001f}));
}

TEST(Vector3, AnglesProjectionsReflection) {
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-3f);
    // A zero vector has no direction, so the angle is defined as 0 and must not come out as NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    // The sign is taken about the third argument: Cross(forward, right) points along up and gives
    // +90, while left gives the opposite cross product and -90.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
    // The length of the target vector must cancel out: dot 8 over squared length 4 is 2, and 2 *
    // (0,2,0) = (0,4,0).
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), Vector3{0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, Vector3::zero()), Vector3::zero()));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::up()), Vector3{3, 0, 5}));
    // v - 2 * Dot(v, n) * n = (1,-1,0) + 2 * (0,1,0) = (1,1,0).
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3{1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 10, 0}, 2), Vector3{0, 2, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 1, 0}, 2), Vector3{0, 1, 0}));
}

TEST(Vector3, LerpMoveTowardsSlerpRotateTowards) {
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), Vector3{10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f), Vector3{15, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 10, 0}, 3), Vector3{0, 3, 0}));
    // Only 1 unit is left and the step is 3, so the result lands on the target and does not
    // overshoot.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 9, 0}, {0, 10, 0}, 3), Vector3{0, 10, 0}));
    // Direction and length are blended separately: halfway between the x and z axes, with length
    // (1 + 2) / 2 = 1.5.
    EXPECT_TRUE(Near(Vector3::Slerp({1, 0, 0}, {0, 0, 2}, 0.5f), Vector3{1, 0, 1}.normalized() * 1.5f));
    Vector3 r = Vector3::RotateTowards(Vector3::forward(), Vector3::right(), 45 * Mathf::Deg2Rad, 0);
    EXPECT_TRUE(Near(r, Vector3{1, 0, 1}.normalized()));
    // The third argument limits the turn in radians and the fourth the change in length. 10
    // radians is more than the quarter turn needed, so the direction arrives at right, while the
    // length goes from 1 towards 3 by at most 1 and ends at 2.
    EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 3, 10, 1), Vector3{2, 0, 0}));
}

TEST(Vector2, OperationsAndConversions) {
    Vector2 a{3, 4};
    EXPECT_EQ(a.magnitude(), 5.0f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f, 1e-4f);
    Vector3 widened = a;
    EXPECT_TRUE(Near(widened, Vector3{3, 4, 0}));
    Vector2 narrowed = Vector3{7, 8, 9};
    EXPECT_EQ(narrowed, (Vector2{7, 8}));
    // Vector times vector works per component, (3*2, 4*0.5); it is not a dot product.
    EXPECT_EQ(a * (Vector2{2, 0.5f}), (Vector2{6, 2}));
    EXPECT_EQ(Vector2::Perpendicular({1, 0}), (Vector2{0, 1}));
    Vector4 v4 = Vector4::From(Vector3{1, 2, 3}, 1);
    EXPECT_EQ(v4.w, 1.0f);
    EXPECT_TRUE(Near(Vector3(v4), Vector3{1, 2, 3}));
}

TEST(Color, ConversionsAndLerp) {
    Color32 c = Color{1.0f, 0.5f, 0.0f, 0.25f};
    EXPECT_EQ(c.r, 255);
    // Conversion to bytes rounds to nearest: 0.5 * 255 = 127.5 gives 128, and 0.25 * 255 = 63.75
    // gives 64.
    EXPECT_EQ(c.g, 128);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 64);
    Color32 clamped = Color{2.0f, -1.0f, 0.0f};
    EXPECT_EQ(clamped.r, 255);
    EXPECT_EQ(clamped.g, 0);
    EXPECT_EQ(clamped.a, 255);  // three-value Color is opaque
    Color back = Color32{51, 102, 153, 255};
    EXPECT_NEAR(back.r, 0.2f, 1e-6f);
    EXPECT_NEAR(back.b, 0.6f, 1e-6f);
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(Color::Lerp(Color::clear(), Color::red(), 3.0f), Color::red());
    // Scaling a colour scales its alpha too.
    EXPECT_EQ(Color::red() * 0.5f, (Color{0.5f, 0, 0, 0.5f}));
    float h, s, v;
    Color::RGBToHSV({0, 1, 1}, h, s, v);
    EXPECT_NEAR(h, 0.5f, 1e-5f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), Color::cyan());
}

TEST(Rect, EdgesContainsOverlaps) {
    Rect r{10, 20, 30, 40};
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_EQ(r.center(), (Vector2{25, 40}));
    EXPECT_TRUE(r.Contains({10, 20}));   // min edge inclusive
    EXPECT_FALSE(r.Contains({40, 30}));  // max edge exclusive
    EXPECT_TRUE(r.Overlaps({39, 59, 5, 5}));
    EXPECT_FALSE(r.Overlaps({40, 20, 5, 5}));  // touching only
    // The arguments are two corners, not a corner and a size: width 4 - 1 = 3, height 6 - 2 = 4.
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), (Rect{1, 2, 3, 4}));
    // With negative sizes the rectangle covers 5 to 10 on both axes. A plain Contains finds
    // nothing in it; passing true accepts the inverted form.
    Rect inv{10, 10, -5, -5};
    EXPECT_FALSE(inv.Contains({7, 7}));
    EXPECT_TRUE(inv.Contains({7, 7}, true));
    Rect m = r;
    // Moving the left edge keeps the right one at 40, so the width grows from 30 to 40. SetCenter
    // then keeps that width, which puts xMin at 0 - 20.
    m.SetXMin(0);
    EXPECT_EQ(m.xMax(), 40.0f);
    EXPECT_EQ(m.width, 40.0f);
    m.SetCenter({0, 0});
    EXPECT_EQ(m.xMin(), -20.0f);
}

TEST(Bounds, ContainsEncapsulateIntersectsDistance) {
    // The constructor takes the centre and the full size; extents hold half of it.
    Bounds b({0, 0, 0}, {2, 4, 6});
    EXPECT_TRUE(Near(b.extents, Vector3{1, 2, 3}));
    EXPECT_TRUE(Near(b.min(), Vector3{-1, -2, -3}));
    // The max corner counts as inside here, unlike the max edge of Rect.
    EXPECT_TRUE(b.Contains({1, 2, 3}));
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    // The x span grows from -1..1 to -1..5, so the centre moves to 2.
    b.Encapsulate(Vector3{5, 0, 0});
    EXPECT_TRUE(Near(b.max(), Vector3{5, 2, 3}));
    EXPECT_TRUE(Near(b.center, Vector3{2, 0, 0}));
    Bounds other({10, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(b.Intersects(other));
    b.Encapsulate(other);
    EXPECT_TRUE(b.Intersects(other));
    EXPECT_TRUE(Near(b.max(), Vector3{11, 2, 3}));
    Bounds unit({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Near(unit.ClosestPoint({5, 0.5f, -7}), Vector3{1, 0.5f, -1}));
    // The nearest face is at x = 1, so the distance is 3 and its square 9.
    EXPECT_NEAR(unit.SqrDistance({4, 0, 0}), 9.0f, 1e-5f);
    EXPECT_EQ(unit.SqrDistance({0.5f, 0.5f, 0.5f}), 0.0f);
    // The amount is added to the full size, 2 + 2 = 4, and not to each side.
    unit.Expand(2);
    EXPECT_TRUE(Near(unit.size(), Vector3{4, 4, 4}));
}

TEST(Vector3, OrthoNormalizeAndSmallHelpers) {
    Vector3 n{0, 3, 0}, t{1, 1, 0};
    // Both arguments are changed in place: n is normalised first, then t loses its part along n,
    // (1,1,0) to (1,0,0), and is normalised.
    Vector3::OrthoNormalize(n, t);
    EXPECT_TRUE(Near(n, Vector3::up()));
    EXPECT_TRUE(Near(t, Vector3::right()));
    Vector3 n2{0, 0, 1}, t2{0, 0, 5};  // parallel: any perpendicular unit tangent will do
    Vector3::OrthoNormalize(n2, t2);
    EXPECT_NEAR(t2.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(n2, t2), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector4::Distance(Vector4{1, 2, 3, 4}, Vector4{1, 2, 3, 6}), 2.0f, 1e-6f);
    // The comparison is with a Vector3, so w needs its own check below; it moves 4 of the 10
    // units.
    EXPECT_TRUE(Near(Vector4::MoveTowards(Vector4{}, Vector4{0, 0, 0, 10}, 4), Vector3::zero()));
    EXPECT_EQ(Vector4::MoveTowards(Vector4{}, Vector4{0, 0, 0, 10}, 4).w, 4.0f);
}

TEST(Color, HsvRoundTripAndColor32Lerp) {
    // The list covers pure and mixed hues, and also gray and black, which have no hue of their own
    // and must still come back unchanged.
    const Color colors[] = {Color::red(), Color::green(), Color::blue(), Color::yellow(), Color::magenta(),
                            {0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.1f, 0.5f, 1}, Color::gray(), Color::black()};
    for (Color c : colors) {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        EXPECT_EQ(Color::HSVToRGB(h, s, v), c) << c.r << "," << c.g << "," << c.b;
    }
    Color32 mid = Color32::Lerp({0, 0, 0, 0}, {200, 100, 50, 255}, 0.5f);
    EXPECT_EQ(mid.r, 100);
    EXPECT_EQ(mid.g, 50);
    EXPECT_EQ(mid.b, 25);
    // 127.5 is cut down to 127 here, whereas converting a float Color rounds the same value up to
    // 128.
    EXPECT_EQ(mid.a, 127);
    EXPECT_EQ(Color32::Lerp({10, 10, 10, 10}, {20, 20, 20, 20}, 5.0f), (Color32{20, 20, 20, 20}));  // clamped
}
