/*
 * Exercises the tween manager through its public handles: clocks, delays, easing, loops, kills,
 * links, sequences and changes made from inside callbacks. Tests create tweens that read and write
 * local variables through lambdas, step the manager by hand and compare the variables and the
 * order of callbacks. Tweens are walked in creation order within a step, and those created during
 * a step wait for the next, which several tests depend on. The captured variables must outlive the
 * stepping, since setters hold references to them.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Debug.h"
#include "tests/engine/tween/TweenFixture.h"

using namespace engine;

namespace {

class TweenTest : public engine::testing::TweenFixture {};

}  // namespace

TEST_F(TweenTest, DelayedCallRunsOnUnscaledTimeWhileTimeScaleIsZero) {
    int fired = 0, scaledFired = 0;
    Tween call = tm.DelayedCall(1.0f, [&] { ++fired; });
    tm.DelayedCall(1.0f, [&] { ++scaledFired; }, /*ignoreTimeScale=*/false);
    // Scaled time gets 0 and unscaled time 0.1 per step, as in a game whose time scale is zero.
    Run(9, 0.0f, 0.1f);  // 0.9 s of real time, time scale 0
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(call.IsActive());
    // Two steps instead of one take the clock clearly past 1 s, so rounding in the sum of 0.1
    // steps can't decide the result.
    Run(2, 0.0f, 0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(call.IsActive());
    EXPECT_TRUE(call.IsComplete());
    Run(20, 0.0f, 0.1f);
    EXPECT_EQ(fired, 1);  // once only
    EXPECT_EQ(scaledFired, 0);  // scaled time never moved
    // The tween still counted is the call on scaled time, which waits for a clock that stands
    // still.
    EXPECT_EQ(tm.TotalActiveTweens(), 1);
}

TEST_F(TweenTest, UnscaledTweenMovesWhilePaused) {
    // SetUpdate(true) puts the tween on unscaled time; the tween created below keeps the default,
    // scaled time, and must not advance.
    Tween t = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Run(5, 0.0f, 0.1f);
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    Tween scaled = tm.To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    Run(3, 0.0f, 0.1f);
    EXPECT_EQ(scaled.Elapsed(), 0.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEndValueIsExact) {
    FloatTo(8.0f, 1.0f);
    Run(5, 0.1f, 0.1f);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, giving 6; linear easing would give 4.
    EXPECT_NEAR(value, 8.0f * 0.75f, 1e-4f);
    Run(6, 0.1f, 0.1f);
    // Exact equality: stepping past the end must leave the end value itself, not a result with
    // rounding error.
    EXPECT_EQ(value, 8.0f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Tween t = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    value = 4.0f;  // changed before the tween starts
    Run(5, 0.1f, 0.1f);
    EXPECT_EQ(value, 4.0f);
    Run(5, 0.1f, 0.1f);  // half way through
    // Halfway from 4 to 10 is 7. A start value taken at creation would have given 5.
    EXPECT_NEAR(value, 7.0f, 1e-4f);
}

TEST_F(TweenTest, KillWithoutCompletionLeavesValueAndSkipsOnComplete) {
    std::vector<std::string> events;
    Tween t = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear);
    t.OnComplete([&] { events.push_back("complete"); }).OnKill([&] { events.push_back("kill"); });
    Run(3, 0.1f, 0.1f);
    t.Kill();
    EXPECT_NEAR(value, 3.0f, 1e-4f);
    // Killing without completion runs OnKill alone, and the value stays where the third step left
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    Run(10, 0.1f, 0.1f);
    EXPECT_NEAR(value, 3.0f, 1e-4f);
    // The handle stays safe after the end.
    t.Kill(true);
    t.Complete();
    t.Pause();
    // Setters on an ended tween still return a handle that can be chained, but the new callback is
    // never run: the event count stays at 1.
    t.SetEase(Ease::InBack).OnComplete([&] { events.push_back("late"); });
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TweenTest, KillWithCompletionAppliesEndValueAndRunsOnComplete) {
    std::vector<std::string> events;
    Tween t = FloatTo(10.0f, 1.0f).SetDelay(5.0f);  // killed before it even started
    t.OnComplete([&] { events.push_back("complete"); }).OnKill([&] { events.push_back("kill"); });
    Run(2, 0.1f, 0.1f);
    // At 0.2 s the tween is still in its 5 s delay, yet completion applies the end value and runs
    // OnComplete before OnKill.
    t.Kill(true);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, YoyoLoopsGoBackAndForth) {
    int steps = 0;
    Tween t = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
    struct Point { int frames; float expected; };
    // The frames add up to 5, 10, 15, 19, 20, 25 and 30: up to 10, back to 0 and up again. The 4 +
    // 1 split samples the way down just before the turn and right at it.
    const Point points[] = {{5, 5.0f}, {5, 10.0f}, {5, 5.0f}, {4, 1.0f}, {1, 0.0f}, {5, 5.0f}, {5, 10.0f}};
    for (const Point& p : points) {
        Run(p.frames, 0.1f, 0.1f);
        EXPECT_NEAR(value, p.expected, 1e-3f);
    }
    EXPECT_FALSE(t.IsActive());
    // Three loops give two step completions, because the end of the last loop counts as completing
    // the tween instead.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(t.CompletedLoops(), 3);
}

TEST_F(TweenTest, YoyoEvenLoopsEndAtStartAndCompleteKnowsIt) {
    Tween t = FloatTo(10.0f, 1.0f).SetLoops(2, LoopType::Yoyo);
    Run(1, 0.1f, 0.1f);
    // With two yoyo loops the natural end is the start value, so Complete must give 0 although the
    // end value is 10.
    t.Complete();
    EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenTest, RestartAndIncrementalLoops) {
    FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    Run(15, 0.1f, 0.1f);
    // The second loop runs from 10 to 20, so 1.5 s gives 15; the third ends at 30 and further
    // steps leave it there.
    EXPECT_NEAR(value, 15.0f, 1e-3f);
    Run(20, 0.1f, 0.1f);
    EXPECT_NEAR(value, 30.0f, 1e-3f);

    float other = 0;
    Tween r = tm.To([&] { return other; }, [&](float v) { other = v; }, 4.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
    Run(25, 0.1f, 0.1f);
    // After 2.5 s two loops are done and the third is halfway from 0 to 4. Restart loops don't add
    // up as incremental ones do.
    EXPECT_NEAR(other, 2.0f, 1e-3f);
    EXPECT_TRUE(r.IsActive());
    EXPECT_EQ(r.CompletedLoops(), 2);
    r.Complete();  // forever: ends at the end of the current loop
    EXPECT_EQ(other, 4.0f);
    EXPECT_FALSE(r.IsActive());
}

TEST_F(TweenTest, VectorAndColorTweens) {
    Vector3 pos{0, 0, 0};
    Color col = Color::black();
    tm.To([&] { return pos; }, [&](Vector3 v) { pos = v; }, Vector3{2, 4, -6}, 1.0f).SetEase(Ease::Linear);
    tm.To([&] { return col; }, [&](Color c) { col = c; }, Color::white(), 2.0f).SetEase(Ease::Linear);
    Run(5, 0.1f, 0.1f);
    EXPECT_NEAR(pos.y, 2.0f, 1e-4f);
    // The colour tween lasts 2 s, so at 0.5 s it is a quarter of the way while the vector is
    // halfway.
    EXPECT_NEAR(col.g, 0.25f, 1e-4f);
    Run(20, 0.1f, 0.1f);
    EXPECT_EQ(pos, (Vector3{2, 4, -6}));
    EXPECT_EQ(col, Color::white());
}

TEST_F(TweenTest, RelativeAndPausedTweens) {
    value = 5.0f;
    // Relative makes 3 an offset from the start value: the tween runs from 5 to 8, with 6.5 in the
    // middle.
    Tween t = FloatTo(3.0f, 1.0f).SetRelative().SetEase(Ease::Linear);
    Run(5, 0.1f, 0.1f);
    EXPECT_NEAR(value, 6.5f, 1e-4f);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // Paused steps must not count as elapsed time; otherwise this would already finish the tween.
    Run(5, 0.1f, 0.1f);
    EXPECT_NEAR(value, 6.5f, 1e-4f);
    t.Play();
    Run(5, 0.1f, 0.1f);
    EXPECT_EQ(value, 8.0f);
}

TEST_F(TweenTest, KillByTargetAndId) {
    int a = 0, b = 0;
    float x = 0;
    // A target is just an address used as a key, which is why the counters can serve as targets
    // too.
    auto make = [&](const void* target, std::string id) {
        return tm.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).SetTarget(target).SetId(std::move(id));
    };
    Tween t1 = make(&a, "one").OnKill([&] { ++a; });
    Tween t2 = make(&a, "two").OnKill([&] { ++a; });
    Tween t3 = make(&b, "two").OnKill([&] { ++b; });
    EXPECT_TRUE(tm.IsTweening(&a));
    EXPECT_EQ(tm.TweensByTarget(&a).size(), 2u);
    EXPECT_EQ(tm.KillAll(&a), 2);
    EXPECT_EQ(a, 2);
    EXPECT_FALSE(tm.IsTweening(&a));
    EXPECT_TRUE(t3.IsActive());
    // Two tweens had this id, but one was killed through its target above, so just one is counted.
    // It is completed, which moves x to 1.
    EXPECT_EQ(tm.KillById("two", true), 1);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(tm.TotalActiveTweens(), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensDuringStep) {
    float other = 0;
    Tween victim = tm.To([&] { return other; }, [&](float v) { other = v; }, 100.0f, 1.0f);
    Tween spawned;
    int selfUpdates = 0;
    // Declared before it is assigned, because the callback captures the handle by reference and
    // uses it to kill its own tween.
    Tween self;
    self = FloatTo(1.0f, 1.0f).OnUpdate([&] {
        ++selfUpdates;
        victim.Kill();
        if (!spawned.core()) spawned = tm.DelayedCall(0.05f, [] {}, false);
        self.Kill();  // kills itself from inside its own callback
    });
    // `victim` was created first, so it moves once in the first step before it is killed.
    Run(1, 0.1f, 0.1f);
    float afterFirst = other;
    EXPECT_GT(afterFirst, 0.0f);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(selfUpdates, 1);
    ASSERT_TRUE(spawned.IsActive());
    EXPECT_EQ(spawned.Elapsed(), 0.0f);  // created during the step: moves from the next one
    // A step of 0.1 s covers the whole 0.05 s delay, so the spawned call finishes on its first
    // move.
    Run(1, 0.1f, 0.1f);
    EXPECT_FALSE(spawned.IsActive());
    EXPECT_EQ(other, afterFirst);
    EXPECT_EQ(selfUpdates, 1);
}

TEST_F(TweenTest, OnCompleteMayStartTheNextTween) {
    std::vector<int> order;
    std::function<void(int)> chain = [&](int n) {
        order.push_back(n);
        // n is captured by value because the parameter is gone when the delayed call runs; chain
        // itself is a local that outlives the stepping.
        if (n < 3) tm.DelayedCall(0.1f, [&, n] { chain(n + 1); });
    };
    tm.DelayedCall(0.1f, [&] { chain(1); });
    // A call created in a callback waits for a later step, so the chain needs several steps; ten
    // leave room to spare.
    Run(10, 0.1f, 0.1f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenTest, FailingSetterEndsOnlyItsTween) {
    ScopedLogCapture log;
    float good = 0;
    // The exception is logged and ends this tween, but it must not leave the step, or the tween
    // created after it would not move.
    Tween bad = tm.To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
    Tween ok = tm.To([&] { return good; }, [&](float v) { good = v; }, 1.0f, 1.0f);
    Run(2, 0.1f, 0.1f);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(ok.IsActive());
    EXPECT_GT(good, 0.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "setter broke"));
}

TEST_F(TweenTest, LinkKillsTweenWhenOwnerIsGone) {
    bool alive = true;
    int kills = 0;
    Tween t = FloatTo(1.0f, 1.0f).SetLink([&] { return alive; }).OnKill([&] { ++kills; });
    Run(2, 0.1f, 0.1f);
    alive = false;
    float before = value;
    Run(1, 0.1f, 0.1f);
    EXPECT_FALSE(t.IsActive());
    // The link is checked before the setter is called, so the step that notices the missing owner
    // writes nothing more.
    EXPECT_EQ(value, before);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, SequencePlaysInOrder) {
    std::vector<std::string> log;
    float a = 0, b = 0, c = 0;
    auto track = [&](float& target, float end, const char* name) {
        // Captures the variable behind the reference parameter, so the lambdas remain valid after
        // this helper returns.
        return tm.To([&target] { return target; }, [&target](float v) { target = v; }, end, 1.0f)
            .SetEase(Ease::Linear)
            .OnStart([&log, name] { log.push_back(std::string(name) + ":start"); })
            .OnComplete([&log, name] { log.push_back(std::string(name) + ":done"); });
    };
    Sequence s = tm.CreateSequence();
    s.AppendCallback([&] { log.push_back("begin"); })
        .Append(track(a, 1.0f, "a"))
        .Append(track(b, 2.0f, "b"))
        .Join(track(c, 3.0f, "c"))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("end"); });
    s.OnComplete([&] { log.push_back("sequence:done"); });
    // 1 s for a, 1 s for b and c together, and 0.5 s of interval. Join starts c with b, so it adds
    // no time.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    Run(5, 0.1f, 0.1f);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);
    Run(10, 0.1f, 0.1f);  // t = 1.5
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 1.0f, 1e-3f);
    EXPECT_NEAR(c, 1.5f, 1e-3f);
    Run(11, 0.1f, 0.1f);  // past t = 2.5: done
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 3.0f);
    EXPECT_FALSE(s.IsActive());
    // Events at the same time follow the order of insertion: b before c at 1 s and again at 2 s.
    // The last callback lies right at the end and still precedes the sequence's own OnComplete.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "a:start", "a:done", "b:start", "c:start", "b:done", "c:done",
                                             "end", "sequence:done"}));
}

TEST_F(TweenTest, SequenceInsertLoopsAndKill) {
    float x = 0;
    int callbacks = 0;
    Sequence s = tm.CreateSequence();
    s.Insert(0.5f, tm.To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.2f, [&] { ++callbacks; });
    s.SetLoops(2, LoopType::Restart);
    // Duration includes loops: one pass is 0.5 s of lead-in plus 1 s of tween, taken twice.
    EXPECT_FLOAT_EQ(s.Duration(), 3.0f);
    Run(10, 0.1f, 0.1f);  // t = 1.0 in loop 0
    // The child starts at 0.5 s, so at 1.0 s it is halfway to 10.
    EXPECT_NEAR(x, 5.0f, 1e-3f);
    EXPECT_EQ(callbacks, 1);
    Run(7, 0.1f, 0.1f);  // t = 0.2 in loop 1: rewound to the start value
    EXPECT_NEAR(x, 0.0f, 1e-3f);
    EXPECT_EQ(callbacks, 2);
    Run(6, 0.1f, 0.1f);  // t = 0.8 in loop 1
    // At 0.8 s in the loop the child has played 0.3 s, hence 3.
    EXPECT_NEAR(x, 3.0f, 1e-3f);
    s.Kill(true);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(callbacks, 2);  // completing skips the sequence's own callbacks
}

TEST_F(TweenTest, SequenceYoyoPlaysBackwards) {
    float x = 0;
    Sequence s = tm.CreateSequence();
    s.Append(tm.To([&] { return x; }, [&](float v) { x = v; }, 4.0f, 1.0f).SetEase(Ease::Linear));
    // A pass lasts 2 s, the tween and then the interval. Played backwards the interval comes
    // first, so x holds its end value for another second.
    s.AppendInterval(1.0f).SetLoops(2, LoopType::Yoyo);
    Run(15, 0.1f, 0.1f);
    EXPECT_EQ(x, 4.0f);
    Run(10, 0.1f, 0.1f);  // 0.5 s into the way back: still in the interval
    EXPECT_EQ(x, 4.0f);
    Run(10, 0.1f, 0.1f);  // 1.5 s back: half way down the tween
    // 3.5 s in total is 1.5 s into the way back, or position 0.5 s in the pass, the middle of the
    // tween.
    EXPECT_NEAR(x, 2.0f, 1e-3f);
    Run(6, 0.1f, 0.1f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTweensAreControlledByTheirSequence) {
    ScopedLogCapture log;
    float x = 0;
    int kills = 0;
    Tween inner = tm.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).OnKill([&] { ++kills; });
    Tween forever = tm.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).SetLoops(-1);
    Sequence s = tm.CreateSequence();
    s.Append(inner).Append(forever);
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);  // infinite loops are cut to one play
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Sequence: infinite loops are not allowed inside a Sequence; the tween plays once"));
    inner.Kill();
    EXPECT_TRUE(inner.IsActive());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Tween.Kill: a tween inside a Sequence is controlled by the Sequence"));
    Sequence other = tm.CreateSequence();
    // A tween belongs to one sequence at most, so this append is refused and adds no duration.
    other.Append(inner);  // already nested
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
    Run(3, 0.1f, 0.1f);
    // A sequence is closed to new children once it has been stepped, so its duration stays at 2 s.
    s.Append(tm.DelayedCall(1, [] {}));  // started: refused
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    s.Kill();
    EXPECT_FALSE(inner.IsActive());
    // Killing the sequence also ends its children and runs their OnKill. The refused kill above
    // must not have added to the count.
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, NestedSequenceAndZeroDuration) {
    std::vector<int> order;
    Sequence inner = tm.CreateSequence();
    inner.AppendInterval(0.3f).AppendCallback([&] { order.push_back(2); });
    Sequence outer = tm.CreateSequence();
    outer.AppendCallback([&] { order.push_back(1); }).Append(inner).AppendCallback([&] { order.push_back(3); });
    // A tween without duration still waits for a step; it then writes its end value and finishes
    // in that same step.
    Tween instant = FloatTo(7.0f, 0.0f);
    Run(1, 0.1f, 0.1f);
    EXPECT_EQ(value, 7.0f);
    EXPECT_FALSE(instant.IsActive());
    Run(5, 0.1f, 0.1f);
    // Callbacks 2 and 3 both fall at 0.3 s, and the nested sequence runs its own before the outer
    // one goes on.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(TweenTest, ClearDropsEverythingSilently) {
    int calls = 0;
    FloatTo(1, 1).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
    Sequence s = tm.CreateSequence();
    // The nested child gets a callback too, so the zero below covers both free tweens and children
    // of a sequence.
    s.Append(FloatTo(2, 1).OnKill([&] { ++calls; }));
    tm.Clear();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tm.TotalActiveTweens(), 0);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ClearFromInsideACallbackDuringStep) {
    float a = 0, b = 0;
    // OnUpdate runs after the setter, so a has already moved when the manager is emptied in the
    // middle of its walk.
    tm.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).OnUpdate([&] { tm.Clear(); });
    Tween second = tm.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    Run(1, 0.1f, 0.1f);
    EXPECT_GT(a, 0.0f);
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(b, 0.0f);  // killed before its turn in the same step
    EXPECT_EQ(tm.TotalActiveTweens(), 0);
    Run(2, 0.1f, 0.1f);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(TweenTest, ClearFromACallbackEndsTheStepAndNewTweensWaitForTheNext) {
    float other = 0.0f;
    Tween later;
    Tween skipped = tm.To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    // With no delay the call fires in the first step. The tween it creates after the clear belongs
    // to the emptied manager and must survive, while those from before it, even ones not yet
    // reached, are gone.
    Tween clearer = tm.DelayedCall(0.0f, [&] {
        tm.Clear();
        later = tm.To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    });
    // `skipped` moved before the clear; the walk ends there, `later` starts next step.
    tm.To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    Run(1, 0.25f, 0.25f);
    EXPECT_FALSE(skipped.IsActive());
    EXPECT_FALSE(clearer.IsActive());
    ASSERT_TRUE(later.IsActive());
    EXPECT_EQ(other, 0.0f);
    EXPECT_EQ(tm.TotalActiveTweens(), 1);
    Run(1, 0.25f, 0.25f);
    // A single step of 0.25 s counts for the new tween; 0.5 would mean it had also moved in the
    // step that created it.
    EXPECT_FLOAT_EQ(other, 0.25f);
}
