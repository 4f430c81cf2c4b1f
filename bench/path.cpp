// Cutscene path evaluation against the bare cubic, measured in the same run.
//   Path/BaselineBezier  the cubic Bézier of precomputed control points at 10,000 parameters
//                        over a 5-waypoint path (what any spline costs at the least)
//   Path/Evaluate        PathAsset position and orientation (along the path) at the same
//                        10,000 parameters: normalising, bounding indices, handles, tangent,
//                        look rotation
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "timeline/PathAsset.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int kParams = 10000;

void MakePath(PathAsset& path) {
    const Vector3 points[] = {{0, 0, 0}, {10, 2, 5}, {20, 0, 0}, {25, 4, -10}, {40, 0, -5}};
    for (const Vector3& p : points) {
        Waypoint w;
        w.position = p;
        w.tangent = {3, 0.5f, 1};
        path.m_Waypoints.push_back(w);
    }
    path.orient = PathOrient::LookAtPath;
}

void BM_BaselineBezier(benchmark::State& state) {
    PathAsset path;
    MakePath(path);
    const int segments = path.MaxPos();
    std::vector<Vector3> control;  // 4 per segment
    for (int s = 0; s < segments; ++s) {
        const Waypoint& a = path.m_Waypoints[static_cast<std::size_t>(s)];
        const Waypoint& b = path.m_Waypoints[static_cast<std::size_t>(s + 1)];
        control.insert(control.end(), {a.position, a.position + a.tangent, b.position - b.tangent, b.position});
    }
    const float step = static_cast<float>(segments) / kParams;
    for (auto _ : state) {
        Vector3 sum;
        for (int i = 0; i < kParams; ++i) {
            const float p = static_cast<float>(i) * step;
            const int s = std::min(static_cast<int>(p), segments - 1);
            const float t = p - static_cast<float>(s), u = 1 - t;
            const Vector3* c = &control[static_cast<std::size_t>(s) * 4];
            sum = sum + c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_BaselineBezier)->Name("Path/BaselineBezier");

void BM_Evaluate(benchmark::State& state) {
    PathAsset path;
    MakePath(path);
    const float step = static_cast<float>(path.MaxPos()) / kParams;
    for (auto _ : state) {
        Vector3 sum;
        Quaternion q;
        for (int i = 0; i < kParams; ++i) {
            const float p = static_cast<float>(i) * step;
            Vector3 at;
            path.Evaluate(p, at, q);
            sum = sum + at;
            benchmark::DoNotOptimize(q);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_Evaluate)->Name("Path/Evaluate");

}  // namespace

BENCHMARK_MAIN();
