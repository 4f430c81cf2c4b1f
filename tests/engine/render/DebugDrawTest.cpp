// The per-frame debug shapes: what each shape adds, bad input, and the buffer emptying itself
// when the next frame starts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/render/DebugDraw.h"
#include "engine/time/FrameDriver.h"

using namespace engine;

namespace {

// Checks the shared DebugDraw buffer from the outside: shapes go in as calls, and what comes back
// from Segments() is plain line segments to count and measure. Shapes pile up in call order until
// Clear or FrameDriver::RunFrame empties the buffer, so each test's counts depend on what it drew
// before.
TEST(DebugDraw, ShapesAreSegmentsOfThisFrameOnly) {
    ScopedEngine engine;
    DebugDraw::Line({0, 0, 0}, {1, 2, 3}, Color::red());
    // An assert, because the next lines index element 0 and must not run on an empty buffer.
    ASSERT_EQ(DebugDraw::Segments().size(), 1u);
    EXPECT_EQ(DebugDraw::Segments()[0].to, (Vector3{1, 2, 3}));
    EXPECT_EQ(DebugDraw::Segments()[0].color, Color::red());
    FrameDriver::RunFrame();
    EXPECT_TRUE(DebugDraw::Segments().empty()) << "the next frame starts empty";
    DebugDraw::Line({0, 0, 0}, {1, 0, 0});
    DebugDraw::Line({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(DebugDraw::Segments().size(), 2u);
    DebugDraw::Clear();
    EXPECT_TRUE(DebugDraw::Segments().empty());
}

TEST(DebugDraw, AWireBoxIsItsTwelveEdges) {
    ScopedEngine engine;
    DebugDraw::WireBox({10, 0, 0}, {2, 4, 6}, Color::green(), Quaternion::Euler(0, 90, 0));
    const auto& s = DebugDraw::Segments();
    ASSERT_EQ(s.size(), 12u);
    float total = 0.0f;
    for (const DebugSegment& e : s) {
        total += (e.to - e.from).magnitude();
        // Turned a quarter about y: the box spans 6 along x and 2 along z.
        for (const Vector3& p : {e.from, e.to}) {
            // Corners lie half a side from the centre, and fabs folds both sides into one check: 6
            // / 2 = 3, 4 / 2 = 2, 2 / 2 = 1.
            EXPECT_NEAR(std::fabs(p.x - 10.0f), 3.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(p.y), 2.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(p.z), 1.0f, 1e-4f);
        }
    }
    // Four edges run along each axis, 48 units in all. A diagonal joining two corners would pass
    // the checks above but change this sum.
    EXPECT_NEAR(total, 4.0f * (2 + 4 + 6), 1e-3f);
}

TEST(DebugDraw, ACircleLiesInItsPlaneAtItsRadius) {
    ScopedEngine engine;
    DebugDraw::Circle({1, 2, 3}, 5.0f, Color::blue(), Vector3::up(), 16);
    DebugDraw::Circle({0, 0, 0}, 2.0f, Color::blue(), {1, 0, 0}, 3);
    const auto& s = DebugDraw::Segments();
    // The first circle holds segments 0 to 15, the second 16 to 18.
    ASSERT_EQ(s.size(), 16u + 3u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR((s[i].from - Vector3{1, 2, 3}).magnitude(), 5.0f, 1e-4f);
        EXPECT_NEAR(s[i].from.y, 2.0f, 1e-5f) << "on the ground plane";
        // A chord spanning 2 * PI / 16 is 2 * r * sin(PI / 16) long, about 1.95 here.
        EXPECT_NEAR((s[i].to - s[i].from).magnitude(), 2.0f * 5.0f * std::sin(Mathf::PI / 16.0f), 1e-4f);
    }
    EXPECT_NEAR((s[15].to - s[0].from).magnitude(), 0.0f, 1e-4f) << "closed";
    for (int i = 16; i < 19; ++i) EXPECT_NEAR(s[i].from.x, 0.0f, 1e-5f) << "facing x";
}

TEST(DebugDraw, BadShapesDrawNothingOrAreClamped) {
    ScopedEngine engine;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    DebugDraw::Line({nan, 0, 0}, {1, 1, 1});
    DebugDraw::Line({0, 0, 0}, {0, inf, 0});
    DebugDraw::Circle({0, 0, 0}, 0.0f);
    DebugDraw::Circle({0, 0, 0}, -1.0f);
    DebugDraw::Circle({0, 0, 0}, nan);
    DebugDraw::WireBox({nan, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(DebugDraw::Segments().empty());
    DebugDraw::Circle({0, 0, 0}, 1.0f, Color::white(), Vector3::zero(), 1);
    EXPECT_EQ(DebugDraw::Segments().size(), 3u) << "at least a triangle; a zero normal means the ground";
    // Without this the three segments above would be counted below, giving 259.
    DebugDraw::Clear();
    DebugDraw::Circle({0, 0, 0}, 1.0f, Color::white(), Vector3::up(), 100000);
    EXPECT_EQ(DebugDraw::Segments().size(), 256u);
}

} // namespace
