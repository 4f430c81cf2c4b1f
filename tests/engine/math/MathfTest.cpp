/*
 * Pins down the scalar math helpers with tables of worked values and the smoothing functions by
 * running them over many steps. The smoothing functions keep no state of their own: the caller
 * passes the velocity by reference and hands it back on the next step, together with the last
 * result.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include "engine/math/Vector3.h"

using engine::Mathf;

// The result is the signed short way round, with half a turn kept as +180. From 0 to 270 the
// difference exceeds 180, so it becomes -90; from 350 to 10 it is -340 + 360 = 20.
TEST(Mathf, DeltaAngleTable) {
    struct Case { float current, target, expected; };
    const Case cases[] = {{0, 90, 90}, {0, 270, -90}, {350, 10, 20}, {10, 350, -20},
                          {0, 180, 180}, {720, 0, 0}, {-30, 30, 60}, {1080, 1170, 90}};
    for (const Case& c : cases) EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f) << c.current << "->" << c.target;
}

// Wraps into 0 up to but not including length, also for negative input: -370 with length 360 gives
// -370 + 720 = 350.
TEST(Mathf, RepeatTable) {
    struct Case { float t, length, expected; };
    const Case cases[] = {{0, 3, 0}, {2.5f, 3, 2.5f}, {3, 3, 0}, {7, 3, 1}, {-1, 3, 2}, {-3, 3, 0}, {370, 360, 10},
                          {-0.25f, 1, 0.75f}, {-370, 360, 350}, {-7, 3, 2}};
    for (const Case& c : cases) EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-4f) << c.t;
}

// A triangle wave with period 2 * length. For length 2, 5.5 wraps to 1.5 on the rising half, while
// 3 is on the falling half and gives 4 - 3 = 1.
TEST(Mathf, PingPongTable) {
    struct Case { float t, length, expected; };
    const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {5.5f, 2, 1.5f}, {-1, 2, 1},
                          {-3, 2, 1}, {-4, 2, 0}, {-0.5f, 2, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.expected, 1e-4f) << c.t;
}

TEST(Mathf, LerpsAndMoves) {
    EXPECT_EQ(Mathf::Lerp(0, 10, 0.25f), 2.5f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // An empty range gives 0 instead of a division by zero.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
    // Half of the 20 degree short way is added to 350, and the result is not wrapped back to 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(10, 0, 4), 6.0f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // The 20 degrees left are less than the step, so the target itself comes back: 10, not 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f, 1e-4f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(-2.0f), 0.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.5f), -1.0f);
}

TEST(Mathf, RoundingHalvesToEven) {
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
    EXPECT_EQ(Mathf::RoundToInt(2.6f), 3);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
    EXPECT_EQ(Mathf::NextPowerOfTwo(33), 64);
    // 40 is 8 away from 32 but 24 away from 64.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(40), 32);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    // Zero needs its own check, because the usual x & (x - 1) test would accept it.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    for (float target : {10.0f, -3.0f}) {
        float x = 0, v = 0;
        float prevDistance = std::abs(target);
        for (int i = 0; i < 300; ++i) {
            x = Mathf::SmoothDamp(x, target, v, 0.3f, 1.0f / 60.0f);
            float d = std::abs(target - x);
            EXPECT_LE(d, prevDistance + 1e-6f);           // monotone approach
            if (target > 0) EXPECT_LE(x, target); else EXPECT_GE(x, target);  // never passes it
            prevDistance = d;
        }
        EXPECT_NEAR(x, target, 1e-3f);
        EXPECT_NEAR(v, 0.0f, 1e-2f);
    }
    // Large steps must not overshoot either.
    float x = 0, v = 0;
    // Each step is ten times the smoothing time, and the value must still land exactly on the
    // target.
    for (int i = 0; i < 20; ++i) {
        x = Mathf::SmoothDamp(x, 1.0f, v, 0.05f, 0.5f);
        EXPECT_LE(x, 1.0f);
    }
    EXPECT_EQ(x, 1.0f);
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndPause) {
    float x = 0, v = 0;
    const float dt = 0.02f;
    for (int i = 0; i < 10; ++i) {
        float before = x;
        x = Mathf::SmoothDamp(x, 100.0f, v, 0.1f, 5.0f, dt);
        // At speed 5 a step of 0.02 may move at most 0.1; the 1% is room for rounding.
        EXPECT_LE((x - before) / dt, 5.0f * 1.01f);
    }
    // A zero time step (paused game) leaves value and velocity untouched, never NaN.
    float vel = 2.0f;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, vel, 0.2f, 0.0f), 3.0f);
    EXPECT_EQ(vel, 2.0f);
    float angVel = 0;
    float a = 350;
    for (int i = 0; i < 200; ++i) a = Mathf::SmoothDampAngle(a, 10, angVel, 0.2f, 0.02f);
    // The angle is left unwrapped and ends near 370, so it is compared through DeltaAngle.
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10), 0.0f, 1e-2f);
    EXPECT_GT(a, 350.0f);  // went the short way, up through 360
    // Across 180 the short way is through 180, not back through 0.
    angVel = 0;
    a = 170;
    float lowest = a;
    for (int i = 0; i < 200; ++i) {
        a = Mathf::SmoothDampAngle(a, -170, angVel, 0.2f, 0.02f);
        lowest = Mathf::Min(lowest, a);
    }
    EXPECT_NEAR(Mathf::DeltaAngle(a, -170), 0.0f, 1e-2f);
    // -170 is reached as 190, which is the same direction 20 degrees above the start.
    EXPECT_NEAR(a, 190.0f, 1e-2f);
    EXPECT_GE(lowest, 170.0f);
}

TEST(Mathf, VectorSmoothDampReachesTarget) {
    engine::Vector3 p{0, 0, 0}, vel{};
    engine::Vector3 target{3, -4, 12};
    for (int i = 0; i < 400; ++i) p = engine::Vector3::SmoothDamp(p, target, vel, 0.25f, 0.02f);
    EXPECT_LT(engine::Vector3::Distance(p, target), 1e-3f);
}
