#pragma once
// The frame budget clock: per-frame work checks it to stop early and resume next frame.
#include <chrono>

class ProfilerTools {
public:
    static constexpr long kFrameAvgMs = 33;
    static constexpr long kNetWorkCPUTimeMs = 10;

    static void FrameBegin();
    // Whole milliseconds since this frame's FrameBegin(); the stopwatch keeps running.
    static long FrameElapsedMS();
    static bool CheckCostTimeOverflow(long preMs, long limitMs);

private:
    static std::chrono::steady_clock::time_point& Start();
};
