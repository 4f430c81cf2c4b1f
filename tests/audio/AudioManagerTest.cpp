// The audio manager over real bundles (release mode): the Audios tree, music channels and
// fades, volume settings, 2D and speech, pooled 3D sounds with their limits, and the script face.
#include <gtest/gtest.h>

#include "audio/AudioBindings.h"
#include "audio/AudioManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/resources/ResourceHelperTestSupport.h"

using engine::AudioSource;
using engine::Ref;
using engine::Vector3;

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh mixer and a fresh manager over its own copy of the content, while the
// generated wav files are shared by the whole suite. Tests move time forward only by running
// frames, so every wait is a number of frames and not wall-clock time.
class AudioManagerTest : public bundletest::BundleTest {
protected:
    static inline std::unique_ptr<testsupport::TempDir> wavs;
    static void SetUpTestSuite() {
        wavs = std::make_unique<testsupport::TempDir>("pennacrest-audio-wavs-");
        // The clip lengths matter to the tests: music_a lasts 4.0 s and music_b 2.0 s, so a length
        // alone tells which track a channel holds. A hit of 0.1 s is over after a few frames.
        audiotest::WriteWav(wavs->path(), "music_a.wav", "tone", 22050, 2, "16", 4.0);
        audiotest::WriteWav(wavs->path(), "music_b.wav", "tone", 22050, 1, "16", 2.0, 330.0);
        audiotest::WriteWav(wavs->path(), "hit.wav", "tone", 22050, 1, "16", 0.1, 880.0);
    }
    static void TearDownTestSuite() { wavs.reset(); }
    // Each music track sits in a bundle of its own, so Count("music/a") and Count("music/b") move
    // independently and show which track was loaded or given back.
    void WriteContent(const fs::path& content) override {
        const fs::path audio = content / "Assets/Audio";
        fs::create_directories(audio);
        for (const char* name : {"music_a.wav", "music_b.wav", "hit.wav"}) fs::copy_file(wavs->path() / name, audio / name);
        testcontent::WriteFile(content / "bundles.json",
                               R"({"bundles": {"music/a": ["Assets/Audio/music_a.wav"], "music/b": ["Assets/Audio/music_b.wav"],
                                   "sfx": ["Assets/Audio/hit.wav"]}})");
    }
    void SetUp() override {
        BundleTest::SetUp();
        // The mixer and the former manager go before Init builds the audio sources, and am is
        // fetched after the reset so that it points at this test's manager. TearDown drops the
        // manager first and the mixer after it, while the base fixture is still up.
        engine::AudioMixer::ResetCurrent();
        AudioManager::ResetInstance();
        am = AudioManager::GetInstance();
        am->Init();
    }
    void TearDown() override {
        AudioManager::ResetInstance();
        engine::AudioMixer::ResetCurrent();
        BundleTest::TearDown();
    }
    // Plays music on a channel and runs frames until its clip is on.
    void Music(int index, const std::string& path, Callback<float> next = {}) {
        am->PlayBGM(index, path, next);
        // A failed ASSERT leaves only this helper, not the calling test, so the path is printed to
        // show which start timed out.
        ASSERT_TRUE(FramesUntil([&] { return am->musicSource(index)->isPlaying(); })) << path;
    }
    void Seconds(double s) {
        // Counts 60 frames to a second and rounds to the nearest frame: 0.2 s gives 12.5, cut to
        // 12 frames, and 3.1 s gives 186.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) engine::FrameDriver::RunFrame();
    }
    static constexpr const char* A = "Assets/Audio/music_a.wav";
    static constexpr const char* B = "Assets/Audio/music_b.wav";
    static constexpr const char* Hit = "Assets/Audio/hit.wav";
    AudioManager* am = nullptr;
};

TEST_F(AudioManagerTest, InitBuildsTheAudiosTreeOnceWithItsSettings) {
    engine::GameObject* root = engine::GameObject::Find("Audios");
    ASSERT_TRUE(root);
    const char* names[] = {"AudioBGM0", "AudioBGM1", "AudioSpeech", "Audio2D", "Audio3D", "AudioPool"};
    ASSERT_EQ(root->transform()->childCount(), 6);
    // Children are compared by index, so the order in which Init creates them is part of the
    // check.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(root->transform()->GetChild(i)->gameObject()->name(), names[i]);
    for (int i = 0; i < 2; ++i) {
        AudioSource* m = am->musicSource(i);
        EXPECT_TRUE(m->loop());
        // The music scale 0.75 times the initial setting of 1. The 0.6 of the 2D and 3D sources
        // comes about in the same way.
        EXPECT_FLOAT_EQ(m->volume(), 0.75f);
        EXPECT_EQ(m->spatialBlend(), 0.0f);
    }
    EXPECT_FALSE(am->speechSource()->playOnAwake());
    EXPECT_FLOAT_EQ(am->source2D()->volume(), 0.6f);
    AudioSource* t = am->source3DTemplate();
    EXPECT_EQ(t->spatialBlend(), 1.0f);
    EXPECT_EQ(t->minDistance(), 1.0f);  // not the exposed 15
    EXPECT_EQ(t->maxDistance(), 200.0f);
    EXPECT_EQ(t->rolloffMode(), engine::AudioRolloffMode::Linear);
    EXPECT_EQ(t->spread(), 360.0f);
    EXPECT_FLOAT_EQ(t->volume(), 0.6f);
    // A second Init must leave the tree as it is; building it again would add to the six children.
    am->Init();
    EXPECT_EQ(root->transform()->childCount(), 6);

    // The tree survives a scene change; what belonged to the scene does not.
    Ref<engine::GameObject> local = engine::GameObject::Create("SceneThing");
    // The local root above is a GameObject pointer and hides the fixture's folder of the same
    // name, hence the BundleTest:: prefix.
    testcontent::WriteFile(BundleTest::root / "Next.scene", R"({"name": "Next", "roots": [{"name": "Floor"}]})");
    engine::SceneManager::RegisterScene("Next", (BundleTest::root / "Next.scene").string());
    ASSERT_TRUE(engine::SceneManager::LoadScene("Next").IsValid());
    Frame();
    // A Ref tests false once its object is destroyed, so this shows that the scene's own object
    // went with the old scene.
    EXPECT_FALSE(local);
    EXPECT_TRUE(engine::GameObject::Find("Floor"));
    ASSERT_TRUE(engine::GameObject::Find("Audios"));
    EXPECT_TRUE(am->source3DTemplate());
    // A looping play returns its source, so a non-null result proves that the surviving template
    // and pool still work after the load.
    EXPECT_TRUE(am->PlayAudio3D(Hit, {}, true));
}

TEST_F(AudioManagerTest, ThreeOfOnePathInAFrameAndSteadyPlayMakesNoSource) {
    // Null does not mean refused here: a sound that does not loop never hands out its source. The
    // first two calls play and the third meets maxCountPerClip, which is 2, so only the counts
    // below tell them apart.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(am->PlayAudio3D(Hit, {3, 0, 4}), nullptr);
    EXPECT_EQ(am->runningAudio().size(), 2u);
    EXPECT_EQ(am->clipRunningCount[Hit], 2);
    EXPECT_EQ(am->sourcesCreated(), 2);
    am->PlayAudio3D(Hit, {3, 0, 4});
    EXPECT_EQ(am->runningAudio().size(), 2u);  // still refused
    Seconds(0.2);                                // both 0.1 s hits end; Update collects them
    EXPECT_EQ(am->runningAudio().size(), 0u);
    // at() throws if the key is gone, whereas operator[] would insert a zero and hide that the
    // entry had been erased.
    EXPECT_EQ(am->clipRunningCount.at(Hit), 0);  // kept at 0
    // Three more rounds of two hits must be served from the two sources made at the start, each
    // round waiting until Update has put them back in the pool.
    for (int round = 0; round < 3; ++round) {
        am->PlayAudio3D(Hit, {0, 0, 1});
        am->PlayAudio3D(Hit, {0, 0, 1});
        EXPECT_EQ(am->runningAudio().size(), 2u);
        Seconds(0.2);
    }
    EXPECT_EQ(am->sourcesCreated(), 2);
    EXPECT_EQ(am->poolCountAll(), 2);
    // A looping sound is handed to the caller, placed, at the 3D volume.
    am->SetEffectVolume(50);
    AudioSource* loop = am->PlayAudio3D(Hit, {3, 0, 4}, true);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->loop());
    EXPECT_FLOAT_EQ(loop->volume(), 0.3f);
    EXPECT_EQ(loop->transform()->position(), (Vector3{3, 0, 4}));
    EXPECT_EQ(loop->gameObject()->name(), "Audio3D(Clone)");
    EXPECT_EQ(loop->transform()->parent()->gameObject()->name(), "AudioPool");
    // Five times the clip's length, so a sound that did not loop would have been collected long
    // before.
    Seconds(0.5);
    EXPECT_EQ(am->runningAudio().size(), 1u);
    // The caller ends a looping sound by stopping the source itself. Update notices within the
    // next three frames and takes the record back without any call to the manager.
    loop->Stop();
    Seconds(0.05);
    EXPECT_EQ(am->runningAudio().size(), 0u);
}

TEST_F(AudioManagerTest, TheGroupLimitRefusesOnlyGroupsThatPlayedOnceTwelveRun) {
    // Lifts the limit per clip out of the way, since every play here uses the same path and would
    // otherwise be refused at the third. Only maxRunningAudio, 12, is left to refuse anything.
    am->maxCountPerClip = 100;
    // Looping sounds never end by themselves, so the running count stays exact throughout the
    // test.
    for (int i = 0; i < 11; ++i) am->PlayAudio3D(Hit, {}, true);
    am->PlayAudio3D(Hit, {}, true, 7);  // 12th, group 7's first play
    EXPECT_EQ(am->runningAudio().size(), 12u);
    EXPECT_EQ(am->PlayAudio3D(Hit, {}, true, 7), nullptr);  // 12 run and 7 has played
    EXPECT_EQ(am->runningAudio().size(), 12u);
    EXPECT_TRUE(am->PlayAudio3D(Hit, {}, true, 9));  // never played: allowed
    EXPECT_TRUE(am->PlayAudio3D(Hit, {}, true));     // ungrouped: never refused by the limit
    EXPECT_EQ(am->runningAudio().size(), 14u);
    // Still 1 because the refused second play of group 7 was not counted.
    EXPECT_EQ(am->groupRunningCount[7], 1);
    EXPECT_EQ(am->groupRunningCount[9], 1);
}

TEST_F(AudioManagerTest, AClipThatFailsToLoadAndADestroyedPooledSource) {
    {
        // Takes in what the failed load logs, as the failure is intended here.
        engine::ScopedLogCapture quiet;
        EXPECT_EQ(am->PlayAudio3D("Assets/Audio/missing.wav", {}), nullptr);
    }
    EXPECT_EQ(am->runningAudio().size(), 1u);  // the record is taken ...
    EXPECT_EQ(am->clipRunningCount["Assets/Audio/missing.wav"], 1);
    Frame();
    EXPECT_EQ(am->runningAudio().size(), 0u);  // ... and collected by the next Update
    EXPECT_EQ(am->clipRunningCount["Assets/Audio/missing.wav"], 0);
    // The pooled record's source is destroyed (a scene cleanup): the next play makes one.
    engine::GameObject* pool = engine::GameObject::Find("Audios/AudioPool");
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->transform()->childCount(), 1);
    // DestroyImmediate removes the object at once, so the pool holds a record whose source is
    // already dead when the next play asks for one.
    engine::Object::DestroyImmediate(pool->transform()->GetChild(0)->gameObject());
    AudioSource* again = am->PlayAudio3D(Hit, {}, true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isPlaying());
    // One source was made for the missing clip and one to replace it after the destruction.
    EXPECT_EQ(am->sourcesCreated(), 2);
}

TEST_F(AudioManagerTest, MusicFadesOnUnscaledTimeAndVolumeSettings) {
    engine::Time::SetTimeScale(0.0f);  // slow motion (stopped time) does not stretch the fade
    float length = -1.0f;
    Music(0, A, Callback<float>([&](float l) { length = l; }));
    EXPECT_FLOAT_EQ(length, 4.0f);  // at once, before the fade ends
    EXPECT_TRUE(am->IsFading(0));
    // The fade has only just begun, so the volume is still below half of its target, 0.375.
    EXPECT_LT(am->GetMusicVolume(), 0.75f * 0.5f);
    EXPECT_FALSE(am->musicSource(0)->loop());  // a next-track callback: plays once
    EXPECT_EQ(am->bgmPath, A);
    // The wait has to outlast the fade yet end before the 4.0 s clip does, because with a callback
    // the track plays once. If it had run out, the PlayBGM below would find a stopped channel and
    // start a new fade.
    Seconds(3.1);
    EXPECT_FALSE(am->IsFading(0));
    EXPECT_FLOAT_EQ(am->GetMusicVolume(), 0.75f);
    // The playing path again, without a callback: left playing, looping from now on.
    am->PlayBGM(0, A, {});
    EXPECT_TRUE(am->musicSource(0)->loop());
    EXPECT_FALSE(am->IsFading(0));
    am->SetMusicVolume(50);
    // 0.75 * 0.5 = 0.375. The setting reaches both channels, including channel 1, which has no
    // music.
    EXPECT_FLOAT_EQ(am->GetMusicVolume(), 0.375f);
    EXPECT_FLOAT_EQ(am->musicSource(1)->volume(), 0.375f);
    EXPECT_FLOAT_EQ(am->volumeSettingBGM, 0.5f);

    bool out = false;
    am->FadeOutBGM(0, Callback<>([&] { out = true; }));
    // The fade-out is checked on both sides of its end: after 1.0 s the music still plays and the
    // callback is pending, after 2.1 s in all the source has stopped and the callback has run.
    Seconds(1.0);
    EXPECT_FALSE(out);
    EXPECT_TRUE(am->musicSource(0)->isPlaying());
    Seconds(1.1);
    EXPECT_TRUE(out);
    EXPECT_FALSE(am->musicSource(0)->isPlaying());
}

TEST_F(AudioManagerTest, PlayBGMOfThePlayingPathAndOfTheStoppedOne) {
    Music(0, A);
    EXPECT_TRUE(am->musicSource(0)->loop());  // no callback: loops
    // The count is kept as a baseline, so the checks below compare against it and do not depend on
    // how many references one load takes.
    const int refs = Count("music/a");
    Seconds(0.5);
    const float t = am->musicSource(0)->time();
    am->PlayBGM(0, A, {});
    Frame();
    EXPECT_EQ(Count("music/a"), refs);                    // no reload
    EXPECT_GT(am->musicSource(0)->time(), t);             // not restarted
    am->StopBGM();
    EXPECT_FALSE(am->musicSource(0)->isPlaying());
    am->PlayBGM(0, A, {});                                 // same path, stopped: fades in again
    EXPECT_TRUE(am->musicSource(0)->isPlaying());
    // The clip stayed on the stopped channel, so the music is playing and fading straight after
    // the call, with no frames spent on loading.
    EXPECT_TRUE(am->IsFading(0));
    Frame();
    EXPECT_EQ(Count("music/a"), refs);
    // FadeInBGM calls back at once with the length; on a channel without a clip with 0.
    std::vector<float> got;
    am->FadeInBGM(0, Callback<float>([&](float l) { got.push_back(l); }));
    am->FadeInBGM(1, Callback<float>([&](float l) { got.push_back(l); }));
    EXPECT_EQ(got, (std::vector<float>{4.0f, 0.0f}));
    // Bad channels: nothing happens, no callback.
    am->FadeInBGM(2, Callback<float>([&](float l) { got.push_back(l); }));
    am->FadeOutBGM(-1, Callback<>([&] { got.push_back(-1); }));
    am->PlayBGM(5, B, Callback<float>([&](float l) { got.push_back(l); }));
    // Longer than a whole fade-out, so a callback that was merely delayed would have arrived by
    // now and made got larger than 2.
    Seconds(2.5);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(am->bgmPath, B);  // stored before the channel check, as scripts expect
    EXPECT_EQ(Count("music/b"), 0);
}

TEST_F(AudioManagerTest, EachChannelHoldsItsOwnMusicReference) {
    Music(0, A);
    const int refsA = Count("music/a");
    ASSERT_GT(refsA, 0);
    Music(1, B);
    // B on channel 1 does not give back A, which channel 0 still plays.
    EXPECT_EQ(Count("music/a"), refsA);
    EXPECT_EQ(am->refMusicName(0), A);
    EXPECT_EQ(am->refMusicName(1), B);
    EXPECT_TRUE(am->musicSource(0)->isPlaying());
    // A on channel 1 loads A there (never restarts channel 1's stale B) and gives back B.
    am->musicSource(1)->Stop();
    const int refsB = Count("music/b");
    am->PlayBGM(1, A, {});
    ASSERT_TRUE(FramesUntil([&] { return am->musicSource(1)->isPlaying(); }));
    // 4.0 s identifies A; the stale B would report 2.0.
    EXPECT_EQ(am->musicSource(1)->clipObject()->length(), 4.0f);
    EXPECT_EQ(Count("music/b"), refsB - 1);
    // PlayCGBGM is channel 0's music start without touching bgmPath.
    am->PlayCGBGM(B);
    // Channel 0 is already playing A, so waiting for isPlaying would succeed at once. The
    // reference name changes only when B has taken over.
    ASSERT_TRUE(FramesUntil([&] { return am->refMusicName(0) == B; }));
    EXPECT_EQ(am->bgmPath, A);
    am->StopCGBGM();
    Seconds(2.1);
    EXPECT_FALSE(am->musicSource(0)->isPlaying());
}

TEST_F(AudioManagerTest, SpeechAnd2DPlayAtTheChannelVolumeAndAnEmptyPathIsSilent) {
    {
        const engine::LogLevel was = engine::Debug::MinLevel();
        // Lowers the level so that even a debug message would be captured and break the check for
        // no records. The former level is restored afterwards because it is shared by all tests.
        engine::Debug::SetMinLevel(engine::LogLevel::Debug);
        engine::ScopedLogCapture log;
        am->PlayClick();
        Frame();
        EXPECT_TRUE(log->Records().empty());
        engine::Debug::SetMinLevel(was);
    }
    am->SetEffectVolume(50);
    am->PlayAudioSpeech(Hit, 1.0f);
    am->PlayAudio2D(Hit, 0.01f);
    // The hit lasts about six frames at 60 a second, so both sources are polled every frame to
    // catch them playing together.
    ASSERT_TRUE(FramesUntil([&] { return am->speechSource()->isPlaying() && am->source2D()->isPlaying(); }));
    EXPECT_FLOAT_EQ(am->speechSource()->volume(), 0.3f);  // the volume arguments are not applied
    EXPECT_FLOAT_EQ(am->source2D()->volume(), 0.3f);
    // 2D sounds run as one-shots on the shared source, so they are counted there and take nothing
    // from the 3D pool.
    EXPECT_EQ(am->source2D()->oneShotCount(), 1);
    am->StopSpeech();
    EXPECT_FALSE(am->speechSource()->isPlaying());
}

TEST_F(AudioManagerTest, ScriptsSeeEveryPublicField) {
    script::LuaState state;
    script::BindEngine(state.L());
    BindAudioManager(state.L());
    // A failed Lua assert surfaces as an exception, so this one check covers the whole script.
    // With maxCountPerClip at 1 the second hit returns nil, but a hit that does not loop does so
    // anyway; the count of 1 is what proves the refusal.
    EXPECT_NO_THROW(state.DoString(R"(
        local am = AudioManager.GetInstance()
        assert(am.maxCountPerClip == 2 and am.maxRunningAudio == 12 and am.minDistance == 15 and am.maxDistance == 200)
        assert(am.bgmPath == "" and math.abs(am.volumeScaleBGM - 0.75) < 1e-6 and math.abs(am.volumeScale2D - 0.6) < 1e-6)
        assert(math.abs(am.volumeScale3D - 0.6) < 1e-6 and am.volumeSettingBGM == 1 and am.volumeSetting2D == 1 and am.volumeSetting3D == 1)
        am:SetMusicVolume(50)
        assert(math.abs(am:GetMusicVolume() - 0.375) < 1e-6)
        am.maxCountPerClip = 1
        local s = am:PlayAudio3D("Assets/Audio/hit.wav", Vector3.New(1, 2, 3), true, 4)
        assert(s ~= nil and s.isPlaying and s.loop and s.spatialBlend == 1 and s.rolloffMode == AudioRolloffMode.Linear)
        assert(am:PlayAudio3D("Assets/Audio/hit.wav", Vector3.New(0, 0, 0)) == nil)
        assert(am.clipRunningCount["Assets/Audio/hit.wav"] == 1 and am.groupRunningCount[4] == 1)
        assert(HitAudioType.None == 1000 and HitMatType.Metal == 2)
        am:PlayHitAudio(Vector3.New(0, 0, 0), HitAudioType.Sword, HitMatType.Soft)
        s:Stop()
        assert(not s.isPlaying)
        AudioListener.volume = 0.5
        assert(AudioListener.volume == 0.5)
        local got
        am:FadeInBGM(1, function(l) got = l end)
        assert(got == 0)
    )"));
    // The script's assignment must reach the C++ object itself and not a copy made for Lua.
    EXPECT_EQ(am->maxCountPerClip, 1);
}

} // namespace
