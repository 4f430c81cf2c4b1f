// The crowd simulator's behaviour beyond the recorded trajectories: degenerate input stays
// finite, segments block from both sides, every agent decides before any moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "actors/rvo/RVOSimulator.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"

// The fuzz target itself, so the fixed-seed run checks exactly what the fuzzer checks.
#include "../../fuzz/orca_steps.cpp"

namespace {

using engine::Vector2;

// Keeps the text of Error records only, so a test can count refusals without being disturbed by
// lower levels.
struct Lines : engine::LogSink {
    std::vector<std::string> errors;
    void Write(const engine::LogRecord& r) override {
        if (r.level == engine::LogLevel::Error) errors.push_back(r.text);
    }
};

// Members are built in declaration order: the world must exist before GetInstance is asked for its
// simulator, so keep `world` above `sim`. The sink is attached in SetUp and detached in TearDown,
// while `log` is still alive.
class Orca : public ::testing::Test {
protected:
    void SetUp() override { engine::Debug::AddSink(log); }
    void TearDown() override { engine::Debug::RemoveSink(log); }
    engine::ScopedWorld world;
    RVOSimulator& sim = *RVOSimulator::GetInstance();
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

TEST_F(Orca, InstanceBelongsToTheWorld) {
    sim.AddAgent({1, 2});
    {
        // The inner world gets a simulator of its own, hence 0 agents. Once it goes out of scope
        // the outer simulator is current again, with its one agent untouched.
        engine::ScopedWorld other;
        EXPECT_EQ(RVOSimulator::GetInstance()->GetNumAgents(), 0);
    }
    EXPECT_EQ(RVOSimulator::GetInstance(), &sim);
    EXPECT_EQ(sim.GetNumAgents(), 1);
}

TEST_F(Orca, TimeStepOfZeroOrLessChangesNothing) {
    for (float step : {0.0f, -0.25f}) {
        // Each step value starts from an empty simulator, and the defaults are set again before
        // agents are added. The neighbour at x = 3 and the preferred velocity give a real step
        // something to do, so exact zeros show that the whole step was skipped.
        sim.Clear();
        sim.SetAgentDefaults(15, 10, 10, 10, 1, 2, {});
        const int a = sim.AddAgent({0, 0});
        sim.AddAgent({3, 0});
        sim.SetAgentPrefVelocity(a, {1, 0});
        sim.SetTimeStep(step);
        sim.DoStep();
        EXPECT_EQ(sim.GetAgentPosition(a).x, 0.0f) << step;
        EXPECT_EQ(sim.GetAgentVelocity(a).x, 0.0f) << step;
        EXPECT_EQ(sim.GetGlobalTime(), 0.0f) << step;
    }
}

// With equal positions there is no direction to push along, and normalising a zero vector would
// give NaN. The expected tie-break goes by id: the lowest moves to +x, the highest to -x. The
// middle agent is only required to stay finite.
TEST_F(Orca, CoincidentAgentsSplitAlongXByIdWithoutNaN) {
    sim.SetTimeStep(0.25f);
    sim.SetAgentDefaults(15, 10, 10, 10, 1, 2, {});
    const int a = sim.AddAgent({5, 5});
    const int b = sim.AddAgent({5, 5});
    const int c = sim.AddAgent({5, 5});  // a third on the same spot: still finite
    sim.DoStep();
    for (int id : {a, b, c}) ASSERT_TRUE(Finite(sim.GetAgentPosition(id))) << id;
    EXPECT_GT(sim.GetAgentPosition(a).x, 5.0f);
    EXPECT_LT(sim.GetAgentPosition(c).x, 5.0f);
    EXPECT_EQ(sim.GetAgentPosition(a).y, 5.0f);  // the parting axis is x only
    EXPECT_EQ(sim.GetAgentPosition(c).y, 5.0f);
    for (int i = 0; i < 8; ++i) sim.DoStep();
    for (int id : {a, b, c}) ASSERT_TRUE(Finite(sim.GetAgentPosition(id))) << id;
    const Vector2 pa = sim.GetAgentPosition(a), pc = sim.GetAgentPosition(c);
    // Two discs of radius 1 touch at distance 2, so after nine steps in all the outer pair no
    // longer overlaps; 1e-3 allows for float rounding.
    EXPECT_GE(std::hypot(pa.x - pc.x, pa.y - pc.y), 2.0f - 1e-3f);
}

TEST_F(Orca, ObstacleInputIsCleanedOrRefused) {
    struct Case {
        std::vector<Vector2> vertices;
        int expectVertices;  // 0: refused with an error line
    } cases[] = {
        {{{0, 0}, {1e-7f, 0}, {1, 0}, {1, 1}}, 3},  // a tiny edge is dropped
        {{{0, 0}, {1, 0}, {1, 1}, {5e-7f, 0}}, 3},  // ... also the closing one
        {{{2, 2}, {2, 2}, {2, 2}}, 0},              // all on one point
        {{{2, 2}}, 0},
        {{}, 0},
        {{{0, 0}, {0, 4}}, 2},  // a segment
    };
    for (const Case& c : cases) {
        // Clearing before each case makes an accepted obstacle's id 0 again and leaves at most
        // this case's error in the log.
        sim.Clear();
        log->errors.clear();
        const int id = sim.AddObstacle(c.vertices);
        EXPECT_EQ(sim.GetNumObstacleVertices(), c.expectVertices) << c.vertices.size();
        // A refusal has three signs, checked together: no vertices stored, id -1 and exactly one
        // error line.
        EXPECT_EQ(id, c.expectVertices ? 0 : -1);
        EXPECT_EQ(log->errors.size(), c.expectVertices ? 0u : 1u);
    }
}

TEST_F(Orca, BadAgentIdLogsAndAnswersZero) {
    sim.AddAgent({3, 4});
    // Agent 0 is the only one, so these ids probe below the range, the first one past the end, and
    // far beyond it.
    for (int id : {-1, 1, 99}) {
        log->errors.clear();
        EXPECT_EQ(sim.GetAgentPosition(id).x, 0.0f);
        sim.SetAgentPosition(id, {7, 7});
        sim.SetAgentPrefVelocity(id, {1, 1});
        // One error from each of the three calls above. The first comes from the getter, and its
        // text must name the id.
        EXPECT_EQ(log->errors.size(), 3u) << id;
        EXPECT_NE(log->errors[0].find("no agent " + std::to_string(id)), std::string::npos) << log->errors[0];
    }
    // Neither the bad-id writes nor the NaN position may reach agent 0, and a refused AddAgent
    // returns -1 without using up an id.
    EXPECT_EQ(sim.GetAgentPosition(0).x, 3.0f);
    sim.SetAgentPosition(0, {NAN, 0});
    EXPECT_EQ(sim.GetAgentPosition(0).x, 3.0f);
    EXPECT_EQ(sim.AddAgent({INFINITY, 0}), -1);
    EXPECT_EQ(sim.GetNumAgents(), 1);
}

// Projects p onto the line through a and b, then clamps t to [0, 1] so that points beyond an end
// measure to that end. For p (-3, 0), a (0, -5), b (0, 5): t = 50 / 100 = 0.5, the nearest point
// is (0, 0) and the distance 3. If a equals b, 0/0 is NaN, fmin picks 1 and the result is the
// distance to a.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A two-vertex segment blocks from either side, a square from outside: the agent's disc never
// overlaps an edge on its way to a goal behind it.
TEST_F(Orca, AgentsDoNotPassObstacles) {
    struct Case {
        std::vector<Vector2> obstacle;
        Vector2 start;
        Vector2 goal;
    } cases[] = {
        {{{0, -5}, {0, 5}}, {-3, 0}, {3, 0}},
        {{{0, -5}, {0, 5}}, {3, 0.5f}, {-3, 0}},
        {{{0, -5}, {4, -5}, {4, 5}, {0, 5}}, {-3, 0}, {8, 0}},
    };
    const float radius = 0.5f;
    for (const Case& c : cases) {
        sim.Clear();
        sim.SetTimeStep(0.1f);
        sim.SetAgentDefaults(10, 10, 2, 2, radius, 2, {});
        sim.AddObstacle(c.obstacle);
        sim.ProcessObstacles();
        const int a = sim.AddAgent(c.start);
        // 200 steps of 0.1 at a preferred speed of 1 would cover 20 units, well beyond any of
        // these goals, so only the obstacle can hold the agent back.
        for (int i = 0; i < 200; ++i) {
            const Vector2 p = sim.GetAgentPosition(a);
            Vector2 to{c.goal.x - p.x, c.goal.y - p.y};
            const float len = std::hypot(to.x, to.y);
            // Full speed until 1 unit from the goal; inside that the vector is used as it is, so
            // the agent slows down.
            if (len > 1) to = {to.x / len, to.y / len};
            sim.SetAgentPrefVelocity(a, to);
            sim.DoStep();
            const Vector2 q = sim.GetAgentPosition(a);
            ASSERT_TRUE(Finite(q));
            for (std::size_t e = 0; e < c.obstacle.size(); ++e) {
                const Vector2 from = c.obstacle[e];
                // The modulo closes the polygon. For a two-vertex segment it checks the same edge
                // twice, once in each direction.
                const Vector2 to2 = c.obstacle[(e + 1) % c.obstacle.size()];
                ASSERT_GT(DistanceToSegment(q, from, to2), radius - 1e-3f) << "step " << i << " at " << q.x << "," << q.y;
            }
        }
        // Avoidance is local: the agent walks up to the obstacle and stops at its radius.
        const Vector2 end = sim.GetAgentPosition(a);
        // The checks inside the loop would also pass for an agent that never moved. This one
        // demands that it ended within 0.05 of touching an edge.
        float nearest = 1e9f;
        for (std::size_t e = 0; e < c.obstacle.size(); ++e)
            nearest = std::fmin(nearest, DistanceToSegment(end, c.obstacle[e], c.obstacle[(e + 1) % c.obstacle.size()]));
        EXPECT_LT(nearest, radius + 0.05f) << c.goal.x;
    }
}

// Two agents head-on: mirrored set-ups give mirrored results, whichever was added first.
TEST_F(Orca, EveryAgentDecidesBeforeAnyMoves) {
    sim.SetTimeStep(0.25f);
    sim.SetAgentDefaults(15, 10, 5, 5, 1, 2, {});
    // The set-up is symmetric through the origin. If b reacted to a position a had already moved
    // to, the two would stop being exact negatives of each other. The small y offset keeps them
    // off a dead-centre collision course.
    const int a = sim.AddAgent({-5, 0.25f});
    const int b = sim.AddAgent({5, -0.25f});
    for (int i = 0; i < 30; ++i) {
        sim.SetAgentPrefVelocity(a, {1, 0});
        sim.SetAgentPrefVelocity(b, {-1, 0});
        sim.DoStep();
        const Vector2 pa = sim.GetAgentPosition(a);
        const Vector2 pb = sim.GetAgentPosition(b);
        ASSERT_FLOAT_EQ(pa.x, -pb.x) << i;
        ASSERT_FLOAT_EQ(pa.y, -pb.y) << i;
        ASSERT_GE(std::hypot(pa.x - pb.x, pa.y - pb.y), 2.0f - 1e-3f) << i;
    }
    // 30 steps of 0.25 at speed 1 would take a from -5 to about 2.5 and b to -2.5, so a lead of 2
    // is within reach only if neither got stuck.
    EXPECT_GT(sim.GetAgentPosition(a).x, sim.GetAgentPosition(b).x + 2.0f);  // they got past each other
}

TEST_F(Orca, NeighboursAreTheNearestWithinRangeNearestFirst) {
    sim.SetAgentDefaults(10, 3, 5, 5, 0.1f, 2, {});
    // The index is the agent id. From agent 0 the distances to ids 1 to 6 are 4, 1, 2, 9.5, 11 and
    // 3, so the limit of three keeps 2, 3, 6. From agent 4 at 9.5 the closest are 5 (1.5), 1 (5.5)
    // and 6 (6.5).
    const float xs[] = {0, 4, -1, 2, 9.5f, 11, 3};
    for (float x : xs) sim.AddAgent({x, 0});
    sim.SetTimeStep(0.1f);
    sim.DoStep();
    EXPECT_EQ(sim.GetAgentNeighbors(0), (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(sim.GetAgentNeighbors(4), (std::vector<int>{5, 1, 6}));
    // Agent 7 is added under a limit of 0 neighbours, so its list is empty although others stand
    // well within range.
    sim.SetAgentDefaults(10, 0, 5, 5, 0.1f, 2, {});
    sim.AddAgent({0.5f, 0});
    sim.DoStep();
    EXPECT_TRUE(sim.GetAgentNeighbors(7).empty());
}

// The fuzz target's own check (every state finite) over a fixed set of random call sequences.
TEST(OrcaFuzz, FixedSeedRunStaysFinite) {
    // The standard fixes mt19937's output, so a seed gives the same sequences on every platform.
    // Size and bytes come from one stream; an extra draw changes all later runs.
    std::mt19937 rng(20261225u);
    const engine::LogLevel level = engine::Debug::MinLevel();
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    for (int run = 0; run < 300; ++run) {
        // Lengths run from 0 to 599, so empty input is possible too.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rng() % 600));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    // The level is global state; without restoring it, later tests in the same process would log
    // nothing.
    engine::Debug::SetMinLevel(level);
}

} // namespace
