/*
 * Keeps a registry of named probes that count running work, and can hold up a frame until that
 * work ends or the patience given for it runs out. One mutex guards the probe list, the generation
 * counter and the last report. Notify raises the generation and wakes the waiter, which then asks
 * its probes again. Probes are called on a snapshot of the list, outside that mutex.
 */
#include "engine/jobs/BackgroundWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/log/Debug.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// A probe that cannot notify is looked at again this often while a frame waits for it.
constexpr std::chrono::milliseconds kPoll{1};
constexpr std::chrono::microseconds kLongestWait = std::chrono::hours(24);

// Shared as const once registered, so snapshots can read it without the lock; the atomic flag is
// the one part that changes.
struct Entry {
    std::string name;
    BackgroundWork::Probe probe;
    BackgroundWork::Patience patience;
    mutable std::atomic<bool> failed{false};  // its failure is logged once
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<const Entry>> probes;  // in registration order
    std::uint64_t generation = 0;                      // bumped by Notify
    BackgroundWork::WaitReport last;
};

// Never destroyed: workers may still notify while statics are torn down at exit.
State& S() {
    static State* s = new State;
    return *s;
}

// Copies shared pointers, so an entry that is replaced or unregistered meanwhile stays alive for
// as long as the snapshot does.
std::vector<std::shared_ptr<const Entry>> Snapshot() {
    std::lock_guard lock(S().mutex);
    return S().probes;
}

std::uint64_t Generation() {
    std::lock_guard lock(S().mutex);
    return S().generation;
}

// Probes run without the registry lock: they take their subsystem's locks, and a subsystem
// may notify while holding none of them.
std::size_t Count(const Entry& e) {
    try {
        return e.probe();
    } catch (const std::exception& ex) {
        // exchange returns the old value, so one caller logs even when several fail at once.
        // Registering the name again makes a new entry, which can log again.
        if (!e.failed.exchange(true))
            Debug::LogError("BackgroundWork: the probe \"" + e.name + "\" failed (" + ex.what() +
                            "); its work counts as done");
    } catch (...) {
        if (!e.failed.exchange(true))
            Debug::LogError("BackgroundWork: the probe \"" + e.name + "\" failed; its work counts as done");
    }
    return 0;
}

long long Millis(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

} // namespace

void BackgroundWork::Register(const std::string& name, Probe inFlight, Patience patience) {
    if (name.empty() || !inFlight) {
        Debug::LogError("BackgroundWork.Register: a probe needs a name and a function; ignored.");
        return;
    }
    // Negative means no wait; the cap keeps "now + time" representable.
    patience.time = std::clamp<std::chrono::microseconds>(patience.time, std::chrono::microseconds::zero(), kLongestWait);
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->probe = std::move(inFlight);
    entry->patience = patience;
    std::lock_guard lock(S().mutex);
    auto& probes = S().probes;
    auto it = std::find_if(probes.begin(), probes.end(), [&](const auto& e) { return e->name == name; });
    // A known name is replaced in its slot and keeps its place in the order, which also settles
    // ties in WaitBeforeFrame.
    if (it != probes.end())
        *it = std::move(entry);
    else
        probes.push_back(std::move(entry));
}

bool BackgroundWork::Unregister(const std::string& name) {
    std::lock_guard lock(S().mutex);
    auto& probes = S().probes;
    auto it = std::find_if(probes.begin(), probes.end(), [&](const auto& e) { return e->name == name; });
    if (it == probes.end()) return false;
    probes.erase(it);
    return true;
}

std::vector<std::string> BackgroundWork::probeNames() {
    std::vector<std::string> names;
    for (const auto& e : Snapshot()) names.push_back(e->name);
    return names;
}

void BackgroundWork::Notify() {
    {
        // The generation changes under the mutex, so a waiter cannot test it, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(S().mutex);
        ++S().generation;
    }
    S().changed.notify_all();
}

// Sums the probes one after another, including those with zero patience, so the total is not a
// picture of a single instant.
std::size_t BackgroundWork::InFlight() {
    std::size_t n = 0;
    for (const auto& e : Snapshot()) n += Count(*e);
    return n;
}

BackgroundWork::WaitReport BackgroundWork::WaitBeforeFrame(int frame) {
    struct Busy {
        // A plain pointer is enough here: the snapshot in WaitBeforeFrame owns the entry until the
        // function returns.
        const Entry* entry;
        std::size_t atStart;
        Clock::time_point until;  // when it stops holding the frame: its limit or slice
        Clock::time_point heldUntil{};
        bool holding = true;
        bool gaveUp = false;
    };
    const auto probes = Snapshot();
    const Clock::time_point start = Clock::now();
    std::vector<Busy> busy;
    for (const auto& e : probes) {
        // Probes with no patience are not even called here.
        if (e->patience.time == std::chrono::microseconds::zero()) continue;
        // Work is chosen once, at the start: a probe that is idle now cannot hold this frame, even
        // if it gets work during the wait.
        if (std::size_t n = Count(*e); n > 0) busy.push_back(Busy{e.get(), n, start + e->patience.time});
    }

    WaitReport report;
    if (!busy.empty()) {
        for (;;) {
            // Read before looking, so a notification that lands after the look still wakes us.
            const std::uint64_t seen = Generation();
            const Clock::time_point now = Clock::now();
            Clock::time_point wake = Clock::time_point::max();
            for (Busy& b : busy) {
                if (!b.holding) continue;
                // Running out of time counts as giving up for UntilIdle alone; for another kind it
                // is the normal end of its slice.
                if (now >= b.until) {
                    b.holding = false;
                    b.heldUntil = b.until;
                    b.gaveUp = b.entry->patience.kind == Patience::Kind::UntilIdle;
                    continue;
                }
                // UntilIdle work is looked at again after 1 ms even without a notification, or
                // sooner if its limit is nearer. Other kinds sleep until their slice ends or
                // Notify is called.
                wake = std::min(wake, b.entry->patience.kind == Patience::Kind::UntilIdle ? std::min(b.until, now + kPoll)
                                                                                           : b.until);
            }
            // No probe set a wake time, so none is holding the frame any more.
            if (wake == Clock::time_point::max()) break;
            {
                std::unique_lock lock(S().mutex);
                // The predicate sends spurious wakeups back to sleep, and returns at once if the
                // generation has already moved past seen.
                S().changed.wait_until(lock, wake, [&] { return S().generation != seen; });
            }
            const Clock::time_point looked = Clock::now();
            for (Busy& b : busy) {
                if (b.holding && Count(*b.entry) == 0) {
                    b.holding = false;
                    // The probe may be looked at after its limit; the time is capped so that a
                    // late look does not make it seem the longest holder.
                    b.heldUntil = std::min(looked, b.until);
                }
            }
        }
        const Clock::time_point end = Clock::now();
        report.waited = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
        const Busy* longest = &busy.front();
        for (const Busy& b : busy) {
            // The strict comparison leaves a tie with the probe registered first.
            if (b.heldUntil > longest->heldUntil) longest = &b;
            // Set if any probe gave up, while the log line mentions a limit only when the longest
            // holder did.
            report.gaveUp = report.gaveUp || b.gaveUp;
        }
        report.probe = longest->entry->name;
        report.inFlight = longest->atStart;
        if (end - start > kReportWaitsOver) {
            std::string line = "Frame " + std::to_string(frame) + " waited " + std::to_string(Millis(end - start)) +
                               " ms for background work of \"" + report.probe + "\" (" +
                               std::to_string(report.inFlight) + " in flight)";
            if (longest->gaveUp)
                line += "; gave up at its limit of " + std::to_string(Millis(longest->entry->patience.time)) + " ms";
            Debug::LogDebug(line);
        }
    }
    std::lock_guard lock(S().mutex);
    // Stored even when nothing was waited for, so lastWait does not keep showing an older frame's
    // wait.
    S().last = report;
    return report;
}

BackgroundWork::WaitReport BackgroundWork::lastWait() {
    std::lock_guard lock(S().mutex);
    return S().last;
}

ScopedBackgroundWork::ScopedBackgroundWork(std::string name, BackgroundWork::Probe inFlight,
                                           BackgroundWork::Patience patience)
    : name_(std::move(name)) {
    BackgroundWork::Register(name_, std::move(inFlight), patience);
}

// Removal goes by name, as registration does, so scopes alive at the same time need different
// names.
ScopedBackgroundWork::~ScopedBackgroundWork() { BackgroundWork::Unregister(name_); }

} // namespace engine
