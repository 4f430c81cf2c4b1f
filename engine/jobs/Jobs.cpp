#include "engine/jobs/Jobs.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "engine/log/Debug.h"

namespace engine {

struct Jobs::Thread::State {
    std::string name;
    std::mutex mutex;  // held while stopping, so two stoppers do not both join
    std::jthread thread;
    bool stopped = false;
    std::atomic<bool> ended{false};  // the body has returned
};

namespace {

struct Queued {
    Jobs::Work work;
    Jobs::Busy busy;
    std::string name;
};

struct Service {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Queued> queue;
    std::vector<std::thread> workers;
    std::size_t idleWorkers = 0;
    std::uint64_t generation = 0;  // bumped by Shutdown: workers of an older one drain and end
    std::vector<std::weak_ptr<Jobs::Thread::State>> threads;  // handles owned by subsystems
    std::list<std::shared_ptr<Jobs::Thread::State>> spawned;   // owned here until joined
    std::map<std::string, std::unique_ptr<Jobs::Account>> accounts;
};


// Never destroyed: workers and late callers may still reach it while statics go at exit.
// The exit hook is made on first use, so it runs before the statics of the subsystems that
// use the service have gone... and after those that were made later, which stop their own.
Service& Svc() {
    static Service* s = new Service;
    struct AtExit {
        ~AtExit() { Jobs::Shutdown(); }
    };
    static AtExit atExit;
    return *s;
}

void NameThisThread(const std::string& name) {
    // The kernel keeps 15 characters.
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

void RunLogged(const Jobs::Work& work, const std::string& what) {
    try {
        work();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError(what + ": a job failed with an unknown exception");
    }
}

void WorkerLoop(std::uint64_t generation) {
    NameThisThread("jobs-worker");
    Service& s = Svc();
    for (;;) {
        Queued job;
        {
            std::unique_lock lock(s.mutex);
            ++s.idleWorkers;
            s.wake.wait(lock, [&] { return s.generation != generation || !s.queue.empty(); });
            --s.idleWorkers;
            if (s.queue.empty()) return;  // shut down, and the queue has drained
            job = std::move(s.queue.front());
            s.queue.pop_front();
        }
        RunLogged(job.work, job.name);
        job.work = nullptr;  // its captures go before the work counts as done
        job.busy.End();
    }
}

// Joins the spawned threads that have ended; the rest stay.
std::list<std::shared_ptr<Jobs::Thread::State>> TakeEnded(Service& s) {
    std::list<std::shared_ptr<Jobs::Thread::State>> ended;
    for (auto it = s.spawned.begin(); it != s.spawned.end();) {
        if ((*it)->ended.load()) {
            ended.push_back(std::move(*it));
            it = s.spawned.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

std::shared_ptr<Jobs::Thread::State> StartState(std::string name, std::function<void(std::stop_token)> body) {
    auto state = std::make_shared<Jobs::Thread::State>();
    state->name = std::move(name);
    // The thread does not hold its own state: the last handle joins it, never the thread itself.
    Jobs::Thread::State* raw = state.get();
    state->thread = std::jthread([raw, body = std::move(body)](std::stop_token stop) {
        NameThisThread(raw->name);
        RunLogged([&] { body(stop); }, raw->name);
        raw->ended.store(true);
    });
    return state;
}

void StopState(const std::shared_ptr<Jobs::Thread::State>& state) {
    std::lock_guard lock(state->mutex);
    if (state->stopped) return;
    state->stopped = true;
    state->thread.request_stop();
    if (state->thread.get_id() == std::this_thread::get_id()) {
        // A body that stops its own thread cannot join it: the service keeps the state (the
        // running body uses it) and joins the thread once it has ended.
        std::lock_guard svc(Svc().mutex);
        Svc().spawned.push_back(state);
        return;
    }
    if (state->thread.joinable()) state->thread.join();
}

} // namespace

// ---------------------------------------------------------------- accounts

std::size_t Jobs::Account::InFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void Jobs::Account::WaitIdle() const {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return inFlight_ == 0; });
}

void Jobs::Account::Add() {
    std::lock_guard lock(mutex_);
    ++inFlight_;
}

void Jobs::Account::Done() {
    bool drained = false;
    {
        std::lock_guard lock(mutex_);
        if (inFlight_ > 0) --inFlight_;
        drained = inFlight_ == 0;
        if (drained) idle_.notify_all();
    }
    // Outside our lock: a waiting frame asks InFlight(), which takes it.
    BackgroundWork::Notify();
}

Jobs::Busy::Busy(Account& account) : account_(&account) { account.Add(); }

Jobs::Busy& Jobs::Busy::operator=(Busy&& other) noexcept {
    if (this != &other) {
        End();
        account_ = other.account_;
        other.account_ = nullptr;
    }
    return *this;
}

void Jobs::Busy::End() {
    if (!account_) return;
    Account* a = account_;
    account_ = nullptr;
    a->Done();
}

Jobs::Account& Jobs::GetAccount(const std::string& name, Patience patience) {
    Service& s = Svc();
    std::lock_guard lock(s.mutex);
    auto it = s.accounts.find(name);
    if (it != s.accounts.end()) return *it->second;
    auto account = std::unique_ptr<Account>(new Account(name, patience));
    Account* a = account.get();
    s.accounts.emplace(name, std::move(account));
    BackgroundWork::Register(name, [a] { return a->InFlight(); }, patience);
    return *a;
}

// ---------------------------------------------------------------- the pool

void Jobs::Submit(Account& account, Work work) {
    if (!work) return;
    Queued job{std::move(work), Busy(account), account.name()};
    Service& s = Svc();
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(std::move(job));
        if (s.idleWorkers < s.queue.size() && s.workers.size() < kWorkers)
            s.workers.emplace_back(WorkerLoop, s.generation);
    }
    s.wake.notify_one();
}

// ---------------------------------------------------------------- dedicated threads

Jobs::Thread& Jobs::Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Stop();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Jobs::Thread::Stop() {
    if (!state_) return;
    StopState(state_);
    state_.reset();
}

bool Jobs::Thread::running() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->stopped;
}

Jobs::Thread Jobs::StartThread(std::string name, std::function<void(std::stop_token)> body) {
    auto state = StartState(std::move(name), std::move(body));
    Service& s = Svc();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.threads, [](const auto& w) { return w.expired(); });
    s.threads.push_back(state);
    return Thread(std::move(state));
}

void Jobs::Spawn(std::string name, Account& account, Work work, Work cancel) {
    if (!work) return;
    auto busy = std::make_shared<Busy>(account);
    Spawn(std::move(name), [busy, work = std::move(work)]() mutable {
        // Captures go before the work counts as done, also when it throws.
        struct Finish {
            Work& work;
            Busy& busy;
            ~Finish() {
                work = nullptr;
                busy.End();
            }
        } finish{work, *busy};
        work();
    }, std::move(cancel));
}

void Jobs::Spawn(std::string name, Work work, Work cancel) {
    if (!work) return;
    auto state = StartState(std::move(name), [work = std::move(work), cancel = std::move(cancel)](std::stop_token stop) {
        std::optional<std::stop_callback<Work>> onStop;
        if (cancel) onStop.emplace(stop, cancel);
        work();
    });
    std::list<std::shared_ptr<Thread::State>> ended;
    {
        Service& s = Svc();
        std::lock_guard lock(s.mutex);
        ended = TakeEnded(s);
        s.spawned.push_back(std::move(state));
    }
    for (auto& e : ended) StopState(e);
}

// ---------------------------------------------------------------- mailboxes

Jobs::Mailbox::Mailbox(std::string name, Patience patience) : name_(std::move(name)), patience_(patience) {}

Jobs::Account& Jobs::Mailbox::account() {
    std::call_once(made_, [this] { account_ = &GetAccount(name_, patience_); });
    return *account_;
}

Jobs::Mailbox::~Mailbox() { Clear(); }

void Jobs::Mailbox::Post(Work action) {
    if (!action) return;
    Entry entry{std::move(action), Busy(account())};
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(entry));
}

std::size_t Jobs::Mailbox::Process() {
    std::size_t n;
    {
        std::lock_guard lock(mutex_);
        n = queue_.size();
    }
    std::size_t ran = 0;
    for (; ran < n; ++ran) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        // Done when it has run or thrown, its captures gone first.
        struct Finish {
            Entry& entry;
            ~Finish() {
                entry.action = nullptr;
                entry.busy.End();
            }
        } finish{entry};
        entry.action();
    }
    return ran;
}

std::size_t Jobs::Mailbox::Count() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void Jobs::Mailbox::Clear() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    // Destroyed outside the lock: what they hold may post again as it goes.
    for (Entry& e : dropped) e.action = nullptr;
    dropped.clear();
}

Jobs::Mailbox& Jobs::MainThread() {
    static Mailbox* main = new Mailbox("MainThreadActionQueue", Patience::Yield());
    return *main;
}

// ---------------------------------------------------------------- shutdown

void Jobs::Shutdown() {
    Service& s = Svc();
    std::vector<std::thread> workers;
    std::vector<std::shared_ptr<Thread::State>> threads;
    std::list<std::shared_ptr<Thread::State>> spawned;
    {
        std::lock_guard lock(s.mutex);
        ++s.generation;
        workers.swap(s.workers);
        for (auto& w : s.threads)
            if (auto t = w.lock()) threads.push_back(std::move(t));
        s.threads.clear();
        spawned.swap(s.spawned);
    }
    s.wake.notify_all();
    for (auto& w : workers)
        if (w.joinable()) w.join();
    for (auto& t : threads) StopState(t);
    for (auto& t : spawned) StopState(t);
}

std::size_t Jobs::ThreadsAlive() {
    Service& s = Svc();
    std::lock_guard lock(s.mutex);
    std::size_t n = s.workers.size() + s.spawned.size();
    for (auto& w : s.threads)
        if (auto t = w.lock(); t && !t->ended.load()) ++n;
    return n;
}

} // namespace engine
