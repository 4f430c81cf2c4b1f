#pragma once
// Cutscene roots built in code: a director with a parsed timeline, the store and the
// controller, switched on together as an instantiated cutscene is; frames of 0.25 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/Time.h"
#include "engine/time/FrameDriver.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"
#include "tests/engine/ui/PointerFixture.h"
#include "tests/resources/ResourceHelperTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelineModule.h"
#include "timeline/TimelineStore.h"

namespace cutscenetest {

using engine::GameObject;
using engine::Ref;

using bundletest::LogHas;

class CutsceneTest : public engine::PointerTest {
protected:
    void SetUp() override {
        engine::PointerTest::SetUp();
        RegisterTimelineFrameworkTypes();
        engine::FrameDriver::SetTargetFrameRate(4);
    }

    engine::TimelineAsset* Asset(const std::string& tracksJson, const std::string& name = "Cut", double duration = -1) {
        std::string text = R"({"format": "pennacrest-timeline", "version": 1)";
        if (duration >= 0) text += R"(, "duration": )" + std::to_string(duration);
        text += R"(, "tracks": )" + tracksJson + "}";
        std::string error;
        auto a = engine::TimelineAsset::Parse(text, "Assets/Timeline/" + name + ".timeline", error);
        EXPECT_TRUE(a) << error;
        if (!a) return nullptr;
        a->SetName(name);
        assets_.push_back(std::move(a));
        return assets_.back().get();
    }
    // One activation track "Door" of one clip from 0 to `seconds`.
    engine::TimelineAsset* OneClip(double seconds, const std::string& name = "Cut") {
        return Asset(R"([{"type": "ActivationTrack", "name": "Door", "clips": [{"start": 0, "duration": )" +
                         std::to_string(seconds) + R"(, "asset": {"type": "ActivationPlayableAsset"}}]}])",
                     name);
    }

    struct Cutscene {
        Ref<GameObject> root;
        engine::PlayableDirector* director = nullptr;
        TimelineStore* store = nullptr;
        TimelineController* controller = nullptr;
    };
    // Built inactive, then switched on: every component wakes in one step, store first.
    // `configure` runs before the switch (the authored state of the saved cutscene).
    Cutscene Make(engine::TimelineAsset* asset, const std::function<void(Cutscene&)>& configure = {}) {
        Cutscene c;
        c.root = GameObject::Create("Cutscene");
        c.root->SetActive(false);
        c.director = c.root->AddComponent<engine::PlayableDirector>();
        c.director->SetTimeline(asset);
        c.store = c.root->AddComponent<TimelineStore>();
        c.controller = c.root->AddComponent<TimelineController>();
        if (configure) configure(c);
        c.root->SetActive(true);
        return c;
    }

    std::vector<std::unique_ptr<engine::TimelineAsset>> assets_;
};

} // namespace cutscenetest
