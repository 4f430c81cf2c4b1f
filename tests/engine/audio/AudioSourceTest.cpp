// The audio state, without output: clocks, looping, pausing, one-shots, enabling, destroyed
// clips, gain and the voice limit.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace engine;

namespace {

// The fixture owns the clips and the sources only refer to them, so a test can destroy a clip in
// use by resetting its pointer. The WAV files are written once for the suite, while the clips are
// loaded again in every SetUp.
class AudioStateTest : public ::testing::Test {
protected:
    static inline std::unique_ptr<testsupport::TempDir> dir;
    static void SetUpTestSuite() {
        dir = std::make_unique<testsupport::TempDir>("pennacrest-audio-");
        audiotest::WriteWav(dir->path(), "one.wav", "tone", 48000, 1, "16", 1.0);
        audiotest::WriteWav(dir->path(), "short.wav", "tone", 22050, 2, "8", 0.25);
    }
    static void TearDownTestSuite() { dir.reset(); }
    // Also called by hand for each row of a table test, so it must clear what the previous row
    // left. The driver and mixer are reset before the assignments below destroy the old clips.
    void SetUp() override {
        FrameDriver::Reset();
        AudioMixer::ResetCurrent();
        FrameDriver::SetTargetFrameRate(50);  // 0.02 s frames: exact clocks
        one = audiotest::LoadClip((dir->path() / "one.wav").string());
        shortClip = audiotest::LoadClip((dir->path() / "short.wav").string());
    }
    void TearDown() override {
        FrameDriver::Reset();
        AudioMixer::ResetCurrent();
    }
    // The object stays inactive until the clip and the play-on-awake flag are set, because
    // activation is what starts the sound. Added to an active object, the component would be
    // enabled before it had a clip. The caller does not own the returned pointer.
    AudioSource* MakeSource(AudioClip* clip, bool playOnAwake = false) {
        Ref<GameObject> go = GameObject::Create("Src");
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->SetPlayOnAwake(playOnAwake);
        // The asset path is rebuilt from the clip's name, which LoadClip takes from the file stem:
        // "one" gives "Assets/Audio/one.wav".
        s->SetClip(AssetRef{"Assets/Audio/" + clip->name() + ".wav", Ref<Object>(clip)});
        go->SetActive(true);
        return s;
    }
    std::unique_ptr<AudioClip> one, shortClip;
};

TEST_F(AudioStateTest, ClocksFollowUnscaledTimeTimesPitch) {
    // pitch, frames run, time scale -> expected time and whether it still plays
    struct Case {
        float pitch;
        bool loop;
        int frames;
        float timeScale;
        double time;
        bool playing;
    } cases[] = {
        {1.0f, false, 25, 1.0f, 0.5, true},
        {1.0f, false, 25, 0.0f, 0.5, true},    // time scale never slows sound
        {0.5f, false, 25, 1.0f, 0.25, true},
        {2.0f, false, 25, 1.0f, 0.0, false},   // 2 x 0.5 s reaches the 1 s end
        {2.0f, true, 30, 1.0f, 0.2, true},     // 1.2 s wraps to 0.2
        {1.0f, false, 49, 1.0f, 0.98, true},
        {1.0f, false, 50, 1.0f, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop << " frames " << c.frames);
        SetUp();
        Time::SetTimeScale(c.timeScale);
        AudioSource* s = MakeSource(one.get());
        s->SetPitch(c.pitch);
        s->SetLoop(c.loop);
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        // Expected time is frames x 0.02 s x pitch: 25 frames at pitch 0.5 give 0.25 s. A sound
        // that does not loop rewinds to 0 when it reaches its end, so a finished row expects time
        // 0 and not 1.
        FrameDriver::Run(c.frames);
        EXPECT_NEAR(s->time(), c.time, 1e-4);
        EXPECT_EQ(s->isPlaying(), c.playing);
        // Adding 0.5 before the floor rounds to the nearest sample, so a product just under a
        // whole number still matches. For 0.98 s it is 47040.
        EXPECT_EQ(s->timeSamples(), static_cast<std::int64_t>(std::floor(c.time * 48000 + 0.5)));
    }
}

TEST_F(AudioStateTest, PauseStopOneShotEnableAndDestroyedClip) {
    AudioSource* s = MakeSource(one.get());
    s->Play();
    FrameDriver::Run(10);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    FrameDriver::Run(10);
    EXPECT_NEAR(s->time(), 0.2, 1e-4);  // paused: the clock stood still
    // Playback resumes from the paused position: 0.2 s plus 5 frames of 0.02 s is 0.3 s.
    s->UnPause();
    FrameDriver::Run(5);
    EXPECT_NEAR(s->time(), 0.3, 1e-4);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // Unlike Pause, Stop rewinds the clock, and does so at once, without waiting for a frame.
    EXPECT_EQ(s->time(), 0.0f);

    // A one-shot on an idle source plays its own length, never loops, leaves the clip alone.
    s->SetLoop(true);
    s->PlayOneShot(shortClip.get(), 0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 1);
    // The clip lasts 0.25 s, so it is still sounding after 12 frames and has ended after the 13th,
    // at 0.26 s. The source's loop flag is on to show that it does not reach the one-shot.
    FrameDriver::Run(12);  // 0.24 s
    EXPECT_TRUE(s->isPlaying());
    FrameDriver::Run(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 0);
    // Stop cuts one-shots.
    s->PlayOneShot(shortClip.get());
    s->Stop();
    EXPECT_EQ(s->oneShotCount(), 0);

    // playOnAwake plays when enabled with a clip; disabling stops.
    AudioSource* awake = MakeSource(one.get(), true);
    EXPECT_TRUE(awake->isPlaying());
    awake->SetEnabled(false);
    EXPECT_FALSE(awake->isPlaying());
    awake->SetEnabled(true);
    EXPECT_TRUE(awake->isPlaying());
    Ref<GameObject> none = GameObject::Create("NoClip");
    EXPECT_FALSE(none->AddComponent<AudioSource>()->isPlaying());

    // A clip destroyed while playing (its bundle unloaded) stops the source, no crash.
    FrameDriver::Run(1);
    // Both sources still refer to this clip. The frame before lets the mixer handle the voice with
    // a live clip, and the frame after is where it has to notice that the clip is gone.
    one.reset();
    FrameDriver::Run(1);
    EXPECT_FALSE(awake->isPlaying());
    EXPECT_EQ(AudioMixer::Current().playingVoiceCount(), 0);
}

TEST_F(AudioStateTest, ASoundStartedDuringAFrameAdvancesInThatFrame) {
    AudioSource* s = MakeSource(one.get());
    // The sound starts from inside the running frame, not before it, so that single frame must
    // already add its full 0.02 s.
    FrameDriver::StartStepTask([s] {
        s->Play();
        return false;
    });
    FrameDriver::RunFrame();
    EXPECT_NEAR(s->time(), 0.02, 1e-5);
}

TEST_F(AudioStateTest, PitchAtOrBelowZeroClampsWithAWarning) {
    AudioSource* s = MakeSource(one.get());
    for (float p : {0.0f, -2.0f}) {
        // The count is taken again for each value, so an error logged for either one would show
        // up.
        const std::size_t before = Debug::ErrorCount();
        s->SetPitch(p);
        EXPECT_FLOAT_EQ(s->pitch(), 0.01f);
        EXPECT_EQ(Debug::ErrorCount(), before);  // a warning, not an error
    }
}

TEST_F(AudioStateTest, GainFollowsRolloffAndBlend) {
    struct Case {
        AudioRolloffMode mode;
        float blend, distance, gain;
    } cases[] = {
        {AudioRolloffMode::Linear, 1.0f, 0.5f, 1.0f},    {AudioRolloffMode::Linear, 1.0f, 1.0f, 1.0f},
        {AudioRolloffMode::Linear, 1.0f, 5.5f, 0.5f},    {AudioRolloffMode::Linear, 1.0f, 10.0f, 0.0f},
        {AudioRolloffMode::Linear, 1.0f, 50.0f, 0.0f},   {AudioRolloffMode::Linear, 0.5f, 5.5f, 0.75f},
        {AudioRolloffMode::Linear, 0.0f, 10.0f, 1.0f},   {AudioRolloffMode::Logarithmic, 1.0f, 4.0f, 0.25f},
        {AudioRolloffMode::Logarithmic, 1.0f, 0.5f, 1.0f}, {AudioRolloffMode::Logarithmic, 1.0f, 40.0f, 0.1f},
    };
    AudioSource* s = MakeSource(one.get());
    s->SetMinDistance(1.0f);
    s->SetMaxDistance(10.0f);
    for (const Case& c : cases) {
        s->SetRolloffMode(c.mode);
        s->SetSpatialBlend(c.blend);
        // Linear gain is (max - distance) / (max - min): at 5.5 that is 4.5 / 9 = 0.5. The blend
        // mixes it with full level, so 0.5 gives 0.5 + 0.5 x 0.5 = 0.75. Logarithmic gain is min /
        // distance, with the distance held between min and max: 40 counts as 10 and gives 0.1.
        EXPECT_NEAR(AudioMixer::DistanceGain(*s, c.distance), c.gain, 1e-5)
            << "mode " << static_cast<int>(c.mode) << " blend " << c.blend << " distance " << c.distance;
    }
}

TEST_F(AudioStateTest, BeyondTheVoiceLimitTheLeastImportantGoVirtualAndKeepTime) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < AudioMixer::kMaxVoices + 4; ++i) {
        AudioSource* s = MakeSource(one.get());
        s->SetLoop(true);
        // A higher number means less important. The first two sources lose on priority, and the
        // other two virtual places have to be decided by start order.
        s->SetPriority(i < 2 ? 200 : 128);
        sources.push_back(s);
        s->Play();
    }
    FrameDriver::Run(5);
    AudioMixer& m = AudioMixer::Current();
    EXPECT_EQ(m.playingVoiceCount(), AudioMixer::kMaxVoices + 4);
    EXPECT_EQ(m.virtualVoiceCount(), 4);
    // Priority 200 loses first, then among equals the earliest started.
    EXPECT_TRUE(sources[0]->isVirtual());
    EXPECT_TRUE(sources[1]->isVirtual());
    EXPECT_TRUE(sources[2]->isVirtual());
    EXPECT_TRUE(sources[3]->isVirtual());
    EXPECT_FALSE(sources[4]->isVirtual());
    EXPECT_FALSE(sources.back()->isVirtual());
    EXPECT_NEAR(sources[0]->time(), 0.1, 1e-4);  // silent, still advancing
    // Stopping an audible source frees one real voice. It goes to the virtual source that ranks
    // highest, sources[3], which started later than sources[2] and has a better priority than the
    // first two.
    sources.back()->Stop();
    FrameDriver::Run(1);
    EXPECT_EQ(m.virtualVoiceCount(), 3);
    EXPECT_FALSE(sources[3]->isVirtual());
}

} // namespace
