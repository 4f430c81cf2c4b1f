// Nav-mesh queries against raw Detour on the same tiles:
//   NavQuery/BaselineDetour  1,000 each of findPath + findStraightPath, raycast and
//                            findNearestPoly on dtNavMeshQuery
//   NavQuery/NavMesh         1,000 each of NavMesh.CalculatePath, Raycast and SamplePosition
#include <benchmark/benchmark.h>

#include <DetourNavMeshQuery.h>

#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTileCache.h"
#include "engine/time/FrameDriver.h"
#include "tests/engine/nav/NavTestLevel.h"

namespace {

// Sends the same random pairs of points through raw Detour and through the engine's NavMesh calls,
// so the gap between the two timings is the cost of the layer on top. Each benchmark first builds
// a Level, which bakes the mesh, attaches it to a surface and draws the points. A pass then runs
// three loops over those points: paths, raycasts and nearest-point lookups. The baseline borrows
// the query object of the active NavWorld, so it needs a live Level just as the engine calls do.
constexpr int kQueries = 1000;

struct Level {
    std::shared_ptr<engine::NavMeshData> data;
    std::vector<engine::Vector3> a, b;
    Level() {
        engine::FrameDriver::Reset();
        engine::RegisterNavTypes();
        std::vector<std::string> errors;
        data = navtest::Bake(errors);
        engine::GameObject::Create("Surface")->AddComponent<engine::NavMeshSurface>()->SetNavMeshData(
            engine::AssetRef{"", engine::Ref<engine::Object>(data.get())});
        // The fixed seed gives both benchmarks the same points. Starts and ends are drawn
        // alternately from one generator, so an extra draw anywhere shifts all later points.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> x(1, 19), z(1, 19);
        for (int i = 0; i < kQueries; ++i) {
            a.push_back({x(rng), 0, z(rng)});
            b.push_back({x(rng), 0, z(rng)});
        }
    }
    // The destructor body runs before the members are destroyed, so the engine is reset while data
    // still holds the baked mesh.
    ~Level() { engine::FrameDriver::Reset(); }
};

void NavQuery_BaselineDetour(benchmark::State& state) {
    Level level;
    dtNavMeshQuery* q = engine::NavWorld::Current().active()->query();
    dtQueryFilter f;
    f.setIncludeFlags(1);
    // Detour takes half extents: the search box reaches 0.5 to each side and 2 up and down.
    const float ext[3] = {0.5f, 2, 0.5f};
    dtPolyRef polys[512];
    float straight[512 * 3];
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kQueries; ++i) {
            dtPolyRef sr = 0, er = 0;
            float s[3], e[3];
            q->findNearestPoly(&level.a[i].x, ext, &f, &sr, s);
            q->findNearestPoly(&level.b[i].x, ext, &f, &er, e);
            int n = 0, ns = 0;
            q->findPath(sr, er, s, e, &f, polys, &n, 512);
            // Turns the polygon corridor from findPath into corner points; ns is the counterpart
            // of path.corners.size() in the other benchmark.
            q->findStraightPath(s, e, polys, n, straight, nullptr, nullptr, &ns, 512);
            sum += ns;
        }
        for (int i = 0; i < kQueries; ++i) {
            dtPolyRef sr = 0;
            float s[3];
            q->findNearestPoly(&level.a[i].x, ext, &f, &sr, s);
            dtRaycastHit h{};
            // Detour writes the visited polygons into the caller's buffer, so path and maxPath
            // must be set before the call. The path loop is done with polys by now.
            h.path = polys;
            h.maxPath = 512;
            q->raycast(sr, s, &level.b[i].x, &f, 0, &h);
            sum += h.pathCount;
        }
        for (int i = 0; i < kQueries; ++i) {
            dtPolyRef r = 0;
            float p[3];
            const float big[3] = {2, 2, 2};
            q->findNearestPoly(&level.b[i].x, big, &f, &r, p);
            sum += r != 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(NavQuery_BaselineDetour)->Name("NavQuery/BaselineDetour")->Unit(benchmark::kMillisecond);

void NavQuery_NavMesh(benchmark::State& state) {
    Level level;
    engine::NavMeshPath path;
    engine::NavMeshHit hit;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kQueries; ++i) {
            engine::NavMesh::CalculatePath(level.a[i], level.b[i], 1, &path);
            sum += static_cast<int>(path.corners.size());
        }
        for (int i = 0; i < kQueries; ++i) sum += engine::NavMesh::Raycast(level.a[i], level.b[i], &hit, 1);
        for (int i = 0; i < kQueries; ++i) sum += engine::NavMesh::SamplePosition(level.b[i], &hit, 2.0f, 1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(NavQuery_NavMesh)->Name("NavQuery/NavMesh")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
