// `pennacrest run --audio-capture FILE` and `--audio-device`: the real program on a small game
// folder, the capture read back by ParseWav and by Python's wave module.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/assets/MediaCodecs.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = PENNACREST_BINARY_DIR "/bin/pennacrest";

struct Outcome {
    // Stays -1 when the program did not end by a normal exit.
    int code = -1;
    std::string out, err;
};

class AudioCaptureProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kProgram)) << kProgram << " is not built";
        tmp.Write("game/Scenes/Main.scene",
                  R"({"name": "Main", "roots": [{"name": "Ears", "components": [{"type": "AudioListener"}]}]})");
    }
    Outcome Run(const std::string& extra) {
        const fs::path out = tmp.path() / "stdout.txt", err = tmp.path() / "stderr.txt";
        // The assignment in front applies to this one command and makes OpenAL Soft use its null
        // output, so the tests need no sound hardware. extra is placed in the shell line unquoted,
        // so callers quote their paths, and it must also carry the number of frames.
        const std::string command = "ALSOFT_DRIVERS=null " + testsupport::Quote(kProgram) + " run " +
                                    testsupport::Quote((tmp.path() / "game").string()) + " --data " +
                                    testsupport::Quote((tmp.path() / "data").string()) + " " + extra + " >" +
                                    testsupport::Quote(out.string()) + " 2>" + testsupport::Quote(err.string());
        int status = 0;
        testsupport::Shell(command, &status);
        Outcome o;
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = audiotest::ReadFile(out.string());
        o.err = audiotest::ReadFile(err.string());
        return o;
    }
    testsupport::TempDir tmp{"pennacrest-capture-"};
};

TEST_F(AudioCaptureProgram, TheWholeRunIsWrittenAsSixteenBitStereo) {
    const std::string file = (tmp.path() / "mix.wav").string();
    const Outcome o = Run("--frames 45 --fail-on-error --audio-capture " + testsupport::Quote(file));
    ASSERT_EQ(o.code, 0) << o.err;
    // 45 frames at 60 fps: 0.75 s, 36000 samples; nothing played, so silent.
    EXPECT_NE(o.out.find("pennacrest: audio capture written to " + file + " (0.75 s, peak L -inf dBFS, R -inf dBFS)"),
              std::string::npos)
        << o.out;
    // No temporary file may remain beside the finished capture.
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    std::string error;
    const std::string bytes = audiotest::ReadFile(file);
    auto info = engine::ParseWav(bytes, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->frequency, 48000);
    EXPECT_EQ(info->bitsPerSample, 16);
    // Counted per channel: 0.75 s at 48000 Hz is 36000, not the 72000 values that both channels
    // hold together.
    EXPECT_EQ(info->samples, 36000);

    int status = 0;
    std::istringstream py(testsupport::Shell(
        "python3 " + testsupport::Quote(audiotest::FixtureScript()) + " read " + testsupport::Quote(file), &status));
    // The raw wait status can be compared directly here, because 0 means a normal exit with code
    // 0.
    ASSERT_EQ(status, 0);
    int ch = 0, rate = 0, width = 0;
    long frames = 0;
    // The order must match what the script prints. The variables start at 0, so missing or
    // unreadable output fails the checks below. The width is in bytes, so 2 agrees with the 16
    // bits found by ParseWav.
    py >> ch >> rate >> width >> frames;
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(frames, 36000);
}

TEST_F(AudioCaptureProgram, FailuresAndTheDeviceFlag) {
    struct Case {
        std::string extra;
        int code;
        std::string says;  // in stderr
    } cases[] = {
        {"--frames 2 --audio-capture " + testsupport::Quote((tmp.path() / "no/such/mix.wav").string()), 0,
         "[warning] pennacrest: cannot write the audio capture"},
        {"--frames 2 --fail-on-error --audio-capture " + testsupport::Quote((tmp.path() / "no/such/mix.wav").string()), 1,
         "[error] pennacrest: cannot write the audio capture"},
        {"--frames 2 --audio-device", 2, "--audio-device needs --realtime"},
        {"--frames 2 --audio-device null", 2, "--audio-device needs --realtime"},
        {"--frames 2 --realtime --fail-on-error --audio-device", 0, ""},
        {"--frames 2 --realtime --audio-device \"no such device\"", 0, "[warning] audio: the device output \"no such device\" does not open"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.extra);
        EXPECT_EQ(o.code, c.code) << c.extra << "\n" << o.err;
        // The one case without a message expects a successful run, so its stderr is not searched.
        if (!c.says.empty()) {
            EXPECT_NE(o.err.find(c.says), std::string::npos) << c.extra << "\n" << o.err;
        }
    }
    // The failed captures must not have created the missing folders on the way.
    EXPECT_FALSE(fs::exists(tmp.path() / "no"));
}

}  // namespace
