/*
 * Covers restarting a tween from every state used here: running, delayed, looping, paused, ended,
 * nested in a sequence, and from inside its own callbacks. The tests advance time by a known
 * number of steps, restart, and then advance again, so a value shows whether time, loops and delay
 * really went back. Linear easing makes the expected value a plain fraction of the distance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Debug.h"
#include "engine/tween/TweenManager.h"
#include "tests/engine/tween/TweenFixture.h"

using namespace engine;

namespace {

class TweenRestart : public engine::testing::TweenFixture {
protected:
    // Hides the base helper to force linear easing: after n steps of a one-second tween to 10 the
    // value is 10 * n / 8.
    Tween FloatTo(float end, float duration) { return TweenFixture::FloatTo(end, duration).SetEase(Ease::Linear); }
    // Steps of 1/8 s add up exactly, so ends fall on known steps.
    void Run(int frames, float dt = 0.125f) { TweenFixture::Run(frames, dt, dt); }
};

}  // namespace

TEST_F(TweenRestart, GoesBackToTheStartValueAndPlaysTheWholeDurationAgain) {
    int starts = 0, completes = 0;
    Tween t = FloatTo(10.0f, 1.0f).OnStart([&] { ++starts; }).OnComplete([&] { ++completes; });
    // 6 * 0.125 = 0.75 s, three quarters of the way to 10.
    Run(6);
    EXPECT_NEAR(value, 7.5f, 1e-4f);
    t.Restart();
    EXPECT_EQ(value, 0.0f);  // at once, not at the next step
    EXPECT_EQ(t.Elapsed(), 0.0f);
    // Four steps reach the middle and four more the end, so the 0.75 s played before the restart
    // no longer count.
    Run(4);
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    Run(4);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(starts, 1);  // the tween began once
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenRestart, StartValuesAreNotReadAgain) {
    Tween t = FloatTo(10.0f, 1.0f);
    Run(4);
    value = 100.0f;  // moved by someone else meanwhile
    t.Restart();
    // The start value 0 was stored when the tween first began. Reading it again would have kept
    // 100 and run from there to 10.
    EXPECT_EQ(value, 0.0f);
    Run(8);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenRestart, DelayRunsAgainUnlessLeftOut) {
    struct Case {
        bool includeDelay;
        float afterThreeSteps;
    };
    // Three steps are 0.375 s. With the delay the tween still waits at 0; without it the value is
    // 10 * 0.375 = 3.75.
    for (Case c : {Case{true, 0.0f}, Case{false, 3.75f}}) {
        // Ends the previous case's tween, which would otherwise go on writing to the same value.
        tm.Clear();
        value = 0.0f;
        Tween t = FloatTo(10.0f, 1.0f).SetDelay(0.5f);
        Run(8);  // 0.5 s delay, then 0.5 s of play
        EXPECT_NEAR(value, 5.0f, 1e-4f);
        t.Restart(c.includeDelay);
        Run(3);
        EXPECT_NEAR(value, c.afterThreeSteps, 1e-4f) << "includeDelay " << c.includeDelay;
    }
}

TEST_F(TweenRestart, IncrementalLoopsStartOverFromTheFirstValues) {
    Tween t = FloatTo(1.0f, 1.0f).SetLoops(3, LoopType::Incremental);
    Run(12);  // second loop, halfway: 1 -> 2
    EXPECT_NEAR(value, 1.5f, 1e-4f);
    EXPECT_EQ(t.CompletedLoops(), 1);
    t.Restart();
    EXPECT_EQ(t.CompletedLoops(), 0);
    Run(4);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    // With the four steps above this makes 24 * 0.125 = 3 s, all three loops. An increment kept
    // from before the restart would push the end past 3.
    Run(20);
    EXPECT_EQ(value, 3.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenRestart, PlaysAPausedTweenAndLeavesAnEndedOneAlone) {
    Tween paused = FloatTo(10.0f, 1.0f);
    Run(3);
    paused.Pause();
    paused.Restart();
    EXPECT_TRUE(paused.IsPlaying());
    // Two steps from zero give 2.5. A tween still paused would stay at 0, and one resumed without
    // rewinding would reach 6.25.
    Run(2);
    EXPECT_NEAR(value, 2.5f, 1e-4f);

    Tween ended = FloatTo(10.0f, 1.0f);
    ended.Complete();
    ended.Restart();
    EXPECT_FALSE(ended.IsActive());
    EXPECT_EQ(value, 10.0f);
    Tween{}.Restart();  // an empty handle does nothing
}

TEST_F(TweenRestart, SequenceRewindsItsChildrenAndRunsItsCallbacksAgain) {
    float a = 0.0f, b = 0.0f;
    std::vector<std::string> log;
    Sequence s = tm.CreateSequence();
    s.Append(tm.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { log.push_back("middle"); })
        .Append(tm.To([&] { return b; }, [&](float v) { b = v; }, 2.0f, 0.5f).SetEase(Ease::Linear));
    // At 0.75 s the first child is done, the callback at 0.5 s has run, and the second child is
    // halfway to 2.
    Run(6);
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 1.0f, 1e-4f);
    s.Restart();
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    Run(2);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);  // not reached yet
    Run(6);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_FALSE(s.IsActive());
    // The callback ran once before the restart and once after, so rewinding over it does not run
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"middle", "middle"}));
}

TEST_F(TweenRestart, ATweenInsideASequenceIsRestartedByItsSequenceOnly) {
    Tween inner = FloatTo(1.0f, 1.0f);
    Sequence s = tm.CreateSequence();
    s.Append(inner);
    Run(4);
    ScopedLogCapture log;
    // The call is refused with a warning, and the value stays at the 0.5 reached after four steps.
    inner.Restart();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Tween.Restart: a tween inside a Sequence is controlled by the Sequence"));
    EXPECT_NEAR(value, 0.5f, 1e-4f);
}

TEST_F(TweenRestart, FromInsideItsOwnCallbacksTheRestOfTheStepIsDropped) {
    // From OnStepComplete: the step must not go on into the next loop from the old time.
    int steps = 0;
    Tween looping = FloatTo(1.0f, 0.5f).SetLoops(3);
    looping.OnStepComplete([&] {
        // Restarts on the first call only; without the condition the tween would go back after its
        // first loop forever.
        if (++steps == 1) looping.Restart();
    });
    Run(4);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(looping.CompletedLoops(), 0);
    Run(12);  // three whole loops from the restart
    EXPECT_EQ(value, 1.0f);
    // One call comes from before the restart and two from the loops after it. The end of the last
    // loop does not raise OnStepComplete.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(looping.IsActive());

    // From the last step's OnUpdate: restarted instead of finished.
    value = 0.0f;
    bool restarted = false;
    int completes = 0;
    Tween once = FloatTo(1.0f, 0.5f).OnComplete([&] { ++completes; });
    once.OnUpdate([&] {
        // The value is exactly 1 on the finishing step, before completion is handled. The flag
        // lets the second run finish.
        if (value == 1.0f && !restarted) {
            restarted = true;
            once.Restart();
        }
    });
    Run(4);
    EXPECT_TRUE(once.IsActive());
    EXPECT_EQ(value, 0.0f);
    // The restart takes the place of the finish, so OnComplete has to wait for the second run.
    EXPECT_EQ(completes, 0);
    Run(4);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(once.IsActive());
}
