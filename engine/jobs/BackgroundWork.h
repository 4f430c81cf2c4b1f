#pragma once
// What worker threads still have to do, for the frame driver's simulated time.
//
// Simulated frames take microseconds, so they would outrun file reads, unpacking, downloads
// and socket answers by hundreds of frames. Each subsystem with workers registers a named
// probe that counts its outstanding work and says how patient a frame should be with it:
//   UntilIdle(limit): the frame waits until the probe reports nothing in flight, at most
//                     `limit` of real time (reads that finish within the limit are seen by
//                     the same frame every run, so simulated runs are deterministic);
//   Yield(slice):     the frame gives the workers `slice` of real time while the probe
//                     reports work, and does not wait for it to finish.
// Only simulated frames wait, once, before the frame's beforeFrame hooks; real-time frames
// never consult the probes. A wait longer than 100 ms is logged at debug level with the
// name of the probe that held it.
//
// Probes are process-wide (FrameDriver::Reset keeps them); a probe may be called from the
// main thread at any time and must be cheap and thread-safe. Subsystems that can tell when
// their work drains call Notify() so a waiting frame resumes at once instead of at its next poll.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class BackgroundWork {
public:
    using Probe = std::function<std::size_t()>;

    struct Patience {
        enum class Kind { Yield, UntilIdle };
        Kind kind = Kind::Yield;
        std::chrono::microseconds time{1000};

        static Patience Yield(std::chrono::microseconds slice = std::chrono::milliseconds(1)) {
            return {Kind::Yield, slice};
        }
        static Patience UntilIdle(std::chrono::microseconds limit) { return {Kind::UntilIdle, limit}; }
    };

    // Adds the probe, or replaces the one of the same name. An empty name or probe is refused
    // with an error. A negative time means no wait; times are capped at a day.
    static void Register(const std::string& name, Probe inFlight, Patience patience);
    // Returns false when no probe has that name.
    static bool Unregister(const std::string& name);
    static std::vector<std::string> probeNames();

    // Work of some probe was finished: a frame waiting for it checks again now.
    // Callable from any thread; call it without holding a lock that the probe takes.
    static void Notify();

    // The sum of every probe's count right now.
    static std::size_t InFlight();

    // What the last simulated frame's wait did (empty probe and zero time when nothing was busy).
    struct WaitReport {
        std::chrono::microseconds waited{0};
        std::string probe;        // the probe that kept the frame waiting longest
        std::size_t inFlight = 0; // that probe's count when the frame started waiting
        bool gaveUp = false;      // an UntilIdle probe was still busy at its limit
    };
    // Runs the wait before a simulated frame; the frame driver calls it. `frame` is the number
    // of the frame about to run, for the log line.
    static WaitReport WaitBeforeFrame(int frame);
    static WaitReport lastWait();

    // Waits longer than this are logged at debug level.
    static constexpr std::chrono::milliseconds kReportWaitsOver{100};
};

// Registers a probe for the lifetime of the scope (a run of the host, a test).
class ScopedBackgroundWork {
public:
    ScopedBackgroundWork(std::string name, BackgroundWork::Probe inFlight, BackgroundWork::Patience patience);
    ~ScopedBackgroundWork();
    ScopedBackgroundWork(const ScopedBackgroundWork&) = delete;
    ScopedBackgroundWork& operator=(const ScopedBackgroundWork&) = delete;

private:
    std::string name_;
};

} // namespace engine
