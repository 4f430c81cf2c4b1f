// The skill clip of cutscenes: nothing without a source (or outside play); otherwise the skill
// from its data file, reset and played when the clip starts, stopped at once when it ends or
// the cutscene pauses, aimed at the bound target transform or at the clip's point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "engine/timeline/PlayableDirector.h"
#include "skills/Skill.h"
#include "skills/SkillLocation.h"
#include "skills/SkillManager.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "timeline/SkillClip.h"
#include "timeline/TimelineModule.h"

namespace {

using namespace engine;

// Fixture with a 3 s cutscene whose one skill clip covers 0.5 s to 1.5 s. The tests bind the
// track, play the director and read the skill manager between frames.
class SkillClip : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterTimelineFrameworkTypes();
        // At 4 frames a second a frame is 0.25 s, so the clip's edges fall exactly on frames: 0.5
        // is the third frame and 1.5 the seventh.
        FrameDriver::SetTargetFrameRate(4);
        // No entry component: skills come from the project's data folder.
        Application::SetDataPath(dir_.path().string());
        // The path below Data/SkillData, without its extension, is the skillName the clip asks
        // for; rename one and the other must follow.
        testsupport::WriteFile(dir_.path() / "Data/SkillData/Hero/slash.json", R"({"name": "slash", "maxLifeTime": 30})");
        std::string error;
        // exposedName 4 is the id a test passes to SetReferenceValue to supply the target
        // transform. With no value for it, the skill aims at positionTarget, (0, 0, 9).
        asset_ = TimelineAsset::Parse(R"({"format": "pennacrest-timeline", "version": 1, "duration": 3, "tracks": [
            {"type": "SkillTrack", "name": "Skill", "clips": [{"start": 0.5, "duration": 1, "asset": {"type": "SkillAsset",
              "skillName": "Hero/slash", "positionTarget": [0, 0, 9], "transformTarget": {"exposedName": 4}}}]}]})",
                                      "Assets/Timeline/Skill.timeline", error);
        ASSERT_TRUE(asset_) << error;
        hero_ = GameObject::Create("Hero");
        foe_ = GameObject::Create("Foe");
        foe_->transform()->SetPosition({3, 0, 0});
        Ref<GameObject> root = GameObject::Create("Cutscene");
        director_ = root->AddComponent<PlayableDirector>();
        // Playback waits for Play so that a test can set its bindings first.
        director_->playOnAwake = false;
        // The director gets a plain pointer while the fixture keeps ownership, so asset_ has to
        // last as long as the director uses it.
        director_->SetTimeline(asset_.get());
    }
    // The manager is a singleton; a skill left running would be counted by the next test.
    void TearDown() override { SkillManager::GetInstance()->Clear(); }
    SkillManager& Manager() { return *SkillManager::GetInstance(); }

    // Declared first, so it is destroyed last, after the asset and the object handles below.
    ScopedEngine engine_;
    testsupport::TempDir dir_{"pennacrest-skillclip-"};
    std::unique_ptr<TimelineAsset> asset_;
    Ref<GameObject> hero_, foe_;
    PlayableDirector* director_ = nullptr;
};

TEST_F(SkillClip, PlaysFromTheClipsStartAndStopsAtOnceAtItsEnd) {
    director_->SetGenericBinding(asset_->FindTrack("Skill"), hero_.get());
    director_->SetReferenceValue(4, foe_->transform());
    director_->Play();
    FrameDriver::RunFrame();  // 0
    FrameDriver::RunFrame();  // 0.25
    EXPECT_EQ(Manager().RunningCount(), 0);
    FrameDriver::RunFrame();  // 0.5: the clip starts
    ASSERT_EQ(Manager().RunningCount(), 1);
    // This shared pointer keeps the skill readable after the manager drops it.
    std::shared_ptr<Skill> skill = Manager().skillList[0];
    EXPECT_TRUE(skill->playing);
    EXPECT_FALSE(skill->isFinish);
    ASSERT_TRUE(skill->_source && skill->_target);
    EXPECT_EQ(skill->_source->GetPosition(), hero_->transform()->position());
    EXPECT_EQ(skill->_target->GetPosition(), (Vector3{3, 0, 0}));
    for (int i = 0; i < 4; ++i) FrameDriver::RunFrame();  // 1.5: the clip ends
    EXPECT_TRUE(skill->IsFinish());
    Manager().FixedStep();  // a finished skill leaves the manager at its next step
    EXPECT_EQ(Manager().RunningCount(), 0);
}

TEST_F(SkillClip, PausingTheCutsceneStopsTheSkillAndAnUnresolvedTargetIsThePoint) {
    director_->SetGenericBinding(asset_->FindTrack("Skill"), hero_.get());
    director_->Play();
    // The fourth frame is at 0.75 s, one frame into the clip.
    for (int i = 0; i < 4; ++i) FrameDriver::RunFrame();
    ASSERT_EQ(Manager().RunningCount(), 1);
    std::shared_ptr<Skill> skill = Manager().skillList[0];
    EXPECT_EQ(skill->_target->GetPosition(), (Vector3{0, 0, 9}));
    EXPECT_FALSE(skill->IsFinish());
    // No frame runs between the pause and the check, so the stop has to happen inside Pause
    // itself.
    director_->Pause();
    EXPECT_TRUE(skill->IsFinish());
}

TEST_F(SkillClip, NothingPlaysWithoutASourceOrOutsidePlay) {
    struct Case {
        const char* name;
        bool bindHero;
        bool playing;
    };
    const Case cases[] = {{"unbound track", false, true}, {"bound to a component", false, true}, {"not playing", true, false}};
    for (const Case& c : cases) {
        director_->Stop();
        Application::SetIsPlaying(c.playing);
        Object* bound = c.bindHero ? static_cast<Object*>(hero_.get()) : nullptr;
        // The hero's transform replaces the null set above: a component of the right object is
        // still no source, as the track wants the GameObject.
        if (std::string(c.name) == "bound to a component") bound = hero_->transform();
        director_->SetGenericBinding(asset_->FindTrack("Skill"), bound);
        director_->Play();
        // Five frames reach 1.0 s in normal play, the middle of the clip, where a skill started by
        // mistake would still be running.
        for (int i = 0; i < 5; ++i) FrameDriver::RunFrame();
        EXPECT_EQ(Manager().RunningCount(), 0) << c.name;
    }
    // The last case turned play off for the whole application, so it is turned on again.
    Application::SetIsPlaying(true);
}

}  // namespace
