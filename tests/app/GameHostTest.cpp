/*
 * Checks the functions that turn command-line text and environment variables into game host
 * settings: the data folder, the screen size, the frame and second counts, and the options as a
 * whole. The parsers are driven by tables of texts with the expected result, the numeric ones also
 * with the exact message. ScopedEnv gives the data folder checks known variables and puts the old
 * ones back. GameFolder builds a minimal game on disk, so ValidateOptions starts from options that
 * pass and each bad case spoils one thing.
 */
#include "app/framework/GameHost.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope and restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may not survive the change. old_ stays unset when the variable did not exist, which
        // tells the destructor to remove it again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive the
    // object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(GameHost, DataFolderFollowsXdgThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(DefaultDataDir("arena"), "/srv/data/pennacrest/arena");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(DefaultDataDir("arena"), "/home/player/.local/share/pennacrest/arena");
    }
}

TEST(GameHost, ScreenSizes) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // An accepted size is two positive numbers joined by a lowercase x. A capital X, spaces, a
    // missing side, a third number, zero and a minus sign are all refused.
    const Case cases[] = {
        {"1080x1920", true, 1080, 1920}, {"750x1334", true, 750, 1334}, {"1080X1920", false, 0, 0},
        {"1080x", false, 0, 0},          {"x1920", false, 0, 0},        {"0x1920", false, 0, 0},
        {"-5x10", false, 0, 0},          {"10x10x10", false, 0, 0},     {"1080 x 1920", false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseScreenSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        }
    }
}

TEST(GameHost, NumericOptionsSayWhatTheyExpect) {
    struct Case {
        const char* text;
        bool ok;
        int frames;
        const char* error;
    };
    // Refusals come in two kinds with their own messages: text that is not a whole number, and a
    // whole number out of range. 2147483647 is the largest 32-bit int and passes, 2147483648 is
    // one too many, and the very long number must still count as out of range although it
    // overflows 64 bits too.
    const Case frames[] = {
        {"1", true, 1, ""},
        {"600", true, 600, ""},
        {"2147483647", true, 2147483647, ""},
        {"abc", false, 0, "--frames: expected a whole number of frames, got \"abc\""},
        {"", false, 0, "--frames: expected a whole number of frames, got \"\""},
        {"12.5", false, 0, "--frames: expected a whole number of frames, got \"12.5\""},
        {"10 ", false, 0, "--frames: expected a whole number of frames, got \"10 \""},
        {"0", false, 0, "--frames: expected a whole number of frames from 1 to 2147483647, got \"0\""},
        {"-3", false, 0, "--frames: expected a whole number of frames from 1 to 2147483647, got \"-3\""},
        {"2147483648", false, 0, "--frames: expected a whole number of frames from 1 to 2147483647, got \"2147483648\""},
        {"1000000000000000000000000000000", false, 0,
         "--frames: expected a whole number of frames from 1 to 2147483647, got \"1000000000000000000000000000000\""},
    };
    for (const Case& c : frames) {
        // No accepted count is negative, so finding -1 afterwards shows that a refused text did
        // not write to n.
        int n = -1;
        std::string error;
        EXPECT_EQ(ParseFrameCount(c.text, n, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(n, c.ok ? c.frames : -1) << c.text << ": untouched on failure";
    }
    struct SecondsCase {
        const char* text;
        bool ok;
        double seconds;
        const char* error;
    };
    const SecondsCase seconds[] = {
        {"2.5", true, 2.5, ""},
        {"60", true, 60.0, ""},
        {"abc", false, 0, "--seconds: expected a number of seconds, got \"abc\""},
        {"1e3", false, 0, "--seconds: expected a number of seconds, got \"1e3\""},
        {"nan", false, 0, "--seconds: expected a number of seconds, got \"nan\""},
        {"0", false, 0, "--seconds: expected a number of seconds above 0, got \"0\""},
        {"-1.5", false, 0, "--seconds: expected a number of seconds above 0, got \"-1.5\""},
    };
    for (const SecondsCase& c : seconds) {
        double s = -1.0;
        std::string error;
        EXPECT_EQ(ParseSeconds(c.text, s, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(s, c.ok ? c.seconds : -1.0) << c.text;
    }
}

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Scenes");
        std::ofstream(dir / "Scenes" / "Main.scene") << R"({"name": "Main", "roots": []})";
        options.gameDir = dir.string();
    }
    // Must be declared before dir, which binds to its path: members are built in declaration
    // order.
    testsupport::TempDir tmp_{"pennacrest-host-"};
    const fs::path& dir = tmp_.path();
    HostOptions options;
};

TEST_F(GameFolder, ValidOptionsPass) {
    std::string error;
    EXPECT_TRUE(ValidateOptions(options, error)) << error;
    options.keys = "10:Escape,30:Home:5";
    EXPECT_TRUE(ValidateOptions(options, error)) << error;
}

TEST_F(GameFolder, BadOptionsNameTheirProblem) {
    struct Case {
        void (*change)(HostOptions&, const fs::path&);
        const char* expect;
    };
    const Case cases[] = {
        {[](HostOptions& o, const fs::path& d) { o.gameDir = (d / "missing").string(); }, "no game folder"},
        {[](HostOptions&, const fs::path& d) { fs::remove(d / "Scenes" / "Main.scene"); }, "Scenes/Main.scene"},
        {[](HostOptions& o, const fs::path&) { o.platform = "windows"; }, "unknown platform"},
        {[](HostOptions& o, const fs::path&) { o.logLevel = "loud"; }, "unknown log level"},
        {[](HostOptions& o, const fs::path&) { o.keys = "ten:Escape"; }, "--keys"},
        {[](HostOptions& o, const fs::path&) { o.keys = "10:NoSuchKey"; }, "--keys"},
    };
    for (const Case& c : cases) {
        HostOptions o = options;
        c.change(o, dir);
        std::string error;
        EXPECT_FALSE(ValidateOptions(o, error)) << c.expect;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // The second case deletes the scene from the shared folder, so it is put back after each
        // case; otherwise later cases could fail for the missing scene and not for their own
        // problem.
        std::ofstream(dir / "Scenes" / "Main.scene") << R"({"name": "Main", "roots": []})";
    }
}

} // namespace
