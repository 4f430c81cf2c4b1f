#include "engine/assets/AsyncAssetQueue.h"

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/log/Debug.h"
#include "engine/jobs/Jobs.h"
#include "engine/time/FrameDriver.h"

namespace engine {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> done;
    std::uint64_t epoch = 0;  // dispatches run before the submission
    bool finished = false;
};

class Pool {
public:
    ~Pool() {
        // Work still running owns its data, but reports to this pool: it ends first.
        Reads().WaitIdle();
    }

    void Submit(std::shared_ptr<Job> job) {
        EnsureHook();
        {
            std::lock_guard lock(mutex_);
            job->epoch = epoch_;
            jobs_.push_back(job);
            if (!job->work) {
                job->finished = true;
                return;
            }
        }
        Jobs::Submit(Reads(), [this, job] {
            try {
                job->work();
            } catch (const std::exception& e) {
                Debug::LogException(e);
            }
            std::lock_guard lock(mutex_);
            job->finished = true;
        });
    }

    void Dispatch() {
        std::vector<std::shared_ptr<Job>> ready;
        {
            std::lock_guard lock(mutex_);
            // A job submitted during dispatch k carries epoch k + 1, so it waits for the next one.
            const std::uint64_t now = epoch_++;
            for (auto it = jobs_.begin(); it != jobs_.end();) {
                if ((*it)->finished && (*it)->epoch <= now) {
                    ready.push_back(*it);
                    it = jobs_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& job : ready) {
            try {
                if (job->done) job->done();
            } catch (const std::exception& e) {
                Debug::LogException(e);
            }
        }
    }

    void WaitIdle() { Reads().WaitIdle(); }

    std::size_t Pending() {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        // Work already queued still runs (it owns its data); only the completions are dropped.
        for (auto& job : jobs_) job->done = nullptr;
        jobs_.clear();
    }

private:
    // Reads run on the jobs service's pool. Simulated time runs far ahead of real reads: each
    // simulated frame waits (up to 2 s) for the reads in flight, so it sees them done and runs
    // give the same frames every time.
    static Jobs::Account& Reads() {
        static Jobs::Account& account =
            Jobs::GetAccount("AsyncAssetQueue", Jobs::Patience::UntilIdle(std::chrono::seconds(2)));
        return account;
    }

    void EnsureHook() {
        // Re-added on every submission: a driver reset forgets its hooks.
        static const CallbackKey key = CallbackKey::Unique();
        FrameDriver::beforeFrame.Remove(key);
        FrameDriver::beforeFrame.Add([] { AsyncAssetQueue::Dispatch(); }, key);
    }

    std::mutex mutex_;
    std::list<std::shared_ptr<Job>> jobs_;
    std::uint64_t epoch_ = 0;
};

Pool& GetPool() {
    static Pool pool;
    return pool;
}

} // namespace

void AsyncAssetQueue::Submit(std::function<void()> work, std::function<void()> done) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->done = std::move(done);
    GetPool().Submit(std::move(job));
}

void AsyncAssetQueue::Post(std::function<void()> done) { Submit(nullptr, std::move(done)); }
void AsyncAssetQueue::Dispatch() { GetPool().Dispatch(); }
void AsyncAssetQueue::WaitIdle() { GetPool().WaitIdle(); }
std::size_t AsyncAssetQueue::pending() { return GetPool().Pending(); }
void AsyncAssetQueue::Clear() { GetPool().Clear(); }

} // namespace engine
