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

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Scenes");
        std::ofstream(dir / "Scenes" / "Main.scene") << R"({"name": "Main", "roots": []})";
        options.gameDir = dir.string();
    }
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
        std::ofstream(dir / "Scenes" / "Main.scene") << R"({"name": "Main", "roots": []})";
    }
}

} // namespace
