/*
 * Runs the background job service through pool jobs, spawned and dedicated threads, mailboxes,
 * shutdown and the frame driver's wait for work. Submitted and spawned work is charged to a named
 * account, whose in-flight count WaitIdle drains and the assertions read. The service's state is
 * static and outlives a test, so each test uses account names of its own. Jobs capture test locals
 * by reference, so a test must wait for its account or shut the service down before those locals
 * go. Gates and atomics decide the order between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/jobs/Jobs.h"
#include "engine/jobs/MainThread.h"
#include "engine/time/FrameDriver.h"

namespace jobstest {

using engine::BackgroundWork;
using engine::Jobs;
using namespace std::chrono_literals;

// A gate a job waits at until the test opens it: no sleeps, no timing.
class Gate {
public:
    // The flag changes under the mutex, so a waiter cannot test it, miss the notification and then
    // sleep for good.
    void Open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // The predicate covers spurious wakeups and a gate opened before the wait began, which then
    // returns at once.
    void Wait() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

TEST(Jobs, PoolIsBoundedAndAJobCountsUntilItHasRun) {
    Jobs::Account& account = Jobs::GetAccount("test-bounded", Jobs::Patience::Yield());
    Gate gate;
    std::atomic<int> running{0}, most{0}, ran{0};
    // Three jobs per worker force queueing: with 4 workers, 12 jobs are submitted, at most 4 stand
    // at the gate and the other 8 wait in the queue.
    const int n = static_cast<int>(Jobs::kWorkers) * 3;
    for (int i = 0; i < n; ++i) {
        Jobs::Submit(account, [&] {
            const int now = ++running;
            // Keeps a running maximum without a lock. A failed exchange reloads seen: with now 3
            // and seen 2, if another job stores 4 first, seen becomes 4 and the loop ends.
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            gate.Wait();
            --running;
            ++ran;
        });
    }
    // The count is exact because no job can finish while the gate is closed. The service-wide
    // probe below is only bounded from below, as other accounts may add to it.
    EXPECT_EQ(account.InFlight(), static_cast<std::size_t>(n)) << "queued work is in flight too";
    EXPECT_GE(BackgroundWork::InFlight(), static_cast<std::size_t>(n)) << "the service's probe reports it";
    EXPECT_LE(Jobs::ThreadsAlive(), Jobs::kWorkers);
    gate.Open();
    account.WaitIdle();
    EXPECT_EQ(ran.load(), n);
    EXPECT_EQ(account.InFlight(), 0u);
    EXPECT_LE(most.load(), static_cast<int>(Jobs::kWorkers));
    EXPECT_GE(most.load(), 1);
}

TEST(Jobs, AThrowingJobIsLoggedAndCountsAsDone) {
    Jobs::Account& account = Jobs::GetAccount("test-throws", Jobs::Patience::Yield());
    std::atomic<bool> after{false};
    Jobs::Submit(account, [] { throw std::runtime_error("job failed on purpose"); });
    Jobs::Submit(account, [&] { after = true; });
    // Returning at all shows that the throwing job gave its count back; otherwise the account
    // would never become idle.
    account.WaitIdle();
    EXPECT_TRUE(after.load()) << "the pool goes on after a failure";
}

TEST(Jobs, MailboxRunsActionsInTheOrderPostedAcrossThreads) {
    Jobs::Mailbox box("test-mailbox", Jobs::Patience::Yield());
    Jobs::Account& account = Jobs::GetAccount("test-posters", Jobs::Patience::Yield());
    // Each worker posts its own numbers in order; the main thread sees each sequence in order.
    constexpr int kPerWorker = 200;
    // Sized before any job starts. The actions that fill it run inside Process on the test's
    // thread, so it needs no lock.
    std::vector<std::vector<int>> seen(3);
    for (int w = 0; w < 3; ++w)
        Jobs::Submit(account, [&box, &seen, w] {
            for (int i = 0; i < kPerWorker; ++i) box.Post([&seen, w, i] { seen[w].push_back(i); });
        });
    // Waits for the posters only. Their 3 * 200 = 600 actions are charged to the mailbox's own
    // account and stay pending until Process.
    account.WaitIdle();
    EXPECT_EQ(box.Count(), 3u * kPerWorker);
    EXPECT_EQ(box.account().InFlight(), 3u * kPerWorker) << "pending actions count as work";
    EXPECT_EQ(box.Process(), 3u * kPerWorker);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kPerWorker));
        for (int i = 0; i < kPerWorker; ++i) EXPECT_EQ(s[i], i);
    }
    EXPECT_EQ(box.account().InFlight(), 0u);
}

TEST(Jobs, MailboxPassEndsAtAThrowAndClearDropsTheCount) {
    Jobs::Mailbox box("test-mailbox-throw", Jobs::Patience::Yield());
    std::vector<int> ran;
    box.Post([&] { ran.push_back(1); });
    box.Post([] { throw std::runtime_error("boom"); });
    box.Post([&] { ran.push_back(3); });
    box.Post([&] { ran.push_back(4); });
    // Unlike a pool job's exception, this one reaches the caller.
    EXPECT_THROW(box.Process(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<int>{1});
    // Four were posted, one ran and the throwing one was used up too, which leaves two. Clear then
    // drops those without running them, so ran stays {1}.
    EXPECT_EQ(box.account().InFlight(), 2u);
    box.Clear();
    EXPECT_EQ(box.Count(), 0u);
    EXPECT_EQ(box.account().InFlight(), 0u);
    EXPECT_EQ(box.Process(), 0u);
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(Jobs, DedicatedThreadRunsUntilStoppedAndIsJoined) {
    // A baseline is needed because pool workers from earlier tests may still be alive.
    const std::size_t before = Jobs::ThreadsAlive();
    std::atomic<bool> started{false}, left{false};
    Jobs::Thread t = Jobs::StartThread("test-dedicated", [&](std::stop_token stop) {
        started = true;
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        // The predicate is never true, so only a stop request, which this overload listens for,
        // can end the wait.
        cv.wait(lock, stop, [] { return false; });
        left = true;
    });
    EXPECT_TRUE(t.running());
    EXPECT_EQ(Jobs::ThreadsAlive(), before + 1);
    t.Stop();
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(left.load()) << "Stop returns once the body has returned";
    EXPECT_EQ(Jobs::ThreadsAlive(), before);
}

TEST(Jobs, ShutdownJoinsEveryThreadAndThePoolStartsAgain) {
    Jobs::Account& account = Jobs::GetAccount("test-shutdown", Jobs::Patience::Yield());
    std::atomic<bool> dedicatedLeft{false}, spawnedRan{false}, queuedRan{false};
    Jobs::Thread held = Jobs::StartThread("test-held", [&](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::yield();
        dedicatedLeft = true;
    });
    Gate gate;
    Jobs::Spawn("test-spawned", account, [&] {
        gate.Wait();
        spawnedRan = true;
    });
    Jobs::Submit(account, [&] { queuedRan = true; });
    // The held thread and the spawned work are both unable to end yet; pool workers may raise the
    // number further.
    EXPECT_GE(Jobs::ThreadsAlive(), 2u);
    // Must come before Shutdown: the spawned work has no cancel hook, so joining it behind a
    // closed gate would never return.
    gate.Open();
    Jobs::Shutdown();
    EXPECT_EQ(Jobs::ThreadsAlive(), 0u) << "nothing the service started is left";
    EXPECT_TRUE(dedicatedLeft.load());
    EXPECT_FALSE(held.running()) << "a handle whose thread the shutdown stopped says so";
    EXPECT_TRUE(spawnedRan.load());
    EXPECT_TRUE(queuedRan.load()) << "work queued before the shutdown still runs";
    EXPECT_EQ(account.InFlight(), 0u);

    std::atomic<bool> again{false};
    Jobs::Submit(account, [&] { again = true; });
    account.WaitIdle();
    EXPECT_TRUE(again.load());
}

// Long work handed a cancel hook ends when the service shuts down instead of holding it.
TEST(Jobs, ShutdownCancelsSpawnedWorkThatWouldNotEndByItself) {
    Jobs::Account& account = Jobs::GetAccount("test-cancel", Jobs::Patience::Yield());
    std::atomic<bool> cancelled{false}, started{false};
    Jobs::Spawn("test-endless", account, [&] {
        // Lets the test hold back Shutdown until the body is really running.
        started = true;
        while (!cancelled.load()) std::this_thread::yield();
    }, [&] { cancelled = true; });
    while (!started.load()) std::this_thread::yield();
    // Returns only if the hook is called before the join, since the loop has no other way out.
    Jobs::Shutdown();
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(account.InFlight(), 0u);
    EXPECT_EQ(Jobs::ThreadsAlive(), 0u);
}

TEST(Jobs, SpawnedWorkCountsInItsAccountUntilItReturns) {
    Jobs::Account& account = Jobs::GetAccount("test-spawn", Jobs::Patience::Yield());
    Gate gate;
    Jobs::Spawn("test-long", account, [&] { gate.Wait(); });
    EXPECT_EQ(account.InFlight(), 1u);
    {
        // A token counts as one piece of work without any job behind it.
        Jobs::Busy token = account.Begin();
        EXPECT_EQ(account.InFlight(), 2u);
        Jobs::Busy moved = std::move(token);
        EXPECT_EQ(account.InFlight(), 2u) << "a moved token counts once";
        moved.End();
        // A second End changes nothing, and neither do the destructors at the end of the block:
        // the count goes 2, 1 and stays 1 for the spawned work.
        moved.End();
        EXPECT_EQ(account.InFlight(), 1u);
    }
    gate.Open();
    account.WaitIdle();
    EXPECT_EQ(account.InFlight(), 0u);
}

// A simulated frame waits for the pool's work of a patient account, so it sees it done.
TEST(Jobs, SimulatedFrameWaitsForAPatientAccountWithoutAProbeOfItsOwn) {
    engine::FrameDriver::Reset();
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Simulated);
    Jobs::Account& account = Jobs::GetAccount("test-patient", Jobs::Patience::UntilIdle(60s));
    std::atomic<bool> done{false}, asked{false};
    Gate frameStarted;
    // Looked at by the frame right after the account's own probe: the job is in flight then.
    BackgroundWork::Register("test-observer", [&] {
        asked = true;
        // Reporting zero keeps the observer from holding up the frame itself.
        return std::size_t{0};
    }, Jobs::Patience::Yield());
    // The job finishes only once the frame has begun waiting, however late the frame starts.
    Jobs::Submit(account, [&] {
        frameStarted.Wait();
        done = true;
    });
    // The chain under test is: the frame polls the probes, asked is set, the opener opens the
    // gate, the job ends, the account turns idle, and only then does this callback run.
    engine::FrameDriver::beforeFrame.Add([&] { EXPECT_TRUE(done.load()) << "the frame saw the job done"; },
                                         engine::CallbackKey::Unique());
    // Needs its own thread because RunFrame blocks this one while it waits.
    std::thread opener([&] {
        while (!asked.load()) std::this_thread::yield();
        frameStarted.Open();
    });
    engine::FrameDriver::RunFrame();
    opener.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(BackgroundWork::lastWait().probe, "test-patient");
    EXPECT_FALSE(BackgroundWork::lastWait().gaveUp);
    // The probe refers to the local asked, so it has to go before the test returns.
    BackgroundWork::Unregister("test-observer");
    engine::FrameDriver::Reset();
}

TEST(MainThreadCheck, FiresOffTheMainThreadOnly) {
#if !defined(ENGINE_MAIN_THREAD_CHECKS)
    GTEST_SKIP() << "release build: the main-thread check compiles to nothing";
#else
    std::vector<std::string> failures;
    std::mutex m;
    auto previous = engine::SetMainThreadFailureHook([&](std::string_view what) {
        // The hook runs on whichever thread failed the check, here a pool worker.
        std::lock_guard lock(m);
        failures.emplace_back(what);
    });
    auto guarded = [] { ENGINE_ASSERT_MAIN_THREAD(); };
    guarded();
    EXPECT_TRUE(failures.empty()) << "the main thread passes";
    EXPECT_TRUE(engine::IsMainThread());
    Jobs::Account& account = Jobs::GetAccount("test-check", Jobs::Patience::Yield());
    // Starts as true so that a job that never ran would fail the test.
    std::atomic<bool> workerIsMain{true};
    Jobs::Submit(account, [&] {
        workerIsMain = engine::IsMainThread();
        guarded();
    });
    account.WaitIdle();
    // Put back only after WaitIdle, when the job can no longer call the hook that refers to these
    // locals.
    engine::SetMainThreadFailureHook(std::move(previous));
    EXPECT_FALSE(workerIsMain.load());
    ASSERT_EQ(failures.size(), 1u);
    // The reported text is the name of the enclosing function, which for a lambda is its call
    // operator.
    EXPECT_EQ(failures[0], "operator()");
#endif
}

} // namespace jobstest
