// Actors:
//   KdTree/BaselineBruteForce/2000  10,000 nearest-within-radius queries over 2,000 points by a
//                                   linear scan
//   KdTree/RebuildAndQuery/2000     the same queries on a KdTree rebuilt from the 2,000 points
//   Orca/Circle/{250,1000,5000}     one crowd step of N agents on the radius-200 circle (the
//                                   recorded scenario's set-up), steps 0-800
//   Orca/Blocks/100                 one step of the recorded blocks scenario, steps 0-800
//   Units/BaselinePlainLoop/2000    2,000 positions moved by a plain loop
//   Units/FixedStep/2000            one registry step of 2,000 units on the nav test level (the
//                                   side trees rebuilt, every unit's direct move through its agent)
//   Units/BattleStep/2000           the same plus 2,000 nearest-enemy queries
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "actors/ControllerManager.h"
#include "actors/KdTree.h"
#include "actors/RVOManager.h"
#include "actors/rvo/RVOSimulator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/FrameDriver.h"
#include "tests/actors/OrcaScenarios.h"
#include "tests/engine/nav/NavTestLevel.h"

namespace {

// Used as both the point count and the unit count. The 2000 in the registered benchmark names is
// plain text, so changing this constant means changing those names too.
constexpr int kPoints = 2000;
constexpr int kQueries = 10000;
// Passed to Iterations(), so it also sets how far an Orca crowd advances in one run.
constexpr int kOrcaSteps = 800;

// Input shared by both KdTree benchmarks. The seed is fixed, so the linear scan and the tree
// answer the same queries over the same points. Entries of at and ts pair up by index, as do
// queries and radii. The transforms are never moved to their points; they only serve as the value
// stored with each position.
struct Points {
    std::vector<engine::Vector2> at, queries;
    std::vector<float> radii;
    std::vector<engine::Transform*> ts;
    Points() {
        engine::FrameDriver::Reset();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> c(-100, 100), r(0, 20);
        for (int i = 0; i < kPoints; ++i) {
            at.push_back({c(rng), c(rng)});
            ts.push_back(engine::GameObject::Create("p" + std::to_string(i))->transform());
        }
        for (int i = 0; i < kQueries; ++i) {
            queries.push_back({c(rng), c(rng)});
            radii.push_back(r(rng));
        }
    }
    ~Points() { engine::FrameDriver::Reset(); }
};

// Compares squared distances, so no square root is taken. A point exactly on the radius counts,
// and on a tie the earlier index stays. With radius 5 the limit is 25: squared distances 25, 16,
// 16 accept the first, replace it with the second and keep that one.
void KdTree_BaselineBruteForce(benchmark::State& state) {
    Points p;
    for (auto _ : state) {
        for (int q = 0; q < kQueries; ++q) {
            const engine::Vector2 at = p.queries[static_cast<std::size_t>(q)];
            const float r2 = p.radii[static_cast<std::size_t>(q)] * p.radii[static_cast<std::size_t>(q)];
            int best = -1;
            float bestD = 0;
            for (int i = 0; i < kPoints; ++i) {
                const float dx = p.at[static_cast<std::size_t>(i)].x - at.x, dy = p.at[static_cast<std::size_t>(i)].y - at.y;
                const float d = dx * dx + dy * dy;
                if (d <= r2 && (best < 0 || d < bestD)) best = i, bestD = d;
            }
            // Without this the scan's result is unused and the optimizer could drop the loop.
            benchmark::DoNotOptimize(best);
        }
    }
}
BENCHMARK(KdTree_BaselineBruteForce)->Name("KdTree/BaselineBruteForce/2000")->Unit(benchmark::kMillisecond);

void KdTree_RebuildAndQuery(benchmark::State& state) {
    Points p;
    KdTree tree;
    for (auto _ : state) {
        // Clearing and refilling sit inside the timed loop, so each iteration pays for a rebuild
        // as well as the 10,000 queries.
        tree.Clear();
        for (int i = 0; i < kPoints; ++i) tree.Add(p.at[static_cast<std::size_t>(i)], p.ts[static_cast<std::size_t>(i)]);
        for (int q = 0; q < kQueries; ++q)
            benchmark::DoNotOptimize(tree.Nearest(p.queries[static_cast<std::size_t>(q)], p.radii[static_cast<std::size_t>(q)]));
    }
}
BENCHMARK(KdTree_RebuildAndQuery)->Name("KdTree/RebuildAndQuery/2000")->Unit(benchmark::kMillisecond);

// Mean time per step over steps 0-800: the set-up is outside the timing.
template <class SetUp>
void OrcaSteps(benchmark::State& state, SetUp setUp) {
    // Declared before the simulator is fetched and the agents are set up, and destroyed after the
    // driver.
    engine::ScopedWorld world;
    RVOSimulator& sim = *RVOSimulator::GetInstance();
    orca_scenarios::Driver d;
    setUp(sim, d);
    // Iterations are not independent: each one continues from the positions the last one left, so
    // the cost can change as the crowd moves.
    for (auto _ : state) {
        d.SetPreferredVelocities(sim);
        sim.DoStep();
    }
}

void Orca_Circle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OrcaSteps(state, [n](RVOSimulator& sim, orca_scenarios::Driver& d) { orca_scenarios::Circle(sim, d, n); });
}
// The iteration count is fixed because the library would otherwise pick its own, and the mean
// would cover a different stretch of the crowd's movement.
BENCHMARK(Orca_Circle)->Name("Orca/Circle")->Arg(250)->Arg(1000)->Arg(5000)->Iterations(kOrcaSteps)->Unit(benchmark::kMillisecond);

void Orca_Blocks(benchmark::State& state) {
    OrcaSteps(state, [](RVOSimulator& sim, orca_scenarios::Driver& d) { orca_scenarios::Blocks(sim, d); });
}
BENCHMARK(Orca_Blocks)->Name("Orca/Blocks/100")->Iterations(kOrcaSteps)->Unit(benchmark::kMillisecond);

void Units_BaselinePlainLoop(benchmark::State& state) {
    std::vector<engine::Vector3> at(kPoints), left(kPoints, engine::Vector3{0, 0, 1000});
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            engine::Vector3& l = left[static_cast<std::size_t>(i)];
            // The step is 0.1 long (5 x 0.02), so the first pass takes the remaining z from 1000
            // to 999.9. It is computed before l changes, so both updates use the same vector.
            const engine::Vector3 step = l.normalized() * (5.0f * 0.02f);
            l -= step;
            at[static_cast<std::size_t>(i)] += step;
        }
        benchmark::DoNotOptimize(at.data());
    }
}
BENCHMARK(Units_BaselinePlainLoop)->Name("Units/BaselinePlainLoop/2000")->Unit(benchmark::kMillisecond);

// 2,000 units with agents on the test level, half a side each, walking across it.
struct Battle {
    // Held here so the baked data lasts as long as the units.
    std::shared_ptr<engine::NavMeshData> nav;
    std::vector<std::shared_ptr<BaseController>> units;
    Battle() {
        engine::FrameDriver::Reset();
        engine::RegisterNavTypes();
        nav = navtest::BakeAndPlace();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> x(1, 8), z(1, 19);
        ControllerManager& reg = *ControllerManager::GetInstance();
        for (int i = 0; i < kPoints; ++i) {
            engine::Ref<engine::GameObject> go = engine::GameObject::Create("u" + std::to_string(i));
            // Odd units get layer 12 and walk towards +z, even units get layer 13 and walk towards
            // -z. Start positions are drawn from one shared area, so the sides begin intermixed.
            // The 1000 to cover far exceeds the 1 to 19 spread in z.
            go->SetLayer(i % 2 ? 12 : 13);
            go->transform()->SetPosition({x(rng), 0, z(rng)});
            auto u = std::make_shared<BaseController>();
            u->SetSceneObject(go.get());
            u->AddNavAgent();
            u->MoveBy({0, 0, i % 2 ? 1000.0f : -1000.0f}, RotationType::None, 5.0f);
            // Keyed by object name, which the index keeps unique.
            reg.Add(go->name(), u);
            units.push_back(u);
        }
        // One frame runs here, outside the timing.
        engine::FrameDriver::Run(1);
    }
    // The body runs before the members are destroyed, so the reset happens while units and nav are
    // still held.
    ~Battle() { engine::FrameDriver::Reset(); }
};

void Units_FixedStep(benchmark::State& state) {
    Battle b;
    ControllerManager& reg = *ControllerManager::GetInstance();
    // Calls the registry directly, so the rest of a frame is not timed.
    for (auto _ : state) reg.FixedStep();
}
BENCHMARK(Units_FixedStep)->Name("Units/FixedStep/2000")->Unit(benchmark::kMillisecond);

void Units_BattleStep(benchmark::State& state) {
    Battle b;
    ControllerManager& reg = *ControllerManager::GetInstance();
    for (auto _ : state) {
        reg.FixedStep();
        // Queries follow the step, so they start from the moved positions. Each unit searches the
        // opposite layer within 10; subtracting the FixedStep result gives roughly the cost of the
        // queries.
        for (const auto& u : b.units)
            benchmark::DoNotOptimize(RVOManager::SearchNearestAgent(u->GetPosition(), 10.0f, u->_go->layer() == 12 ? 13 : 12));
    }
}
BENCHMARK(Units_BattleStep)->Name("Units/BattleStep/2000")->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
