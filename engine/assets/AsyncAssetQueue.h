#pragma once
// The asset layer's background reads. Work runs on a worker of the jobs service's pool; its
// completion runs on the main thread at the start of a later frame (FrameDriver::beforeFrame), never inside the call that
// submitted it, so callers see the usual engines' order: request now, result next frame or later.
// Before a simulated frame the driver waits, up to 2 s, until no work is in flight (the
// "AsyncAssetQueue" probe of BackgroundWork), so a read submitted in one frame completes in the next.
#include <cstddef>
#include <functional>

namespace engine {

class AsyncAssetQueue {
public:
    // `work` on a worker thread (it must not touch engine objects), then `done` on the main thread.
    static void Submit(std::function<void()> work, std::function<void()> done);
    // Only a main-thread completion, at the start of the next frame.
    static void Post(std::function<void()> done);

    // Runs the completions whose work has finished, in submission order. The frame driver's
    // beforeFrame hook calls it; hosts without the frame driver may call it once per frame.
    static void Dispatch();
    // Blocks until every submitted work function has run (their completions still wait for Dispatch).
    static void WaitIdle();
    // Submitted operations whose completion has not run yet.
    static std::size_t pending();
    // Drops every pending completion without running it (engine reset between runs).
    static void Clear();
};

} // namespace engine
