// Image and audio clips over real bundles in release mode: the image clip loads its sprite
// through the asset loader and sizes the image to it; the audio clips play cutscene music (which
// fades out when the clip stops), 2D sounds and 3D sounds at the local position of the track's
// object; a cutscene destroyed mid-play puts time back to normal speed and fades its music out.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/resources/ResourceHelperTestSupport.h"
#include "timeline/TimelineModule.h"
#include "timeline/TimelineStore.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
namespace fs = std::filesystem;

class CutsceneMediaClips : public bundletest::BundleTest {
protected:
    void WriteContent(const fs::path& content) override {
        testcontent::WriteFile(content / "Assets/UI/icons.png", testcontent::Png(8, 4));
        testcontent::WriteFile(content / "Assets/UI/icons.png.sprites.json",
                               R"({"sprites": [{"name": "shield", "rect": [4, 0, 4, 4], "pivot": [0, 0]}]})");
        testcontent::WriteFile(content / "Assets/Audio/hit.wav", testcontent::Wav(1, 8000, 4000));
        testcontent::WriteFile(content / "Assets/Music/theme.wav", testcontent::Wav(1, 8000, 16000));
        testcontent::WriteFile(content / "bundles.json", R"({"bundles": {"ui": ["Assets/UI/**"], "audio": ["Assets/Audio/*.wav"],
            "music": ["Assets/Music/*.wav"]}})");
    }
    void SetUp() override {
        BundleTest::SetUp();
        RegisterTimelineFrameworkTypes();
        engine::AudioMixer::ResetCurrent();
        AudioManager::ResetInstance();
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        AudioManager::ResetInstance();
        engine::AudioMixer::ResetCurrent();
        BundleTest::TearDown();
    }
    // A cutscene root (director and store) playing `tracks`, switched on in one step.
    engine::PlayableDirector* Cutscene(const std::string& tracks, double duration, std::vector<std::pair<std::string, engine::Object*>> bind) {
        std::string error;
        asset_ = engine::TimelineAsset::Parse(R"({"format": "pennacrest-timeline", "version": 1, "duration": )" + std::to_string(duration) +
                                                  R"(, "tracks": )" + tracks + "}",
                                              "Assets/Timeline/Media.timeline", error);
        EXPECT_TRUE(asset_) << error;
        Ref<GameObject> root = GameObject::Create("Cutscene");
        root->SetActive(false);
        auto* d = root->AddComponent<engine::PlayableDirector>();
        d->SetTimeline(asset_.get());
        root->AddComponent<TimelineStore>();
        for (auto& [track, object] : bind) d->SetGenericBinding(asset_->FindTrack(track), object);
        {
            engine::ScopedLogCapture quiet;  // no caption file for this cutscene
            root->SetActive(true);
        }
        return d;
    }
    std::unique_ptr<engine::TimelineAsset> asset_;
};

TEST_F(CutsceneMediaClips, AnImageClipLoadsItsSpriteAndSizesTheImageToIt) {
    Ref<GameObject> panel = GameObject::Create("Panel", nullptr, &engine::RectTransform::StaticType());
    Ref<GameObject> child = GameObject::Create("Image", panel->transform(), &engine::RectTransform::StaticType());
    auto* image = child->AddComponent<engine::Image>();
    Ref<GameObject> other = GameObject::Create("Other", nullptr, &engine::RectTransform::StaticType());
    auto* reference = other->AddComponent<engine::Image>();
    Cutscene(R"([{"type": "AutoImageTrack", "name": "Pic", "clips": [
        {"start": 0.05, "duration": 1, "asset": {"type": "AutoImageAssets", "spritePath": "Assets/UI/icons.png"}}]}])", 2,
             {{"Pic", panel.get()}});
    Frame();
    EXPECT_FALSE(image->sprite().object);
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_TRUE(image->sprite().object);
    EXPECT_EQ(image->sprite().path, "Assets/UI/icons.png");
    reference->SetSprite(image->sprite());
    reference->SetNativeSize();
    const auto* rt = dynamic_cast<engine::RectTransform*>(child->transform());
    const auto* want = dynamic_cast<engine::RectTransform*>(other->transform());
    EXPECT_EQ(rt->sizeDelta(), want->sizeDelta());
    EXPECT_NE(rt->sizeDelta(), (engine::Vector2{100, 100}));
}

TEST_F(CutsceneMediaClips, AudioClipsPlayMusicAndSoundsAndTheMusicFadesOutAtTheClipsEnd) {
    // The speaker sits under a moved parent: the 3D sound plays at its local position.
    Ref<GameObject> parent = GameObject::Create("Stage");
    parent->transform()->SetPosition({100, 0, 0});
    Ref<GameObject> speaker = GameObject::Create("Speaker", parent->transform());
    speaker->transform()->SetLocalPosition({1, 2, 3});
    Cutscene(R"([{"type": "CGAudioTrack", "name": "Sound", "clips": [
        {"start": 0, "duration": 0.5, "asset": {"type": "CGAudioAsset", "audioType": 1, "audioPath": "Assets/Music/theme.wav"}},
        {"start": 0.1, "duration": 0.2, "asset": {"type": "CGAudioAsset", "audioType": 3, "audioPath": "Assets/Audio/hit.wav"}}]}])",
             3, {{"Sound", speaker.get()}});
    AudioManager* am = AudioManager::GetInstance();
    ASSERT_TRUE(GameObject::Find("Audios"));  // the track initialised the manager at graph build
    ASSERT_TRUE(FramesUntil([&] { return am->musicSource(0)->isPlaying(); }));
    EXPECT_EQ(am->refMusicName(0), "Assets/Music/theme.wav");
    ASSERT_TRUE(FramesUntil([&] { return !am->runningAudio().empty(); }));
    const RunningAudio& hit = am->runningAudio().front();
    EXPECT_EQ(hit.path, "Assets/Audio/hit.wav");
    EXPECT_EQ(hit.source->transform()->position(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(hit.source->loop());
    // Past 0.5 s the music clip stops: the channel fades out from where it was.
    for (int i = 0; i < 40; ++i) Frame();
    const float before = am->musicSource(0)->volume();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LT(am->musicSource(0)->volume(), before);
}

TEST_F(CutsceneMediaClips, ACutsceneDestroyedMidPlayRestoresTimeAndFadesItsMusicOut) {
    engine::PlayableDirector* d = Cutscene(R"([{"type": "CGAudioTrack", "name": "Sound", "clips": [
        {"start": 0, "duration": 30, "asset": {"type": "CGAudioAsset", "audioType": 1, "audioPath": "Assets/Music/theme.wav"}}]},
        {"type": "MiscTrack", "name": "Slow", "clips": [{"start": 0, "duration": 30, "asset": {"type": "TimeScaleAsset", "timeScale": 0.5}}]}])",
                                           40, {});
    AudioManager* am = AudioManager::GetInstance();
    ASSERT_TRUE(FramesUntil([&] { return am->musicSource(0)->isPlaying(); }));
    for (int i = 0; i < 200; ++i) Frame();  // the music's fade-in (3 s) is well under way
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    engine::Object::Destroy(d->gameObject());
    Frame();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    const float before = am->musicSource(0)->volume();
    EXPECT_GT(before, 0.0f);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LT(am->musicSource(0)->volume(), before);
}

}  // namespace
