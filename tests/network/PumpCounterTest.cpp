// The pump's cheaper budget check: how the counter's rate is learnt from readings, and the
// span of ticks it vouches for, on readings made up by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "network/PumpCounter.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;  // ns

TEST(PumpCounterTest, RateIsLearntOnlyFromReadingsFarEnoughApart) {
    struct Case {
        const char* what;
        std::vector<PumpCounter::Sample> samples;
        double ticksPerMs;  // 0: not known
    };
    const Case cases[] = {
        {"one reading", {{1000, 5 * kMs}}, 0},
        {"too close", {{1000, 5 * kMs}, {1000 + 3'000'000 * 100, 105 * kMs}}, 0},
        {"far enough", {{1000, 5 * kMs}, {1000 + 3'000'000ull * 250, 255 * kMs}}, 3'000'000},
        {"close, then far from the first", {{0, 0}, {2'000'000ull * 50, 50 * kMs}, {2'000'000ull * 300, 300 * kMs}},
         2'000'000},
        {"counter stands still", {{5000, 0}, {5000, 300 * kMs}, {9000, 600 * kMs}}, 0},
        {"counter goes back", {{5000, 0}, {4000, 300 * kMs}, {5000 + 1'000'000ull * 600, 600 * kMs}}, 0},
        {"steady clock goes back", {{5000, 300 * kMs}, {6000, 0}, {5000 + 1'000'000ull * 600, 900 * kMs}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PumpCounter counter;
        for (const auto& s : c.samples) counter.Learn(s);
        EXPECT_EQ(counter.Known(), c.ticksPerMs > 0);
        EXPECT_DOUBLE_EQ(counter.TicksPerMs(), c.ticksPerMs);
    }
}

TEST(PumpCounterTest, LearntRateStaysPut) {
    PumpCounter counter;
    counter.Learn({0, 0});
    counter.Learn({1'000'000ull * 300, 300 * kMs});
    ASSERT_DOUBLE_EQ(counter.TicksPerMs(), 1'000'000);
    counter.Learn({5'000'000ull * 900, 900 * kMs});
    EXPECT_DOUBLE_EQ(counter.TicksPerMs(), 1'000'000);
}

// The span gives away 1% for the rate and 0.05 ms for the stopwatch's own reading, so the pump
// reads the stopwatch before the budget can have run out.
TEST(PumpCounterTest, ClearSpanStaysShortOfTheTimeLeft) {
    PumpCounter unknown;
    EXPECT_EQ(unknown.ClearSpan(9), 0u);

    PumpCounter counter;
    counter.Learn({0, 0});
    counter.Learn({1'000'000ull * 300, 300 * kMs});
    struct Case {
        long clearMs;
        std::uint64_t ticks;
    };
    for (const Case& c : {Case{9, 8'860'000}, Case{1, 940'000}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.clearMs);
        EXPECT_EQ(counter.ClearSpan(c.clearMs), c.ticks);
        if (c.clearMs > 0) {
            EXPECT_LT(counter.ClearSpan(c.clearMs), static_cast<std::uint64_t>(c.clearMs) * 1'000'000);
        }
    }
}

// Where the processor has a usable counter, readings of it go forward beside the steady clock.
TEST(PumpCounterTest, ReadingsOfTheProcessGoForward) {
    if (!PumpCounter::Available()) GTEST_SKIP() << "no invariant time-stamp counter here";
    PumpCounter::Sample first{}, second{};
    while (!PumpCounter::Read(first)) {}
    while (!PumpCounter::Read(second)) {}
    EXPECT_GT(second.ticks, first.ticks);
    EXPECT_GE(second.ns, first.ns);
}

} // namespace
