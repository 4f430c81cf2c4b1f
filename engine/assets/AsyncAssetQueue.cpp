#include "engine/assets/AsyncAssetQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"

namespace engine {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> done;
    std::uint64_t epoch = 0;  // dispatches run before the submission
    bool finished = false;
};

class Pool;
Pool& GetPoolForHook();

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    void Submit(std::shared_ptr<Job> job) {
        EnsureHook();
        std::lock_guard lock(mutex_);
        job->epoch = epoch_;
        jobs_.push_back(job);
        if (job->work) {
            queue_.push_back(job);
            ++busy_;
            if (threads_.size() < kThreads) threads_.emplace_back([this] { Run(); });
            wake_.notify_one();
        } else {
            job->finished = true;
        }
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

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return busy_ == 0; });
    }
    void WaitIdleFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        idle_.wait_for(lock, limit, [this] { return busy_ == 0; });
    }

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
    static constexpr std::size_t kThreads = 4;

    void EnsureHook() {
        // Re-added on every submission: a driver reset forgets its hooks.
        static const CallbackKey key = CallbackKey::Unique();
        FrameDriver::beforeFrame.Remove(key);
        FrameDriver::beforeFrame.Add(
            [] {
                // Simulated time runs far ahead of real reads: let this frame see the reads that
                // are in flight, so simulated runs are fast and give the same frames every time.
                if (FrameDriver::timeMode() == TimeMode::Simulated) GetPoolForHook().WaitIdleFor(std::chrono::seconds(2));
                AsyncAssetQueue::Dispatch();
            },
            key);
    }

    void Run() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_ && queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                job->work();
            } catch (const std::exception& e) {
                Debug::LogException(e);
            }
            {
                std::lock_guard lock(mutex_);
                job->finished = true;
                if (--busy_ == 0) idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::list<std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t busy_ = 0;
    std::uint64_t epoch_ = 0;
    bool stop_ = false;
};

Pool& GetPool() {
    static Pool pool;
    return pool;
}

Pool& GetPoolForHook() { return GetPool(); }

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
