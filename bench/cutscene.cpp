// A run-time bound cutscene against its baseline, in one run:
//   Cutscene/BaselineInstantiate20  20 prefabs loaded from cached bundles, parented and placed
//                                   by hand, then destroyed
//   Cutscene/Bind20                 a cutscene whose store creates, parents, places and binds
//                                   the same 20 (one per track) and enables its director, then
//                                   goes with everything it made
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/GameMain.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceHelper.h"
#include "timeline/TimelineModule.h"
#include "timeline/TimelineStore.h"

#include "bench/ReleaseGame.h"

namespace fs = std::filesystem;

namespace {

constexpr int kObjects = 20;

using benchgame::Write;

std::string Key(int i) { return "o" + std::to_string(i); }

// One game for the whole run: a prop, a 20-track timeline and the cutscene, packed into bundles.
struct Game : benchgame::ReleaseGame {
    Game() : ReleaseGame("cutscene") {
        const fs::path c = content();
        Write(c / "Assets/Props/Prop.prefab", R"({"name": "Prop", "children": [{"name": "Socket"}]})");
        std::string tracks, records, bindings;
        for (int i = 0; i < kObjects; ++i) {
            const std::string sep = i ? ", " : "";
            tracks += sep + R"({"type": "ActivationTrack", "name": "T)" + std::to_string(i) +
                      R"(", "clips": [{"start": 0, "duration": 5, "asset": {"type": "ActivationPlayableAsset"}}]})";
            // The first is the rig's root; the rest hang below its socket.
            records += sep + R"({"hashKey": ")" + Key(i) + R"(", "assetsPath": "Assets/Props/Prop.prefab", "position": [)" +
                       std::to_string(i) + R"(, 0, 1])" + (i ? R"(, "parentHash": "o0", "parentPath": "Socket")" : "") + "}";
            bindings += sep + R"({"bindingName": "T)" + std::to_string(i) + R"(", "assetsHash": ")" + Key(i) + R"("})";
        }
        Write(c / "Assets/Timeline/Bench.timeline", R"({"format": "pennacrest-timeline", "version": 1, "tracks": [)" + tracks + "]}");
        Write(c / "Assets/Cutscenes/Bench.prefab",
              R"({"name": "Bench", "components": [{"type": "PlayableDirector", "enabled": false, "playableAsset": "Assets/Timeline/Bench.timeline"},
                 {"type": "TimelineStore", "isRunTime": true, "timelineObjects": [)" + records + R"(], "trackBindings": [)" + bindings + "]}]}");
        Write(c / "bundles.json", R"({"bundles": {"props": ["Assets/Props/*.prefab"], "cutscenes": ["Assets/Cutscenes/*.prefab", "Assets/Timeline/*.timeline"]}})");
        RegisterTimelineFrameworkTypes();
        Start();
        // Held for the run, so that neither side reads a bundle again once its last instance goes.
        ResourceHelper::GetInstance()->LoadMainAssetBundle("props");
        ResourceHelper::GetInstance()->LoadMainAssetBundle("cutscenes");
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

void Cutscene_BaselineInstantiate20(benchmark::State& state) {
    TheGame();
    auto* rh = ResourceHelper::GetInstance();
    std::vector<engine::GameObject*> made(kObjects);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            made[i] = rh->LoadSceneObject("Assets/Props/Prop.prefab");
            if (i) made[i]->transform()->SetParent(made[0]->transform()->Find("Socket"), false);
            made[i]->transform()->SetLocalPosition({static_cast<float>(i), 0.0f, 1.0f});
            made[i]->transform()->SetLocalRotation(engine::Quaternion::identity());
            made[i]->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        }
        for (auto* m : made) engine::Object::Destroy(m);
        engine::Lifecycle::RunEndOfFrame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(Cutscene_BaselineInstantiate20)->Name("Cutscene/BaselineInstantiate20");

void Cutscene_Bind20(benchmark::State& state) {
    TheGame();
    auto* rh = ResourceHelper::GetInstance();
    for (auto _ : state) {
        engine::GameObject* cut = rh->LoadSceneObject("Assets/Cutscenes/Bench.prefab");
        if (!cut || cut->GetComponent<TimelineStore>()->runtimeOjbects.size() != kObjects) {
            state.SkipWithError("the cutscene did not bind its 20 objects");
            return;
        }
        engine::Object::DestroyImmediate(cut);
        engine::Lifecycle::RunEndOfFrame();  // what the store made goes with it
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(Cutscene_Bind20)->Name("Cutscene/Bind20");

}  // namespace

BENCHMARK_MAIN();
