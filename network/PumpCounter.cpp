#include "network/PumpCounter.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PENNACREST_HAS_TSC 1
#endif

namespace {

// A pair whose two counter reads lie further apart than this was interrupted (the thread was
// preempted or migrated): its time could be anywhere in between, so it is not used.
constexpr std::uint64_t kPairTicks = 20000;
// The span given away for the rate's error (1%) and for the stopwatch's own reading.
constexpr double kRateMargin = 0.99;
constexpr double kMarginMs = 0.05;

} // namespace

void PumpCounter::Learn(Sample sample) {
    if (unusable_ || Known()) return;
    if (!anchored_) {
        anchor_ = sample;
        anchored_ = true;
        return;
    }
    const std::int64_t ns = sample.ns - anchor_.ns;
    if (ns < 0 || sample.ticks <= anchor_.ticks) {
        unusable_ = true;
        return;
    }
    if (ns < kLearnSpanNs) return;
    ticksPerMs_ = static_cast<double>(sample.ticks - anchor_.ticks) * 1e6 / static_cast<double>(ns);
}

std::uint64_t PumpCounter::ClearSpan(long clearMs) const {
    if (!Known() || clearMs <= 0) return 0;
    const double ms = static_cast<double>(clearMs) * kRateMargin - kMarginMs;
    return ms > 0 ? static_cast<std::uint64_t>(ms * ticksPerMs_) : 0;
}

bool PumpCounter::Available() {
#ifdef PENNACREST_HAS_TSC
    static const bool invariant = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000007u) return false;
        __cpuid(0x80000007u, a, b, c, d);
        return (d & (1u << 8)) != 0; // invariant TSC: constant rate in every power state
    }();
    return invariant;
#else
    return false;
#endif
}

std::uint64_t PumpCounter::Ticks() {
#ifdef PENNACREST_HAS_TSC
    return __rdtsc();
#else
    return 0;
#endif
}

bool PumpCounter::Read(Sample& sample) {
    if (!Available()) return false;
    const std::uint64_t before = Ticks();
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t after = Ticks();
    if (after < before || after - before > kPairTicks) return false;
    sample.ticks = before + (after - before) / 2;
    sample.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    return true;
}
