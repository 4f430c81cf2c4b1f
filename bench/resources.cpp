// The resource pipeline against its baselines, in one run:
//   TemplateLoad: 1,000 synchronous loads + instantiations from cached bundles, against
//     instantiating an already loaded template 1,000 times.
//   BundlePipeline: 200 bundles through the asynchronous pipeline (10 reads in flight),
//     against reading them one by one synchronously.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/GameMain.h"
#include "core/GameManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncAssetQueue.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceHelper.h"

#include "bench/ReleaseGame.h"

namespace fs = std::filesystem;

namespace {

// Compares loading through ResourceHelper with cheaper or simpler ways to the same result. All
// benchmarks share one Game, which writes its content on first use and then starts. The template
// pair creates and destroys 1,000 soldiers per pass, from a template in hand or by path through
// the cache. The bundle pair loads 200 small bundles, one after another or asynchronously with
// frames run until all have arrived. Since the cache outlives a benchmark, each one clears it
// before handing over.
constexpr int kBundles = 200;

using benchgame::Write;

std::string Name(int i) {
    char n[16];
    // Pads to three digits, so 7 becomes b007; the names must match between the files and the
    // bundle list.
    std::snprintf(n, sizeof n, "b%03d", i);
    return n;
}

// One game for the whole run: content built by the content tool, a live GameMain.
struct Game : benchgame::ReleaseGame {
    Game() : ReleaseGame("resources") {
        const fs::path c = content();
        // Left open on purpose: the loop appends one entry per text file, each with a leading
        // comma, and the final "}}" closes the inner and the outer object.
        std::string bundles = R"({"bundles": {"units": ["Assets/Units/*.prefab"])";
        Write(c / "Assets/Units/Soldier.prefab",
              R"({"name": "Soldier", "children": [{"name": "Head"}, {"name": "Hand"}], "components": [{"type": "SceneObjectInfo", "id": 7}]})");
        for (int i = 0; i < kBundles; ++i) {
            // 2,048 copies of one letter, cycling through the alphabet: b000 holds a, b025 holds z
            // and b026 holds a again.
            Write(c / "Assets/Many" / (Name(i) + ".txt"), std::string(2048, static_cast<char>('a' + i % 26)));
            bundles += ", \"many/" + Name(i) + "\": [\"Assets/Many/" + Name(i) + ".txt\"]";
        }
        Write(c / "bundles.json", bundles + "}}");
        // Comes last, after the prefab, the text files and bundles.json have been written.
        Start();
    }
};

Game& TheGame() {
    // Constructed on the first call and reused by later ones, so each benchmark calls this before
    // its timed loop to keep the set-up out of the figures.
    static Game game;
    return game;
}

void TemplateLoad_Baseline_InstantiateLoaded(benchmark::State& state) {
    TheGame();
    auto* rh = ResourceHelper::GetInstance();
    engine::Ref<engine::GameObject> templ(rh->LoadTemplate("Assets/Units/Soldier.prefab"));
    std::vector<engine::Ref<engine::GameObject>> made(1000);
    for (auto _ : state) {
        for (auto& m : made) m = engine::Object::Instantiate(templ);
        // Destroying is timed in both template benchmarks, so it adds the same work to each and
        // the difference comes from how the instance is obtained. It also keeps instances from
        // piling up over the passes.
        for (auto& m : made) engine::Object::DestroyImmediate(m.get());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    ResourceCache::Clear();
}
BENCHMARK(TemplateLoad_Baseline_InstantiateLoaded)->Name("TemplateLoad/Baseline_InstantiateLoaded")->Unit(benchmark::kMicrosecond);

void TemplateLoad_LoadSceneObjectFromCache(benchmark::State& state) {
    TheGame();
    auto* rh = ResourceHelper::GetInstance();
    rh->LoadTemplate("Assets/Units/Soldier.prefab");  // keeps the bundle cached between batches
    std::vector<engine::Ref<engine::GameObject>> made(1000);
    for (auto _ : state) {
        for (auto& m : made) m = engine::Ref<engine::GameObject>(rh->LoadSceneObject("Assets/Units/Soldier.prefab"));
        for (auto& m : made) engine::Object::DestroyImmediate(m.get());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    ResourceCache::Clear();
}
BENCHMARK(TemplateLoad_LoadSceneObjectFromCache)->Name("TemplateLoad/LoadSceneObjectFromCache")->Unit(benchmark::kMicrosecond);

void BundlePipeline_Baseline_SyncOneByOne(benchmark::State& state) {
    TheGame();
    auto* rh = ResourceHelper::GetInstance();
    for (auto _ : state) {
        for (int i = 0; i < kBundles; ++i) benchmark::DoNotOptimize(rh->LoadLevelAssetBundle("Assets/Many/" + Name(i) + ".txt"));
        // Clearing is kept off the clock but must happen on each pass, or the next one would find
        // the bundles cached and measure no reads.
        state.PauseTiming();
        ResourceCache::Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBundles);
}
BENCHMARK(BundlePipeline_Baseline_SyncOneByOne)->Name("BundlePipeline/Baseline_SyncOneByOne")->Unit(benchmark::kMillisecond);

void BundlePipeline_Async10InFlight(benchmark::State& state) {
    TheGame();
    auto* rh = ResourceHelper::GetInstance();
    for (auto _ : state) {
        int arrived = 0;
        // One callback serves all requests and captures arrived by reference, so the pass must not
        // end before the last bundle has reported.
        Callback<engine::AssetBundle*> call([&](engine::AssetBundle*) { ++arrived; });
        for (int i = 0; i < kBundles; ++i) rh->LoadLevelAssetBundleAsync("Assets/Many/" + Name(i) + ".txt", call);
        // Counts arrivals instead of waiting once, because with 200 requests and a limited number
        // of reads in flight a single wait and frame need not deliver them all.
        while (arrived < kBundles) {
            engine::AsyncAssetQueue::WaitIdle();
            engine::FrameDriver::RunFrame();
        }
        state.PauseTiming();
        ResourceCache::Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBundles);
}
BENCHMARK(BundlePipeline_Async10InFlight)->Name("BundlePipeline/Async10InFlight")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
