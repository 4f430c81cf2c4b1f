#pragma once
// The one service for background work of the process.
//
//   Submit(account, work)        a short job on the bounded worker pool (kWorkers threads,
//                                started as work arrives);
//   StartThread(name, body)      a named dedicated thread for a subsystem whose contract wants
//                                a thread of its own (the transfer driver, the socket io
//                                threads, the update channel); the returned handle stops and
//                                joins it;
//   Spawn(name, account, work)   a named dedicated thread for one long piece of blocking work
//                                (one download, one archive being unpacked); it ends by
//                                itself and the service joins it;
//   Mailbox / MainThread()       ordered hand-over to the main thread: actions posted from any
//                                thread run on the main thread in the order posted.
//
// Nothing is ever detached: Shutdown() (also run at process exit) stops the pool and every
// thread started here and joins them, so no job outlives the engine.
//
// Accounting for simulated time is done here: every job and mailbox action belongs to an
// Account, a named kind of work with a patience (BackgroundWork.h). The service registers one
// probe per account, and a job counts as in flight from submission until it has run, so a
// subsystem never registers a probe of its own. Work that is not one job (a download that
// runs on a transfer thread, an event queued for a dedicated thread) holds a Busy token of
// its account for as long as it is outstanding.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "engine/jobs/BackgroundWork.h"

namespace engine {

class Jobs {
public:
    using Work = std::function<void()>;
    using Patience = BackgroundWork::Patience;

    // Workers of the pool: the asset reads' four workers, shared with the other short jobs.
    static constexpr std::size_t kWorkers = 4;

    class Account;

    // One unit of outstanding work of an account, for the token's life (or until End()).
    class Busy {
    public:
        Busy() = default;
        explicit Busy(Account& account);
        Busy(Busy&& other) noexcept : account_(other.account_) { other.account_ = nullptr; }
        Busy& operator=(Busy&& other) noexcept;
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        ~Busy() { End(); }
        // The work is done; a waiting simulated frame looks again. Later calls do nothing.
        void End();
        bool active() const { return account_ != nullptr; }

    private:
        Account* account_ = nullptr;
    };

    // A named kind of work that simulated frames are patient with. Accounts live as long as
    // the process.
    class Account {
    public:
        const std::string& name() const { return name_; }
        Patience patience() const { return patience_; }
        // Jobs and tokens of this account not finished yet.
        std::size_t InFlight() const;
        // Blocks until nothing of this account is in flight.
        void WaitIdle() const;
        Busy Begin() { return Busy(*this); }

    private:
        friend class Jobs;
        friend class Busy;
        Account(std::string name, Patience patience) : name_(std::move(name)), patience_(patience) {}
        void Add();
        void Done();

        std::string name_;
        Patience patience_;
        mutable std::mutex mutex_;
        mutable std::condition_variable idle_;
        std::size_t inFlight_ = 0;
    };

    // The account of that name, made (and its probe registered) on first use; later calls
    // return the same account and keep its first patience.
    static Account& GetAccount(const std::string& name, Patience patience);

    // Runs `work` on a pool worker. Work that throws is logged and counts as done.
    static void Submit(Account& account, Work work);

    // A dedicated thread started by the service. Stop() (and the destructor) asks the body to
    // stop through its stop token and joins it; Shutdown() does the same for every handle.
    class Thread {
    public:
        Thread() = default;
        Thread(Thread&&) noexcept = default;
        Thread& operator=(Thread&& other) noexcept;
        Thread(const Thread&) = delete;
        Thread& operator=(const Thread&) = delete;
        ~Thread() { Stop(); }
        void Stop();
        // Started and not stopped yet (the body may have returned by itself).
        bool running() const;
        struct State;

    private:
        friend class Jobs;
        explicit Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };
    // `body` runs on a new thread named `name` (up to 15 characters show in debuggers). It
    // returns once its token asks it to stop; code that blocks elsewhere (a poll, an io loop)
    // registers a std::stop_callback that wakes it.
    static Thread StartThread(std::string name, std::function<void(std::stop_token)> body);

    // Runs `work` on a new named thread of its own, counted in `account` until it returns.
    // The service joins the thread once it has ended (at the next Spawn, or at Shutdown).
    // `cancel`, when given, is called (on the stopping thread) when Shutdown wants the work
    // to end early, so a long transfer does not hold the process at exit.
    static void Spawn(std::string name, Account& account, Work work, Work cancel = {});
    // The same for work its caller already counts with a Busy token that outlives the thread.
    static void Spawn(std::string name, Work work, Work cancel = {});

    // An ordered hand-over to the main thread. Post from any thread; Process on the main
    // thread. Pending actions count in the mailbox's account.
    class Mailbox {
    public:
        Mailbox(std::string name, Patience patience);
        Mailbox(const Mailbox&) = delete;
        Mailbox& operator=(const Mailbox&) = delete;
        ~Mailbox();

        void Post(Work action);
        // Runs exactly the actions posted before the pass started, in order; an action's own
        // Post runs in the next pass. An action that throws ends the pass (the exception goes
        // to the caller) and the rest stay queued. Returns the number of actions run.
        std::size_t Process();
        std::size_t Count() const;
        // Drops every pending action without running it.
        void Clear();
        // Made at the first Post, so that the account's probe ranks after the work it reports on.
        Account& account();

    private:
        struct Entry {
            Work action;
            Busy busy;
        };
        std::string name_;
        Patience patience_;
        std::once_flag made_;
        Account* account_ = nullptr;
        mutable std::mutex mutex_;
        std::deque<Entry> queue_;
    };
    // The main thread's mailbox ("MainThreadActionQueue"; patience: Yield): results and script
    // callbacks from workers, and script references released off the main thread.
    static Mailbox& MainThread();

    // Stops the pool (work already queued still runs) and every thread started by the service,
    // and joins them all. The pool starts again on the next Submit; dedicated threads stay
    // stopped until their owner starts them again. Runs at process exit too.
    static void Shutdown();
    // Threads started by the service and not joined yet (pool workers included).
    static std::size_t ThreadsAlive();
};

} // namespace engine
