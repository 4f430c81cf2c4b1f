// Per-frame cost of running tweens: 1,000 float tweens stepped by the manager against a
// plain loop doing the same easing and store on 1,000 structs, measured in the same run.
//   TweenScript/BaselineNative  1,000 manager tweens with C++ getters and setters
//   TweenScript/LuaSetter       1,000 tweens made by a script (TweenManager.To with Lua
//                               functions): the price of one Lua call per tween per frame
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "script/Bindings.h"
#include "script/LuaState.h"

using namespace engine;

namespace {

constexpr int kTweens = 1000;

struct Plain {
    float start = 0.0f, end = 1.0f, elapsed = 0.0f, duration = 1000.0f, value = 0.0f;
};

void Tween_BaselinePlainLoop(benchmark::State& state) {
    std::vector<Plain> items(kTweens);
    for (auto _ : state) {
        for (Plain& p : items) {
            p.elapsed += 0.016f;
            float t = p.elapsed / p.duration;
            p.value = p.start + (p.end - p.start) * Evaluate(Ease::OutQuad, t);
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(Tween_BaselinePlainLoop)->Name("Tween/BaselinePlainLoop");

void Tween_Manager(benchmark::State& state) {
    TweenManager& tm = TweenManager::Get();
    tm.Clear();
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        // Long enough that no tween ends during the measurement.
        tm.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e7f);
    }
    for (auto _ : state) {
        tm.Step(0.016f, 0.016f);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    tm.Clear();
}
BENCHMARK(Tween_Manager)->Name("Tween/Manager");

void Tween_CreateAndComplete(benchmark::State& state) {
    TweenManager& tm = TweenManager::Get();
    tm.Clear();
    float value = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            tm.To([&] { return value; }, [&](float x) { value = x; }, 1.0f, 0.01f).OnComplete([] {});
        tm.Step(0.02f, 0.02f);  // every one of them completes and is dropped
    }
    state.SetItemsProcessed(state.iterations() * 100);
    tm.Clear();
}
BENCHMARK(Tween_CreateAndComplete)->Name("Tween/CreateAndComplete");

// The same native tweens, as the baseline of the script-driven group.
BENCHMARK(Tween_Manager)->Name("TweenScript/BaselineNative");

void TweenScript_LuaSetter(benchmark::State& state) {
    TweenManager& tm = TweenManager::Get();
    tm.Clear();
    script::LuaState lua;
    script::BindEngine(lua.L());
    lua.DoString(R"(
        values = {}
        for i = 1, )" + std::to_string(kTweens) + R"( do
            values[i] = 0
            TweenManager.To(function() return values[i] end, function(x) values[i] = x end, 1, 1e7)
        end
    )");
    for (auto _ : state) tm.Step(0.016f, 0.016f);
    state.SetItemsProcessed(state.iterations() * kTweens);
    tm.Clear();
}
BENCHMARK(TweenScript_LuaSetter)->Name("TweenScript/LuaSetter");

}  // namespace

BENCHMARK_MAIN();
