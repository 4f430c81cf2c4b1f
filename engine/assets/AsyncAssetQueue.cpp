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
#include "engine/time/BackgroundWork.h"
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
    Pool() {
        // Simulated time runs far ahead of real reads: each simulated frame waits (up to 2 s)
        // for the reads in flight, so it sees them done and runs give the same frames every time.
        BackgroundWork::Register(
            kProbe, [this] { return Busy(); }, BackgroundWork::Patience::UntilIdle(std::chrono::seconds(2)));
    }
    ~Pool() {
        BackgroundWork::Unregister(kProbe);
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
    std::size_t Busy() {
        std::lock_guard lock(mutex_);
        return busy_;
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
    static constexpr const char* kProbe = "AsyncAssetQueue";

    void EnsureHook() {
        // Re-added on every submission: a driver reset forgets its hooks.
        static const CallbackKey key = CallbackKey::Unique();
        FrameDriver::beforeFrame.Remove(key);
        FrameDriver::beforeFrame.Add([] { AsyncAssetQueue::Dispatch(); }, key);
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
            bool drained = false;
            {
                std::lock_guard lock(mutex_);
                job->finished = true;
                drained = --busy_ == 0;
                if (drained) idle_.notify_all();
            }
            // Outside our lock: a waiting frame calls Busy(), which takes it.
            if (drained) BackgroundWork::Notify();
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
