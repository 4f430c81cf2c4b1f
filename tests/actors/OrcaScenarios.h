/*
 * Fills a simulator with one of two layouts, a ring or four corner blocks, and pairs it with a
 * Driver that steers each agent towards its goal. Circle and Blocks add agents and goals in step,
 * so on a fresh simulator and Driver goals[i] belongs to agent i. SetPreferredVelocities, called
 * ahead of a simulation step, advances the Driver's generator, so a run repeats only with the same
 * agent order and the same number of calls.
 */
#pragma once
// The two recorded crowd scenarios, set up exactly as the trajectories in tests/fixtures/orca
// were recorded (shared by the fixture test and the benchmark).
#include <cmath>
#include <cstdint>
#include <vector>

#include "actors/rvo/RVOSimulator.h"

namespace orca_scenarios {

struct Driver {
    std::vector<rvo::Vec2> goals;
    std::uint32_t state = 12345u;

    // Linear congruential step, modulo 2^32 through unsigned wrap-around. Dropping the low 8 bits
    // leaves 24, which a float holds exactly, so the result stays in [0, 1).
    float Next01() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

    // Goal vector (normalised when longer than 1) plus the recorded perturbation, all in float.
    void SetPreferredVelocities(RVOSimulator& sim) {
        for (int i = 0; i < sim.GetNumAgents(); ++i) {
            const engine::Vector2 p = sim.GetAgentPosition(i);
            rvo::Vec2 goalVector = goals[static_cast<std::size_t>(i)] - rvo::Vec2(p.x, p.y);
            if (rvo::AbsSq(goalVector) > 1.0f) goalVector = goalVector / rvo::Abs(goalVector);
            // Two draws per agent, angle first; swapping them or skipping an agent shifts every
            // later number.
            const float angle = Next01() * 2.0f * static_cast<float>(M_PI);
            const float dist = Next01() * 0.0001f;
            const rvo::Vec2 v = goalVector + dist * rvo::Vec2(std::cos(angle), std::sin(angle));
            sim.SetAgentPrefVelocity(i, {v.x, v.y});
        }
    }
};

inline void Circle(RVOSimulator& sim, Driver& d, int agents, float radius = 200.0f) {
    sim.SetTimeStep(0.25f);
    sim.SetAgentDefaults(15.0f, 10, 10.0f, 10.0f, 1.5f, 2.0f, {});
    for (int i = 0; i < agents; ++i) {
        // With 4 agents, i = 1 is a quarter turn: start near (0, 200), goal near (0, -200).
        const float a = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / static_cast<float>(agents);
        const rvo::Vec2 p = radius * rvo::Vec2(std::cos(a), std::sin(a));
        sim.AddAgent({p.x, p.y});
        d.goals.push_back(-p);
    }
}

inline void Blocks(RVOSimulator& sim, Driver& d) {
    sim.SetTimeStep(0.25f);
    sim.SetAgentDefaults(15.0f, 10, 5.0f, 5.0f, 2.0f, 2.0f, {});
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            // For i = 1, j = 2 the four starts are (±65, ±75). Each round adds one agent per
            // corner, so id % 4 tells the corner.
            const float fi = 10.0f * static_cast<float>(i);
            const float fj = 10.0f * static_cast<float>(j);
            sim.AddAgent({55.0f + fi, 55.0f + fj});
            d.goals.emplace_back(-75.0f, -75.0f);
            sim.AddAgent({-55.0f - fi, 55.0f + fj});
            d.goals.emplace_back(75.0f, -75.0f);
            sim.AddAgent({55.0f + fi, -55.0f - fj});
            d.goals.emplace_back(-75.0f, 75.0f);
            sim.AddAgent({-55.0f - fi, -55.0f - fj});
            d.goals.emplace_back(75.0f, 75.0f);
        }
    }
    // Each block lists its corners counter-clockwise; together they leave corridors 20 wide along
    // both axes.
    sim.AddObstacle({{-10.0f, 40.0f}, {-40.0f, 40.0f}, {-40.0f, 10.0f}, {-10.0f, 10.0f}});
    sim.AddObstacle({{10.0f, 40.0f}, {10.0f, 10.0f}, {40.0f, 10.0f}, {40.0f, 40.0f}});
    sim.AddObstacle({{10.0f, -40.0f}, {40.0f, -40.0f}, {40.0f, -10.0f}, {10.0f, -10.0f}});
    sim.AddObstacle({{-10.0f, -40.0f}, {-10.0f, -10.0f}, {-40.0f, -10.0f}, {-40.0f, -40.0f}});
    sim.ProcessObstacles();
}

} // namespace orca_scenarios
