/*
 * Checks the seeded random generator through separate instances and through the static calls on
 * Random: equal seeds give equal sequences, a saved state can be replayed, and int, float and
 * shape draws stay within their limits. Each instance is built from a fixed seed, so a failing
 * draw comes up again on the next run. The range tests check every draw as it comes, then look at
 * the extremes or the set of values seen to show that the draws also spread out.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using engine::Random;
using engine::RandomGenerator;

TEST(Random, SameSeedSameSequence) {
    RandomGenerator a(1234), b(1234), c(4321);
    std::vector<float> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.value());
        sb.push_back(b.value());
        sc.push_back(c.value());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);

    // The static calls share one state and every draw moves it on, so the second run seeds again
    // and draws in the same order, int first and then float.
    Random::InitState(99);
    int first = Random::Range(0, 1000);
    float second = Random::value();
    Random::InitState(99);
    EXPECT_EQ(Random::Range(0, 1000), first);
    EXPECT_EQ(Random::value(), second);
}

TEST(Random, StateCanBeSavedAndRestored) {
    RandomGenerator g(7);
    g.value();
    auto saved = g.state();
    float next = g.value();
    // Moves the generator past the saved point, so the check below passes only if SetState takes
    // it back.
    g.value();
    g.SetState(saved);
    EXPECT_EQ(g.value(), next);
}

TEST(Random, IntRangeExcludesMax) {
    RandomGenerator g(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = g.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    // Equal ends leave no value under the exclusive rule; the shared end comes back.
    EXPECT_EQ(g.Range(4, 4), 4);
    for (int i = 0; i < 200; ++i) {
        int v = g.Range(0, 1);
        ASSERT_EQ(v, 0);
        int r = g.Range(5, 2);  // reversed: (2, 5]
        ASSERT_GT(r, 2);
        ASSERT_LE(r, 5);
    }
    // Extremes do not overflow.
    for (int i = 0; i < 100; ++i) {
        int v = g.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }
}

TEST(Random, FloatRangeInclusiveAndShapes) {
    RandomGenerator g(11);
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        float v = g.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        float u = g.value();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        ASSERT_LE(g.insideUnitCircle().sqrMagnitude(), 1.0f + 1e-5f);
        ASSERT_LE(g.insideUnitSphere().sqrMagnitude(), 1.0f + 1e-5f);
        ASSERT_NEAR(g.onUnitSphere().magnitude(), 1.0f, 1e-4f);
    }
    // A uniform draw misses the lowest hundredth 5000 times running with a chance of about 1e-22,
    // so a failure here means a skewed generator.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(g.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, FloatRangeWithMinAboveMaxStaysBetweenThem) {
    RandomGenerator g(5);
    float lo = 10, hi = -10;
    for (int i = 0; i < 5000; ++i) {
        float v = g.Range(3.0f, -2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Spread over the whole span, not stuck at one end.
    EXPECT_LT(lo, -1.9f);
    EXPECT_GT(hi, 2.9f);
}
