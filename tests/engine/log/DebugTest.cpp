#include "engine/log/Debug.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Debug, CaptureKeepsExactTextsAndLevels) {
    ScopedLogCapture log;
    Debug::Log("Can not find luaState to call functionMain");
    Debug::LogWarning("warn text");
    Debug::LogError("Can't find UICanvas");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Can not find luaState to call functionMain"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "warn text"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Can't find UICanvas"));
    EXPECT_FALSE(log->Contains(LogLevel::Info, "Can't find UICanvas"));
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST(Debug, MinLevelDropsLowerRecordsButCountsErrors) {
    ScopedLogCapture log;
    Debug::ResetErrorCount();
    Debug::SetMinLevel(LogLevel::Off);
    Debug::LogError("hidden");
    Debug::SetMinLevel(LogLevel::Info);
    Debug::LogDebug("debug is below info");
    EXPECT_TRUE(log->Records().empty());
    EXPECT_EQ(Debug::ErrorCount(), 1u);
}

TEST(Debug, ParsesLevelNames) {
    LogLevel l{};
    EXPECT_TRUE(ParseLogLevel("debug", l));
    EXPECT_EQ(l, LogLevel::Debug);
    EXPECT_TRUE(ParseLogLevel("warning", l));
    EXPECT_EQ(l, LogLevel::Warning);
    EXPECT_FALSE(ParseLogLevel("loud", l));
}
