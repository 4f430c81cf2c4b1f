// The director from scripts: its described members, playback methods and enumerations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/StandardTracks.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::PlayableDirector;
using engine::Ref;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

class TimelineScripts : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        EngineScriptTest::SetUp();
        engine::FrameDriver::Reset();
        // Four frames a second make steps of 0.25, which binary holds exactly, so times can be
        // compared without a tolerance.
        engine::FrameDriver::SetTargetFrameRate(4);
        std::string error;
        asset = engine::TimelineAsset::Parse(R"({"format": "pennacrest-timeline", "version": 1, "tracks": [
            {"type": "ActivationTrack", "name": "Lamp", "clips": [
              {"start": 0.25, "duration": 0.5, "asset": {"type": "ActivationPlayableAsset"}}]}]})",
                                             "Assets/Timeline/Lamp.timeline", error);
        // Stops the set-up when parsing fails, since the next line uses the asset.
        ASSERT_TRUE(asset) << error;
        asset->SetName("Lamp");
        go = GameObject::Create("Stage");
        director = go->AddComponent<PlayableDirector>();
        // The director must wait for the script's own Play, so the first test can see it paused.
        director->playOnAwake = false;
        director->SetTimeline(asset.get());
        lamp = GameObject::Create("LampObject");
        // Track and object have different names, so the binding checks can tell the one from the
        // other.
        director->SetGenericBinding(asset->FindTrack("Lamp"), lamp.get());
        SetGlobal("d", director);
    }
    void TearDown() override {
        engine::FrameDriver::Reset();
        EngineScriptTest::TearDown();
    }
    // Owned here while the director is given only a raw pointer. Members are destroyed after
    // TearDown, so the asset outlives the scene reset.
    std::unique_ptr<engine::TimelineAsset> asset;
    Ref<GameObject> go, lamp;
    PlayableDirector* director = nullptr;
};

TEST_F(TimelineScripts, ScriptsPlayAndReadTheDirector) {
    EXPECT_EQ(Eval<std::string>(lua, "d.playableAsset.name"), "Lamp");
    // The clip's start of 0.25 plus its length of 0.5.
    EXPECT_EQ(Eval<double>(lua, "d.duration"), 0.75);
    EXPECT_TRUE(Eval<bool>(lua, "d.state == PlayState.Paused"));
    EXPECT_EQ(Eval<std::string>(lua, "d.bindings[1].track"), "Lamp") << "bindings read as tables of records";
    EXPECT_TRUE(Eval<bool>(lua, "d.bindings[1].object.name == 'LampObject'"));
    lua.DoString("d.extrapolationMode = DirectorWrapMode.Hold; d.timeUpdateMode = DirectorUpdateMode.GameTime; d:Play()", "=t");
    EXPECT_EQ(director->extrapolationMode, engine::DirectorWrapMode::Hold);
    EXPECT_TRUE(Eval<bool>(lua, "d.state == PlayState.Playing"));
    for (int i = 0; i < 3; ++i) engine::FrameDriver::RunFrame();
    // Three frames leave the time at 0.5, not 0.75, so one of them adds nothing. 0.5 lies inside
    // the clip, so the lamp is active.
    EXPECT_EQ(Eval<double>(lua, "d.time"), 0.5);
    EXPECT_TRUE(lamp->activeSelf());
    lua.DoString("d:Pause()", "=t");
    EXPECT_TRUE(Eval<bool>(lua, "d.state == PlayState.Paused"));
    lua.DoString("d:Resume(); d.time = 1.5; d:Evaluate()", "=t");
    // 1.5 is past the end at 0.75, yet with Hold the time is read back as it was set.
    EXPECT_EQ(director->time(), 1.5);
    lua.DoString("d:Stop()", "=t");
    EXPECT_EQ(Eval<double>(lua, "d.time"), 0.0);
    // Stop rewinds the time and also drops the graph, unlike Pause.
    EXPECT_FALSE(director->HasGraph());
    EXPECT_NE(ErrorOf(lua, "d.state = PlayState.Playing").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "d.duration = 3").find("read-only"), std::string::npos);
    // A run is playing; tests may clear it (content authored outside play behaves differently).
    EXPECT_TRUE(Eval<bool>(lua, "Application.isPlaying"));
    engine::Application::SetIsPlaying(false);
    EXPECT_FALSE(Eval<bool>(lua, "Application.isPlaying"));
    // The flag is shared by the process, so it is put back for the tests that follow.
    engine::Application::Reset();
    EXPECT_TRUE(engine::Application::isPlaying());
}

}  // namespace
