/*
 * Checks that log records reach their sinks with exact text and level, using an in-memory capture
 * and a file sink. The level filter, error counter and sink list are static state shared by the
 * tests, so a test resets the counter before reading it and removes the file sinks it adds.
 */
#include "engine/log/Debug.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

TEST(Debug, CaptureKeepsExactTextsAndLevels) {
    ScopedLogCapture log;
    Debug::Log("Can not find luaState to call functionMain");
    Debug::LogWarning("warn text");
    Debug::LogError("Can't find UICanvas");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Can not find luaState to call functionMain"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "warn text"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Can't find UICanvas"));
    // The same text under another level does not match.
    EXPECT_FALSE(log->Contains(LogLevel::Info, "Can't find UICanvas"));
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST(Debug, MinLevelDropsLowerRecordsButCountsErrors) {
    ScopedLogCapture log;
    Debug::ResetErrorCount();
    // Off drops even errors from the sinks, yet the error counter still rises, so counting does
    // not depend on the filter.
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

TEST(Debug, FileSinkAppendsExactLinesFromManyThreads) {
    // The process id keeps parallel test runs from sharing a file.
    std::string path = (std::filesystem::temp_directory_path() / ("debug_sink_" + std::to_string(::getpid()) + ".log")).string();
    // The sink appends, so a leftover file would upset the line count below.
    std::filesystem::remove(path);
    {
        auto sink = std::make_shared<FileSink>(path);
        ASSERT_TRUE(sink->IsOpen());
        Debug::AddSink(sink);
        // The braces and %s must come out as typed: the message is not treated as a format string.
        Debug::Log("first {} line with braces %s");
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([t] {
                for (int i = 0; i < 50; ++i) Debug::LogWarning("worker " + std::to_string(t) + " line " + std::to_string(i));
            });
        for (auto& w : workers) w.join();
        Debug::LogException(std::runtime_error("boom: exact"));
        // The line logged after this must not reach the file; the exact count below would show it.
        Debug::RemoveSink(sink);
        Debug::Log("after removal");
    }
    // A second sink on the same file appends.
    {
        auto again = std::make_shared<FileSink>(path);
        Debug::AddSink(again);
        Debug::LogError("appended");
        Debug::RemoveSink(again);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 200u + 1u + 1u);
    EXPECT_EQ(lines.front(), "[info] first {} line with braces %s");
    EXPECT_EQ(lines[201], "[exception] boom: exact");
    EXPECT_EQ(lines.back(), "[error] appended");
    // Every worker line arrived whole (no interleaving inside a line).
    int workerLines = 0;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    for (const std::string& l : lines)
        if (l.rfind("[warning] worker ", 0) == 0) ++workerLines;
    EXPECT_EQ(workerLines, 200);
    std::filesystem::remove(path);

    // A file that cannot be opened is reported, and writing to it is harmless.
    FileSink bad("/nonexistent-folder-for-test/x.log");
    EXPECT_FALSE(bad.IsOpen());
    bad.Write(LogRecord{LogLevel::Error, "dropped"});
}
