/*
 * Keeps one process-wide start time, which FrameBegin resets and the budget check measures from.
 */
#include "core/ProfilerTools.h"

std::chrono::steady_clock::time_point& ProfilerTools::Start() {
    static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

void ProfilerTools::FrameBegin() { Start() = std::chrono::steady_clock::now(); }

long ProfilerTools::FrameElapsedMS() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - Start()).count());
}

bool ProfilerTools::CheckCostTimeOverflow(long preMs, long limitMs) {
    long now = FrameElapsedMS();
    // With preMs 5 and limitMs 10 this turns true at 15 ms; from 33 ms on it is true whatever the
    // limit.
    return now - preMs >= limitMs || now >= kFrameAvgMs;
}
