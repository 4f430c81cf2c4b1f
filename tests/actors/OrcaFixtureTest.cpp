// The crowd simulator against trajectories recorded from an independent implementation of the
// same algorithm: every listed position within 0.01.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "OrcaScenarios.h"
#include "engine/core/World.h"

namespace {

using Positions = std::map<int, std::map<int, std::pair<float, float>>>;  // step → agent → (x, y)

// Reads rows of step, agent, x and y after one header line, with c swallowing the commas:
// "10,3,1.5,-2" becomes out[10][3] = (1.5, -2). A row that does not parse is skipped and a missing
// file gives an empty map, so the caller has to check the count.
Positions ReadFixture(const std::string& name) {
    Positions out;
    std::ifstream in(std::string(PENNACREST_SOURCE_DIR) + "/tests/fixtures/orca/" + name);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        int step = 0, agent = 0;
        float x = 0, y = 0;
        char c = 0;
        if (row >> step >> c >> agent >> c >> x >> c >> y) out[step][agent] = {x, y};
    }
    return out;
}

struct Scenario {
    const char* file;
    bool blocks;
    int agents;
    int rows;
};

class OrcaFixture : public ::testing::TestWithParam<Scenario> {};

TEST_P(OrcaFixture, EveryListedPositionWithinOneHundredth) {
    const Scenario& sc = GetParam();
    const Positions expected = ReadFixture(sc.file);
    std::size_t rows = 0;
    for (const auto& [step, agents] : expected) rows += agents.size();
    // This must stop the test, not just mark it failed: with an empty map the rbegin() below would
    // have nothing to point at.
    ASSERT_EQ(rows, static_cast<std::size_t>(sc.rows)) << "fixture " << sc.file << " missing or cut short";

    engine::ScopedWorld world;
    RVOSimulator& sim = *RVOSimulator::GetInstance();
    orca_scenarios::Driver driver;
    if (sc.blocks)
        orca_scenarios::Blocks(sim, driver);
    else
        orca_scenarios::Circle(sim, driver, sc.agents);
    ASSERT_EQ(sim.GetNumAgents(), sc.agents);

    const int last = expected.rbegin()->first;
    float worst = 0.0f;
    int worstStep = -1, worstAgent = -1;
    std::size_t compared = 0;
    // Positions are compared before the step is taken, so step 0 is the starting layout and step n
    // the state after n steps. Steps without a listing are still simulated.
    for (int step = 0; step <= last; ++step) {
        auto found = expected.find(step);
        if (found != expected.end()) {
            for (const auto& [agent, xy] : found->second) {
                const engine::Vector2 p = sim.GetAgentPosition(agent);
                const float d = std::hypot(p.x - xy.first, p.y - xy.second);
                // Needed because a NaN distance is never greater than worst and would otherwise
                // pass unnoticed.
                ASSERT_TRUE(std::isfinite(d));
                if (d > worst) {
                    worst = d;
                    worstStep = step;
                    worstAgent = agent;
                }
                ++compared;
            }
        }
        // Set anew before each step, since the simulator is moved on straight afterwards.
        driver.SetPreferredVelocities(sim);
        sim.DoStep();
    }
    RecordProperty("max_deviation", std::to_string(worst));
    std::printf("%s: max deviation %.6f (step %d, agent %d) over %zu positions\n", sc.file, worst, worstStep,
                worstAgent, compared);
    // Shows that no listed position was passed over.
    EXPECT_EQ(compared, rows);
    EXPECT_LT(worst, 0.01f) << "at step " << worstStep << ", agent " << worstAgent;
}

// The row counts are 11 times 250 agents and 21 times 100. Test names may hold only letters,
// digits and underscores, so they come from the flag and not from the file name with its dot.
INSTANTIATE_TEST_SUITE_P(Scenarios, OrcaFixture,
                         ::testing::Values(Scenario{"circle250.csv", false, 250, 2750},
                                           Scenario{"blocks100.csv", true, 100, 2100}),
                         [](const auto& info) { return std::string(info.param.blocks ? "Blocks100" : "Circle250"); });

} // namespace
