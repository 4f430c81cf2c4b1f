#pragma once
// A cheaper clock for the message pump's budget check. The frame's stopwatch is a clock_gettime
// call (about 20 ns, 40 under load) beside a hook call of about 70-100 ns, and the pump checks it
// after every message. On a processor with an invariant time-stamp counter, the pump instead
// turns the part of its budget that cannot have run out yet into a span of counter ticks and
// compares the counter after each message (a few ns); only once that span has passed does it
// read the stopwatch, so it stops at exactly the message it would have stopped at before.
//
// The counter's rate is learnt from two readings of (counter, steady clock) at least
// kLearnSpanNs apart, taken at pumps, so nothing waits for it; until then the pump reads the
// stopwatch after every message.
#include <cstdint>

class PumpCounter {
public:
    // The counter beside the steady clock, read together.
    struct Sample {
        std::uint64_t ticks;
        std::int64_t ns;
    };

    static constexpr std::int64_t kLearnSpanNs = 200'000'000;

    // Takes a reading; learns the rate once two readings are kLearnSpanNs apart. A counter that
    // goes backwards or does not move makes it unusable for good.
    void Learn(Sample sample);
    bool Known() const { return ticksPerMs_ > 0; }
    double TicksPerMs() const { return ticksPerMs_; }

    // Ticks from now during which `clearMs` milliseconds certainly remain of the budget, with a
    // margin for the rate's error; 0 while the rate is unknown or nothing is certain.
    std::uint64_t ClearSpan(long clearMs) const;

    // The process's counter: usable only where it is invariant (x86 with the flag); Read()
    // gives false elsewhere or when the thread was interrupted between the two reads.
    static bool Available();
    static std::uint64_t Ticks();
    static bool Read(Sample& sample);

private:
    bool unusable_ = false;
    bool anchored_ = false;
    Sample anchor_{};
    double ticksPerMs_ = 0;
};
