#pragma once
// Test tracks and clips that log every callback with its local time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"

namespace timelinetest {

using namespace engine;

std::vector<std::string>& Log();

// What a logging clip does to its director from inside a callback.
enum class Action { None = 0, Stop = 1, Pause = 2, Destroy = 3, Rebuild = 4 };

class LogClip : public PlayableAsset {
    ENGINE_OBJECT(LogClip, PlayableAsset)
    std::string label = "clip";
    int caps = 0;              // ClipCaps bits
    double natural = 0.0;      // natural duration
    Action onPlay = Action::None;
    Action onFrame = Action::None;
    ExposedReference<GameObject> target;  // logged by name when it resolves
    bool logPrepare = false;

    Playable* CreatePlayable(PlayableGraph& graph, GameObject* owner) override;
    ClipCaps clipCaps() const override { return static_cast<ClipCaps>(caps); }
    double naturalDuration() const override { return natural; }
};

class LogTrack : public TrackAsset {
    ENGINE_OBJECT(LogTrack, TrackAsset)
    // When set, GatherProperties binds the track to the scene object of this name.
    std::string rebindTo;
    bool AcceptsClip(const TypeInfo& t) const override { return t.IsA(LogClip::StaticType()); }
    void GatherProperties(PlayableDirector& director) override;
};

class TimelineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FrameDriver::Reset();
        TimelineDirectors::Get().Reset();
        RegisterCoreTypes();
        RegisterTimelineTypes();
        LogClip::StaticType();
        LogTrack::StaticType();
        FrameDriver::SetTargetFrameRate(4);  // 0.25 s frames, exact in binary
        Log().clear();
    }
    void TearDown() override {
        FrameDriver::Reset();
        TimelineDirectors::Get().Reset();
        assets_.clear();
    }

    TimelineAsset* Asset(const std::string& tracksJson, const std::string& extra = "") {
        std::string text = R"({"format": "pennacrest-timeline", "version": 1)" + extra + R"(, "tracks": )" + tracksJson + "}";
        std::string error;
        auto a = TimelineAsset::Parse(text, "Assets/Timeline/Test.timeline", error);
        EXPECT_TRUE(a) << error;
        if (!a) return nullptr;
        assets_.push_back(std::move(a));
        return assets_.back().get();
    }
    // A director on a new object, not playing on awake.
    PlayableDirector* MakeDirector(TimelineAsset* asset, const char* name = "Director") {
        Ref<GameObject> go = GameObject::Create(name);
        auto* d = go->AddComponent<PlayableDirector>();
        d->playOnAwake = false;
        d->SetTimeline(asset);
        return d;
    }
    static std::vector<std::string> Take() {
        auto l = Log();
        Log().clear();
        return l;
    }

    std::vector<std::unique_ptr<TimelineAsset>> assets_;
};

} // namespace timelinetest
