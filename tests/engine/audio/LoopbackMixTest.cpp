// The mix OpenAL Soft's loopback device renders from the mixer's voices: levels, panning,
// pitch, silence after mute/stop/destroy, sample depths, exact frame lengths, the capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "engine/assets/MediaCodecs.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace engine;
using audiotest::Cycles;
using audiotest::Rms;

namespace {

// Renders through the loopback device, so a test can read the samples of each frame as numbers.
// Tests that compare several setups call SetUp themselves to begin each one with a fresh driver,
// mixer and listener.
class LoopbackMixTest : public ::testing::Test {
protected:
    static inline std::unique_ptr<testsupport::TempDir> dir;
    static std::string Path(const std::string& name) { return (dir->path() / name).string(); }
    // The driver variable has to be set before a device is opened. The last argument 0 means no
    // overwrite, so a value already in the environment wins.
    static void SetUpTestSuite() {
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        dir = std::make_unique<testsupport::TempDir>("pennacrest-mix-");
        audiotest::WriteWav(dir->path(), "tone16.wav", "tone", 48000, 1, "16", 1.0);
        audiotest::WriteWav(dir->path(), "tone8.wav", "tone", 48000, 1, "8", 1.0);
        audiotest::WriteWav(dir->path(), "tone24.wav", "tone", 48000, 1, "24", 1.0);
        audiotest::WriteWav(dir->path(), "tonef32.wav", "tone", 48000, 1, "f32", 1.0);
        audiotest::WriteWav(dir->path(), "tone22k.wav", "tone", 22050, 1, "16", 1.0);
        audiotest::WriteWav(dir->path(), "half.wav", "tone", 48000, 1, "16", 0.5);
        audiotest::WriteWav(dir->path(), "left.wav", "left", 44100, 2, "16", 1.0);
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override {
        FrameDriver::Reset();
        AudioMixer::ResetCurrent();
        FrameDriver::SetTargetFrameRate(60);
        ASSERT_TRUE(AudioMixer::Current().SetOutput(AudioOutput::Loopback));
        listener = GameObject::Create("Ears");
        listener->AddComponent<AudioListener>();
    }
    void TearDown() override {
        // The clips are destroyed first, while sources may still refer to them. SetUp does not
        // clear this list, so clips from earlier rows live until here.
        clips.clear();
        FrameDriver::Reset();
        AudioMixer::ResetCurrent();
    }
    AudioClip* Clip(const std::string& name) {
        clips.push_back(audiotest::LoadClip(Path(name)));
        // Growing the vector moves the owning pointers and not the clips, so pointers handed out
        // earlier stay valid.
        return clips.back().get();
    }
    // The object is activated last, so position, clip, blend and spread are in place before the
    // source is enabled. With the default blend of 0 the position has no effect on the level.
    // Every call loads a clip of its own.
    AudioSource* Source(const std::string& clip, Vector3 at = {}, float blend = 0.0f, float spread = 0.0f) {
        Ref<GameObject> go = GameObject::Create("Src");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        s->SetPlayOnAwake(false);
        AudioClip* c = Clip(clip);
        s->SetClip(AssetRef{"Assets/Audio/" + clip, Ref<Object>(c)});
        s->SetSpatialBlend(blend);
        s->SetSpread(spread);
        go->SetActive(true);
        return s;
    }
    // The block of the next frame.
    std::vector<float> Frame() {
        FrameDriver::RunFrame();
        // Returned by value, so a block kept by a test does not change when the next frame is
        // rendered.
        return AudioMixer::Current().lastBlock();
    }
    Ref<GameObject> listener;
    std::vector<std::unique_ptr<AudioClip>> clips;
};

TEST_F(LoopbackMixTest, EachFrameRendersExactlyItsUnscaledTime) {
    // A rate of 44 does not divide 48000: a frame is 1090.9 samples, so the remainder has to carry
    // over from block to block. Running as many frames as the rate makes one second, which must
    // come to 48000 samples within one.
    for (int fps : {60, 44, 30}) {
        SetUp();
        FrameDriver::SetTargetFrameRate(fps);
        Time::SetTimeScale(0.25f);  // scaled time does not matter
        FrameDriver::Run(fps);
        EXPECT_NEAR(static_cast<double>(AudioMixer::Current().renderedSamples()), 48000.0, 1.0) << fps << " fps";
    }
    EXPECT_EQ(AudioMixer::Current().lastBlock().size() % 2, 0u);
}

TEST_F(LoopbackMixTest, TwoDMonoIsCentredAndDepthsPlayAlike) {
    double reference = 0.0;
    for (const char* name : {"tone16.wav", "tone8.wav", "tone24.wav", "tonef32.wav", "tone22k.wav"}) {
        SetUp();
        AudioSource* s = Source(name);
        s->Play();
        // The first block after Play is thrown away, so levels are measured on a settled one.
        Frame();
        std::vector<float> b = Frame();
        const double l = Rms(b, 0), r = Rms(b, 1);
        // Stops here on silence, which would otherwise make the ratios below meaningless.
        ASSERT_GT(l, 0.05) << name;
        EXPECT_NEAR(r / l, 1.0, 0.02) << name;
        // The first file sets the level that the other depths and the 22050 Hz file are compared
        // with.
        if (reference == 0.0) reference = l;
        EXPECT_NEAR(l / reference, 1.0, 0.02) << name;
    }
    // Stereo clips are not panned: the left-only file stays left.
    SetUp();
    // Placed to the right with full blend, where a mono clip would be louder in the right channel.
    AudioSource* stereo = Source("left.wav", {5, 0, 0}, 1.0f);
    stereo->Play();
    Frame();
    std::vector<float> b = Frame();
    EXPECT_GT(Rms(b, 0), 0.05);
    EXPECT_LT(Rms(b, 1), 1e-4);
}

TEST_F(LoopbackMixTest, LinearRolloffAtMinHalfwayAndMax) {
    struct Case {
        float distance;
        double ratio;
    } cases[] = {{1.0f, 1.0}, {5.5f, 0.5}, {10.0f, 0.0}};
    auto level = [&](float distance) {
        SetUp();
        // Spread 360 takes direction out of the result, so the left channel alone shows the effect
        // of distance.
        AudioSource* s = Source("tone16.wav", {0, 0, distance}, 1.0f, 360.0f);
        s->SetRolloffMode(AudioRolloffMode::Linear);
        s->SetMinDistance(1.0f);
        s->SetMaxDistance(10.0f);
        s->Play();
        Frame();
        return Rms(Frame(), 0);
    };
    // Half a unit is inside the minimum distance, where the gain is 1. Dividing by this level
    // cancels the tone's own amplitude and leaves the rolloff: 4.5 / 9 = 0.5 at 5.5 units.
    const double reference = level(0.5f);
    ASSERT_GT(reference, 0.05);
    for (const Case& c : cases) EXPECT_NEAR(level(c.distance) / reference, c.ratio, 0.02) << "distance " << c.distance;
}

// Here +x is right, +z is ahead and a positive yaw turns the listener towards +x. OpenAL's axes
// are right-handed, so a lost sign flip would swap the sides. The turned rows also catch a
// listener rotation that is ignored or applied backwards.
TEST_F(LoopbackMixTest, PanningFollowsTheListenersRightAndHandedness) {
    struct Case {
        Vector3 at;
        float listenerYaw;
        int louder;  // 0 left, 1 right, -1 centred
    } cases[] = {
        {{5, 0, 0}, 0.0f, 1},     // on the right
        {{-5, 0, 0}, 0.0f, 0},    // on the left
        {{5, 0, 0}, 180.0f, 0},   // listener turned round: now on its left
        {{0, 0, 5}, 90.0f, 0},    // ahead of a listener turned to +x is on its left
        {{0, 0, 5}, 0.0f, -1},    // straight ahead
    };
    for (const Case& c : cases) {
        SetUp();
        listener->transform()->SetRotation(Quaternion::Euler(0, c.listenerYaw, 0));
        AudioSource* s = Source("tone16.wav", c.at, 1.0f, 0.0f);
        // Keeps a source 5 units away well inside its range, so both channels carry enough signal
        // to compare.
        s->SetMaxDistance(500.0f);
        s->Play();
        Frame();
        std::vector<float> b = Frame();
        const double l = Rms(b, 0), r = Rms(b, 1);
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.z << " yaw " << c.listenerYaw << " L " << l << " R " << r);
        if (c.louder == 1) {
            EXPECT_GT(r, 1.5 * l);
        } else if (c.louder == 0) {
            EXPECT_GT(l, 1.5 * r);
        } else {
            EXPECT_NEAR(l / r, 1.0, 0.02);
        }
    }
    // A wide spread centres a source on the right.
    SetUp();
    AudioSource* wide = Source("tone16.wav", {5, 0, 0}, 1.0f, 360.0f);
    wide->Play();
    Frame();
    std::vector<float> b = Frame();
    EXPECT_NEAR(Rms(b, 0) / Rms(b, 1), 1.0, 0.02);
}

TEST_F(LoopbackMixTest, MuteStopAndDestroyAreSilentFromTheNextBlock) {
    // 0 mutes, 1 stops and 2 destroys. Destroy has to stay last because the counts after the loop
    // read the mixer that this case leaves behind, and because s must not be used once its object
    // is gone.
    for (int how = 0; how < 3; ++how) {
        SetUp();
        AudioSource* s = Source("tone16.wav");
        s->SetLoop(true);
        s->Play();
        Frame();
        ASSERT_GT(Rms(Frame(), 0), 0.05);
        if (how == 0) s->SetMute(true);
        if (how == 1) s->Stop();
        if (how == 2) Object::Destroy(s->gameObject());
        const std::vector<float> changed = Frame();
        (void)changed;  // may fade out
        EXPECT_LT(Rms(Frame(), 0), 1e-6) << "case " << how;
        // Mute silences a voice without stopping it, so the source still reports playing and is
        // heard again once unmuted.
        if (how == 0) {
            EXPECT_TRUE(s->isPlaying());
            s->SetMute(false);
            Frame();
            EXPECT_GT(Rms(Frame(), 0), 0.05);
        }
    }
    // The destroyed source gave its OpenAL source and the clip's buffer back.
    EXPECT_EQ(AudioMixer::Current().outputVoiceCount(), 0);
    // The fixture still owns the clip at this point, so a buffer is released when no source uses
    // it and not when the clip dies.
    EXPECT_EQ(AudioMixer::Current().bufferCount(), 0);
}

TEST_F(LoopbackMixTest, PitchTwoDoublesTheToneAndHalvesTheLength) {
    auto measure = [&](float pitch, double* seconds, double* hz) {
        SetUp();
        AudioMixer::Current().SetCapture(true);
        AudioSource* s = Source("half.wav");
        s->SetPitch(pitch);
        s->Play();
        // One second of frames is longer than the clip at either pitch, so the end of the sound
        // lies inside the capture.
        FrameDriver::Run(60);
        const std::vector<float>& all = AudioMixer::Current().captured();
        std::size_t last = 0;
        // Keeps the last loud sample instead of stopping at the first quiet one, since a sine
        // passes through zero all the time.
        for (std::size_t i = 0; i < all.size(); i += 2)
            if (std::fabs(all[i]) > 1e-3) last = i / 2;
        *seconds = static_cast<double>(last + 1) / AudioMixer::kSampleRate;
        // Cuts off the silent tail. At pitch 1 about 24000 samples remain, giving 0.5 s and 220
        // cycles, or 440 Hz. At pitch 2 it is 0.25 s and 880 Hz.
        std::vector<float> sounding(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(2 * (last + 1)));
        *hz = Cycles(sounding, 0) / *seconds;
        EXPECT_FALSE(s->isPlaying());
    };
    double len1, hz1, len2, hz2;
    measure(1.0f, &len1, &hz1);
    measure(2.0f, &len2, &hz2);
    EXPECT_NEAR(len1, 0.5, 0.5 * 0.02);
    EXPECT_NEAR(hz1, 440.0, 440.0 * 0.02);
    EXPECT_NEAR(len2 / len1, 0.5, 0.02);
    EXPECT_NEAR(hz2 / hz1, 2.0, 0.04);
}

TEST_F(LoopbackMixTest, CaptureReadsBackThroughParseWavAndPythonsWave) {
    // Capture is switched on before the first frame, so the file holds the whole run: 30 frames at
    // 60 fps, or 0.5 s.
    AudioMixer::Current().SetCapture(true);
    AudioSource* s = Source("left.wav");
    s->Play();
    FrameDriver::Run(30);
    const std::string out = (dir->path() / "capture.wav").string();
    AudioCaptureStats stats;
    std::string error;
    ASSERT_TRUE(AudioMixer::Current().WriteCapture(out, &stats, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    EXPECT_NEAR(stats.seconds, 0.5, 1e-3);
    // The tone's amplitude of 0.5 is about -6 dB, which leaves room for some loss in the mix.
    EXPECT_GT(stats.peakLeftDb, -12.0);
    EXPECT_LT(stats.peakRightDb, -60.0);

    const std::string bytes = audiotest::ReadFile(out);
    auto info = ParseWav(bytes, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->frequency, 48000);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->samples, AudioMixer::Current().renderedSamples());

    int status = 0;
    std::istringstream py(testsupport::Shell("python3 " + testsupport::Quote(audiotest::FixtureScript()) + " read " +
                                             testsupport::Quote(out), &status));
    ASSERT_EQ(status, 0);
    int ch = 0, rate = 0, width = 0;
    long frames = 0;
    // peakR begins at 1 so that script output ending before this value fails the last check
    // instead of passing as silence.
    double peakL = 0, peakR = 1;
    py >> ch >> rate >> width >> frames >> peakL >> peakR;
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(rate, 48000);
    // The script reports the sample width in bytes, so 2 agrees with the 16 bits above.
    EXPECT_EQ(width, 2);
    EXPECT_EQ(frames, AudioMixer::Current().renderedSamples());
    EXPECT_NEAR(20.0 * std::log10(peakL), stats.peakLeftDb, 0.1);
    EXPECT_LT(peakR, 1e-3);
}

// OpenAL's device output mixes on a thread of its own.
class AudioDeviceTest : public LoopbackMixTest {};

TEST_F(AudioDeviceTest, TheNullDeviceRunsTheSameVoicesWithoutACard) {
    // SetUp has already opened the loopback output, so the mixer is replaced before the device is
    // opened.
    AudioMixer::ResetCurrent();
    ASSERT_TRUE(AudioMixer::Current().SetOutput(AudioOutput::Device));
    AudioSource* s = Source("tone16.wav");
    s->Play();
    FrameDriver::Run(3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(AudioMixer::Current().outputVoiceCount(), 1);
    // The device consumes the sound itself, so there is no rendered block to read.
    EXPECT_TRUE(AudioMixer::Current().lastBlock().empty());
    // A device that does not exist: state only.
    EXPECT_FALSE(AudioMixer::Current().SetOutput(AudioOutput::Device, "no such device"));
    EXPECT_EQ(AudioMixer::Current().output(), AudioOutput::None);
    // The failed switch leaves no output, yet the voice's clock goes on. Six frames at 60 fps are
    // 0.1 s, far from the end of the 1 s clip.
    FrameDriver::Run(3);
    EXPECT_TRUE(s->isPlaying());
}

} // namespace
