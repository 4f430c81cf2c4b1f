/*
 * Tests how a simulated frame waits for work on other threads. Code registers a named probe that
 * returns how much work is in flight, along with a Patience: wait until idle up to a limit, or
 * yield a short slice. The frame driver asks the probes before its beforeFrame hooks run, and
 * lastWait() reports what the latest frame waited for. The probes live in static state that
 * survives FrameDriver::Reset, so each test has to leave none behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/log/Debug.h"
#include "engine/jobs/BackgroundWork.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"

namespace backgroundworktest {

using namespace engine;
using namespace std::chrono_literals;
using Patience = BackgroundWork::Patience;

class BackgroundWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameDriver::Reset();
        level_ = Debug::MinLevel();
        // The line about a long wait is logged at Debug level, so the minimum is lowered for the
        // tests that count it and restored in TearDown.
        Debug::SetMinLevel(LogLevel::Debug);
    }
    void TearDown() override {
        // A probe left registered would hold up frames in later tests. Add any new probe name used
        // in this fixture to this list; unregistering a name that is absent only returns false.
        for (const char* name : {"reads", "handover", "stuck", "bad", "other"}) BackgroundWork::Unregister(name);
        Debug::SetMinLevel(level_);
        FrameDriver::Reset();
    }
    LogLevel level_ = LogLevel::Info;
};

// Jobs a worker finishes; the probe reports how many are left.
struct Jobs {
    // Atomic because the worker counts down while the frame's thread reads.
    std::atomic<std::size_t> left;
    std::atomic<bool> asked{false};
    explicit Jobs(std::size_t n) : left(n) {}
    BackgroundWork::Probe Probe() {
        // Captures this, so the Jobs object must be alive whenever the probe is asked.
        return [this] {
            asked.store(true);
            return left.load();
        };
    }
};

// Finishes the jobs one every `every`, optionally telling waiting frames. It starts once a frame
// has asked the probe, so a frame's wait covers all of the work however late the frame starts.
std::thread Worker(Jobs& jobs, std::chrono::milliseconds every, bool notify) {
    // The thread keeps a reference to jobs, so callers must join it before jobs goes out of scope.
    return std::thread([&jobs, every, notify] {
        // Bounded, so a frame that never asks fails the test instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!jobs.asked.load() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(100us);
        std::atomic<std::size_t>& left = jobs.left;
        while (left.load() > 0) {
            // Sleeping before the first decrement lets the probe, which sets asked and then reads
            // left, still see the full count. The test that expects inFlight to be 3 depends on
            // it.
            std::this_thread::sleep_for(every);
            left.fetch_sub(1);
            if (notify) BackgroundWork::Notify();
        }
    });
}

TEST_F(BackgroundWorkTest, SimulatedFrameWaitsUntilAnUntilIdleProbeIsIdle) {
    for (bool notify : {true, false}) {
        SCOPED_TRACE(notify ? "worker notifies" : "frame polls");
        Jobs jobs(3);
        std::atomic<std::size_t>& left = jobs.left;
        BackgroundWork::Register("reads", jobs.Probe(), Patience::UntilIdle(10s));
        // A short-yield probe that is busy too: the long wait is the one reported.
        BackgroundWork::Register("handover", [] { return std::size_t{1}; }, Patience::Yield(1ms));
        // The count never reaches 99, so a hook that did not run fails the check below.
        std::size_t seenByHook = 99;
        FrameDriver::beforeFrame.Add([&] { seenByHook = left.load(); }, CallbackKey::Unique());
        std::thread worker = Worker(jobs, 15ms, notify);
        FrameDriver::RunFrame();
        worker.join();
        EXPECT_EQ(seenByHook, 0u) << "the wait comes before the beforeFrame hooks";
        BackgroundWork::WaitReport r = BackgroundWork::lastWait();
        EXPECT_EQ(r.probe, "reads");
        // The report holds the count from the start of the wait, not the 0 it ended on.
        EXPECT_EQ(r.inFlight, 3u);
        EXPECT_FALSE(r.gaveUp);
        // Three jobs at 15 ms or more each, none started before the probe was asked.
        EXPECT_GE(r.waited, 45ms);
        EXPECT_EQ(Time::frameCount(), 1);
        // Sets the frame count back, since the second pass expects it to be 1 again.
        FrameDriver::Reset();
    }
}

TEST_F(BackgroundWorkTest, UntilIdleGivesUpAtItsLimitAndLogsTheLongWait) {
    ScopedLogCapture log;
    // The count never drops, so only the limit can end the wait.
    BackgroundWork::Register("stuck", [] { return std::size_t{2}; }, Patience::UntilIdle(150ms));
    FrameDriver::Run(2);
    BackgroundWork::WaitReport r = BackgroundWork::lastWait();
    EXPECT_TRUE(r.gaveUp);
    EXPECT_EQ(r.probe, "stuck");
    EXPECT_GE(r.waited, 150ms);
    EXPECT_EQ(Time::frameCount(), 2) << "frames go on after the limit";
    auto lines = log->Texts(LogLevel::Debug);
    ASSERT_EQ(lines.size(), 2u);
    for (int frame : {1, 2}) {
        const std::string& line = lines[frame - 1];
        // The start and the rest of the line are checked apart because the measured time between
        // them varies.
        EXPECT_EQ(line.rfind("Frame " + std::to_string(frame) + " waited ", 0), 0u) << line;
        EXPECT_NE(line.find(" ms for background work of \"stuck\" (2 in flight); gave up at its limit of 150 ms"),
                  std::string::npos)
            << line;
    }
}

TEST_F(BackgroundWorkTest, YieldProbeGivesEachBusyFrameASliceAndIdleFramesNothing) {
    ScopedLogCapture log;
    std::size_t busy = 4;
    // Captures busy by reference, so setting it to 0 later makes the same probe idle.
    BackgroundWork::Register("handover", [&] { return busy; }, Patience::Yield(3ms));
    for (int i = 0; i < 3; ++i) {
        FrameDriver::RunFrame();
        BackgroundWork::WaitReport r = BackgroundWork::lastWait();
        EXPECT_EQ(r.probe, "handover");
        EXPECT_EQ(r.inFlight, 4u);
        EXPECT_GE(r.waited, 3ms);
        EXPECT_FALSE(r.gaveUp) << "a yield does not wait for the work to finish";
    }
    busy = 0;
    FrameDriver::RunFrame();
    // A frame that does not wait replaces the earlier report with an empty one.
    EXPECT_EQ(BackgroundWork::lastWait().probe, "");
    EXPECT_EQ(BackgroundWork::lastWait().waited, 0us);
    EXPECT_EQ(log->Count(LogLevel::Debug), 0u) << "short waits are not logged";
}

TEST_F(BackgroundWorkTest, RealtimeFramesNeverAskTheProbes) {
    int asked = 0;
    BackgroundWork::Register("other", [&] {
        ++asked;
        return std::size_t{1};
    }, Patience::UntilIdle(10s));
    FrameDriver::SetTimeMode(TimeMode::Realtime);
    // A high rate keeps the three realtime frames short.
    FrameDriver::SetTargetFrameRate(1000);
    FrameDriver::Run(3);
    EXPECT_EQ(asked, 0);
    // Registering the same name replaces the first probe. This one reports 0, so the simulated
    // frame asks it and goes on without using the 10 s limit.
    BackgroundWork::Register("other", [&] {
        ++asked;
        return std::size_t{0};
    }, Patience::UntilIdle(10s));
    FrameDriver::SetTimeMode(TimeMode::Simulated);
    FrameDriver::RunFrame();
    EXPECT_EQ(asked, 1) << "an idle probe is asked once per simulated frame";
}

TEST_F(BackgroundWorkTest, ProbesAreNamedReplacedRemovedAndOutliveADriverReset) {
    ScopedLogCapture log;
    BackgroundWork::Register("reads", [] { return std::size_t{2}; }, Patience::Yield());
    BackgroundWork::Register("reads", [] { return std::size_t{5}; }, Patience::Yield());
    {
        ScopedBackgroundWork scoped("other", [] { return std::size_t{1}; }, Patience::Yield());
        // 5 + 1 = 6: the second "reads" replaced the first, where adding it would have given 8.
        EXPECT_EQ(BackgroundWork::InFlight(), 6u);
        FrameDriver::Reset();
        EXPECT_EQ(BackgroundWork::probeNames(), (std::vector<std::string>{"reads", "other"}));
    }
    // The scoped probe removes itself at the end of its block.
    EXPECT_EQ(BackgroundWork::probeNames(), std::vector<std::string>{"reads"});
    EXPECT_TRUE(BackgroundWork::Unregister("reads"));
    EXPECT_FALSE(BackgroundWork::Unregister("reads"));
    EXPECT_EQ(BackgroundWork::InFlight(), 0u);

    // An empty name and a null probe are each refused with one error, and neither is listed.
    BackgroundWork::Register("", [] { return std::size_t{1}; }, Patience::Yield());
    BackgroundWork::Register("bad", nullptr, Patience::Yield());
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
    EXPECT_TRUE(BackgroundWork::probeNames().empty());
}

TEST_F(BackgroundWorkTest, ZeroOrNegativePatienceNeverWaitsAndAHugeOneStillWaits) {
    for (Patience p : {Patience::Yield(0us), Patience::UntilIdle(-5s)}) {
        // The probe is busy, so it is the patience alone that prevents the wait.
        BackgroundWork::Register("other", [] { return std::size_t{1}; }, p);
        FrameDriver::RunFrame();
        EXPECT_EQ(BackgroundWork::lastWait().probe, "");
    }
    BackgroundWork::Unregister("other");
    Jobs jobs(1);
    // Adding this limit to the current time can overflow, and a deadline that wrapped into the
    // past would end the wait at once. The checks below rule that out.
    BackgroundWork::Register("reads", jobs.Probe(), Patience::UntilIdle(std::chrono::microseconds::max()));
    std::thread worker = Worker(jobs, 20ms, true);
    FrameDriver::RunFrame();
    worker.join();
    EXPECT_EQ(BackgroundWork::lastWait().probe, "reads");
    EXPECT_FALSE(BackgroundWork::lastWait().gaveUp);
    EXPECT_GE(BackgroundWork::lastWait().waited, 20ms);
}

TEST_F(BackgroundWorkTest, AFailingProbeIsLoggedOnceAndCountsAsIdle) {
    ScopedLogCapture log;
    BackgroundWork::Register("bad", []() -> std::size_t { throw std::runtime_error("no counter"); },
                             Patience::UntilIdle(10s));
    // The probe throws whenever it is asked, yet three frames log one error and none of them waits
    // out the 10 s limit.
    FrameDriver::Run(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(BackgroundWork::lastWait().probe, "");
    EXPECT_EQ(log->Texts(LogLevel::Error),
              std::vector<std::string>{"BackgroundWork: the probe \"bad\" failed (no counter); its work counts as done"});
}

} // namespace backgroundworktest
