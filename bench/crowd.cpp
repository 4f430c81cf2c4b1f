// One crowd step of 500 walking agents on the test level, against DetourCrowd alone:
//   Crowd/BaselineDetour  dtCrowd::update on a crowd of 500 agents with the agents' parameters
//   Crowd/NavMeshAgent    the navigation stage with 500 NavMeshAgent components (their crowd's
//                         update plus moving and turning the transforms)
// Both start from the same places towards the same destinations and run 300 steps of 1/60 s,
// so the agents are walking for all of them.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTileCache.h"
#include "engine/time/FrameDriver.h"
#include "tests/engine/nav/NavTestLevel.h"

namespace {

constexpr int kAgents = 500;
constexpr int kSteps = 300;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kRadius = 0.3f;

struct Crowd {
    std::shared_ptr<engine::NavMeshData> data;
    std::vector<engine::Vector3> from, to;
    Crowd() {
        engine::FrameDriver::Reset();
        engine::RegisterNavTypes();
        data = navtest::BakeAndPlace();
        // Each agent walks within its own floor (either side of the Wall strip).
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(1, 8), z(1, 19);
        for (int i = 0; i < kAgents; ++i) {
            const float side = i % 2 ? 11.0f : 0.0f;
            from.push_back({side + x(rng), 0, z(rng)});
            to.push_back({side + x(rng), 0, z(rng)});
        }
    }
    ~Crowd() { engine::FrameDriver::Reset(); }
};

void Crowd_BaselineDetour(benchmark::State& state) {
    Crowd level;
    engine::NavTileCache* tiles = engine::NavWorld::Current().active();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(kAgents, 4.0f, tiles->mesh());
    dtQueryFilter* filter = crowd->getEditableFilter(0);
    filter->setIncludeFlags(0xffff);
    const float ext[3] = {engine::NavMesh::kSnapX, engine::NavMesh::kSnapY, engine::NavMesh::kSnapZ};
    for (int i = 0; i < kAgents; ++i) {
        dtCrowdAgentParams p{};
        p.radius = kRadius;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = kRadius * 12.0f;
        p.pathOptimizationRange = kRadius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION |
                        DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = 3;
        float at[3];
        dtPolyRef ref = 0;
        tiles->query()->findNearestPoly(&level.from[i].x, ext, filter, &ref, at);
        const int idx = crowd->addAgent(at, &p);
        tiles->query()->findNearestPoly(&level.to[i].x, ext, filter, &ref, at);
        crowd->requestMoveTarget(idx, ref, at);
    }
    for (auto _ : state) crowd->update(kStep, nullptr);
    benchmark::DoNotOptimize(crowd->getAgent(0)->npos[0]);
    dtFreeCrowd(crowd);
}
BENCHMARK(Crowd_BaselineDetour)->Name("Crowd/BaselineDetour")->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void Crowd_NavMeshAgent(benchmark::State& state) {
    Crowd level;
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("Agent" + std::to_string(i));
        go->transform()->SetPosition(level.from[i]);
        auto* a = go->AddComponent<engine::NavMeshAgent>();
        a->radius = kRadius;
        // The parameters take effect when the agent joins the crowd.
        a->Warp(level.from[i]);
        a->SetDestination(level.to[i]);
        agents.push_back(a);
    }
    // One frame so the step has its frame time.
    engine::FrameDriver::RunFrame();
    int walking = 0;
    for (auto _ : state) engine::NavWorld::Current().Step();
    for (auto* a : agents) walking += a->hasPath();
    benchmark::DoNotOptimize(walking);
    state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(Crowd_NavMeshAgent)->Name("Crowd/NavMeshAgent")->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
