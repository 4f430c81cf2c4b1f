// Curve evaluation against the plain formula:
//   Anim/BaselineHermite   a naive Hermite with a linear search for the segment, on 8 keys
//   Anim/CurveEvaluate     AnimationCurve::Evaluate on the same keys and times
// Each iteration is 1,000,000 evaluations at times spread over the keys and past both ends.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

constexpr int kEvaluations = 1000000;

const std::vector<Keyframe>& Keys() {
    static const std::vector<Keyframe> keys = {{0, 0, 1, 1},  {1, 2, 0, 0}, {2, 1, -1, -1}, {3, 3, 2, 2},
                                               {4, 0, 0, 0},  {5, 5, 1, -1}, {6, 2, 0, 0}, {7, 1, 0, 0}};
    return keys;
}

float Time(int i) { return -0.5f + 8.0f * static_cast<float>(i % 1000) / 1000.0f; }

float Naive(const std::vector<Keyframe>& k, float t) {
    if (t <= k.front().time) return k.front().value;
    if (t >= k.back().time) return k.back().value;
    std::size_t i = 0;
    while (k[i + 1].time <= t) ++i;
    const Keyframe& a = k[i];
    const Keyframe& b = k[i + 1];
    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

void Anim_BaselineHermite(benchmark::State& state) {
    const std::vector<Keyframe>& keys = Keys();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i) sum += Naive(keys, Time(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(Anim_BaselineHermite)->Name("Anim/BaselineHermite")->Unit(benchmark::kMillisecond);

void Anim_CurveEvaluate(benchmark::State& state) {
    const AnimationCurve curve(Keys());
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i) sum += curve.Evaluate(Time(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(Anim_CurveEvaluate)->Name("Anim/CurveEvaluate")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
