/*
 * Fixes the contract of the easing functions: the integer behind a curve, its exact ends and
 * chosen values in between. The end checks walk the whole index range, while the midpoint table
 * compares against values worked out by hand.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using engine::Ease;

// Scripts pass these numbers, so an enumerator inserted in the middle would shift the later ones
// and select other curves. Indices just outside the range, -1 and 32, must give an empty optional.
TEST(Ease, IndicesScriptsPass) {
    EXPECT_EQ(static_cast<int>(Ease::Unset), 0);
    EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
    EXPECT_EQ(static_cast<int>(Ease::InSine), 2);
    EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
    EXPECT_EQ(static_cast<int>(Ease::InOutExpo), 19);
    EXPECT_EQ(static_cast<int>(Ease::OutBack), 27);
    EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
    EXPECT_EQ(engine::EaseFromIndex(27), Ease::OutBack);
    EXPECT_FALSE(engine::EaseFromIndex(32).has_value());
    EXPECT_FALSE(engine::EaseFromIndex(-1).has_value());
    EXPECT_EQ(engine::EaseName(Ease::InOutCirc), "InOutCirc");
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on the values being contiguous from Unset (0) to InOutBounce (31); a curve added
    // after InOutBounce would not be visited until this bound moves.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        // Compared exactly, so a curve whose formula only comes close to 0 or 1 at its ends fails
        // here.
        EXPECT_EQ(engine::Evaluate(e, 0.0f), 0.0f) << engine::EaseName(e);
        EXPECT_EQ(engine::Evaluate(e, 1.0f), 1.0f) << engine::EaseName(e);
        // Continuous near the ends.
        EXPECT_NEAR(engine::Evaluate(e, 0.001f), 0.0f, 0.05f) << engine::EaseName(e);
        EXPECT_NEAR(engine::Evaluate(e, 0.999f), 1.0f, 0.05f) << engine::EaseName(e);
    }
}

TEST(Ease, Midpoints) {
    // Rows that leave out overshoot get the default. OutBack at 0.5 works out as 0.875 + 0.125 *
    // overshoot, hence 1.0876975 by default and 0.875 with 0. Unset shares OutQuad's value, 1 -
    // 0.5 * 0.5 = 0.75.
    struct Case { Ease ease; float t; float expected; float overshoot = engine::kDefaultOvershoot; };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.5f, 0.5f},      {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},  {Ease::InSine, 0.5f, 0.29289322f},   {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InExpo, 0.5f, 0.03125f},      {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},  {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::OutElastic, 0.5f, 1.015625f, 1.0f},
        {Ease::InElastic, 0.5f, -0.015625f, 1.0f},  {Ease::OutBack, 0.5f, 0.875f, 0.0f},  // no overshoot: OutCubic
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::Evaluate(c.ease, c.t, c.overshoot), c.expected, 1e-5f) << engine::EaseName(c.ease) << " at " << c.t;
    // InOut curves are symmetric about the middle.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce})
        EXPECT_NEAR(engine::Evaluate(e, 0.2f) + engine::Evaluate(e, 0.8f), 1.0f, 1e-4f) << engine::EaseName(e);
}
