/*
 * Runs the engine's frame loop for a set number of frames or seconds and checks what it leaves
 * behind: scaled and unscaled time, fixed steps, stage order, step tasks, quitting, the target
 * rate, scene loads and input. A test sets the rate, makes its objects or tasks and then runs
 * frames. The test component counts its callbacks and copies what Time reports during them,
 * because some of those values differ once the frame is over. Callbacks also append their names to
 * a shared list, from which the order of a whole frame can be read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace timetest {

using namespace engine;

// The static list keeps its contents from one test to the next, so the fixture empties it in
// SetUp.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// fixedDelta and sawFixedFlag hold the values of the latest fixed step, while fixedTimes gets one
// entry per step, so both the first and the last step can be checked.
class Stepper : public Behaviour {
    ENGINE_OBJECT(Stepper, Behaviour)
    void FixedUpdate() override {
        ++fixedSteps;
        // Read here because deltaTime is the fixed step during FixedUpdate and the scaled frame
        // time afterwards: at scale 2 and 50 fps it is 0.02 here and 0.04 after the frame.
        fixedDelta = Time::deltaTime();
        sawFixedFlag = Time::inFixedTimeStep();
        fixedTimes.push_back(Time::time());
        Calls().push_back("FixedUpdate");
    }
    void Update() override {
        ++updates;
        Calls().push_back("Update");
        if (Input::GetKeyDown(KeyCode::Space)) spaceDownFrames.push_back(Time::frameCount());
    }
    void LateUpdate() override { Calls().push_back("LateUpdate"); }
    void OnDestroy() override { Calls().push_back("OnDestroy"); }
    int fixedSteps = 0;
    int updates = 0;
    float fixedDelta = 0;
    bool sawFixedFlag = false;
    std::vector<int> spaceDownFrames;
    std::vector<float> fixedTimes;
};

const TypeInfo& Stepper::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Stepper, Behaviour>("Stepper");
    return t;
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
    // The engine at its start, in a fresh world, for each test; declared last, so it ends
    // first, while the members its objects may still call back into are there.
    ScopedEngine engine_;
};

// At scale 0.5 a 20 ms frame adds 10 ms of scaled time, so a step falls due in every second frame
// and 100 frames give 50. At scale 2 a frame adds 40 ms and gives two steps. Scale 0 gives none,
// yet Update still runs 100 times.
TEST_F(Driver, FixedStepsFollowTheTimeScale) {
    struct Case {
        float scale;
        int expectedSteps;
    };
    // 100 frames at 50 fps is 2 s of unscaled time; fixed step 0.02 s.
    for (Case c : {Case{0.0f, 0}, Case{0.5f, 50}, Case{1.0f, 100}, Case{2.0f, 200}}) {
        SCOPED_TRACE(c.scale);
        // Starts time and the frame count from zero again, or the totals below would include the
        // case before. The rate and the scale are set after it so that they hold for this run.
        FrameDriver::Reset();
        FrameDriver::SetTargetFrameRate(50);
        Time::SetTimeScale(c.scale);
        auto* s = GameObject::Create("S")->AddComponent<Stepper>();
        EXPECT_EQ(FrameDriver::Run(100), 100);
        EXPECT_EQ(s->fixedSteps, c.expectedSteps);
        EXPECT_EQ(s->updates, 100);
        EXPECT_NEAR(Time::time(), 2.0f * c.scale, 1e-4);
        EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-4);
        EXPECT_NEAR(Time::deltaTime(), 0.02f * c.scale, 1e-6);
        EXPECT_NEAR(Time::unscaledDeltaTime(), 0.02f, 1e-6);
        EXPECT_EQ(Time::frameCount(), 100);
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(s->fixedDelta, 0.02f) << "deltaTime inside FixedUpdate is the fixed step";
            EXPECT_TRUE(s->sawFixedFlag);
            // The clock moves on before the step runs: the first step sees 0.02, not 0, and at
            // scale 2 the 200th sees 4.0.
            EXPECT_NEAR(s->fixedTimes.front(), 0.02f, 1e-6) << "time inside FixedUpdate is fixedTime";
            EXPECT_NEAR(s->fixedTimes.back(), 0.02f * c.expectedSteps, 1e-4);
        }
        EXPECT_FALSE(Time::inFixedTimeStep());
    }
}

// The limit acts on scaled time alone: unscaledDeltaTime keeps the full second. Fixed steps are
// paid out of the limited time, 0.3333 / 0.02 = 16.67, so 16 run instead of 50.
TEST_F(Driver, LongFramesAreClampedToMaximumDeltaTime) {
    FrameDriver::SetTargetFrameRate(1);  // one simulated second per frame
    auto* s = GameObject::Create("S")->AddComponent<Stepper>();
    FrameDriver::RunFrame();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    EXPECT_EQ(s->fixedSteps, 16) << "floor((1/3) / 0.02)";
    Time::SetMaximumDeltaTime(0.1f);
    FrameDriver::RunFrame();
    EXPECT_NEAR(Time::deltaTime(), 0.1f, 1e-6);
}

TEST_F(Driver, OneFrameRunsEveryStageInOrder) {
    // Matches the step to the default 60 fps, so this single frame has one fixed step. With the
    // default step of 0.02 s, a first frame of 16.7 ms would be too short for any.
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    Ref<GameObject> go = GameObject::Create("S");
    go->AddComponent<Stepper>();
    FrameDriver::beforeFrame.Add([] { Calls().push_back("beforeFrame"); }, CallbackKey::Unique());
    FrameDriver::fixedStep.Add([] { Calls().push_back("fixedStep"); }, CallbackKey::Unique());
    FrameDriver::afterFrame.Add([] { Calls().push_back("afterFrame"); }, CallbackKey::Unique());
    bool tweened = false;
    // A delay of zero still waits for the tween stage, so the call comes after Update and not at
    // this line.
    TweenManager::Get().DelayedCall(0.0f, [&] {
        tweened = true;
        Calls().push_back("tween");
    });
    FrameDriver::StartStepTask([] {
        Calls().push_back("task");
        return true;
    });
    // Destruction is put off to the end of the frame: the component still gets FixedUpdate, Update
    // and LateUpdate, and OnDestroy follows them.
    Object::Destroy(go);
    FrameDriver::RunFrame();
    EXPECT_TRUE(tweened);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"beforeFrame", "FixedUpdate", "fixedStep", "Update", "tween", "task",
                                                 "LateUpdate", "OnDestroy", "afterFrame"}));
}

TEST_F(Driver, StepTasksRunUntilTheyReturnFalse) {
    int a = 0, b = 0, spawned = 0;
    // Returns false on its third call, so a stays at 3 while the other tasks go on.
    FrameDriver::StartStepTask([&] { return ++a < 3; });
    std::uint64_t idB = FrameDriver::StartStepTask([&] {
        ++b;
        return true;
    });
    // The outer task ends in frame 1 after starting the inner one, which runs in frames 2 to 5 and
    // so counts to 4.
    FrameDriver::StartStepTask([&] {
        FrameDriver::StartStepTask([&] {
            ++spawned;
            return true;
        });
        return false;
    });
    FrameDriver::RunFrame();
    EXPECT_EQ(spawned, 0) << "a task started by a task runs from the next frame";
    FrameDriver::Run(4);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(spawned, 4);
    EXPECT_TRUE(FrameDriver::StopStepTask(idB));
    EXPECT_FALSE(FrameDriver::StopStepTask(idB));
    FrameDriver::RunFrame();
    EXPECT_EQ(b, 5);
    // The task left is the one started from inside another; the rest returned false or were
    // stopped.
    EXPECT_EQ(FrameDriver::stepTaskCount(), 1u);
}

TEST_F(Driver, RunStopsWhenQuitIsRequestedAndRunsForSeconds) {
    int frames = 0;
    FrameDriver::StartStepTask([&] {
        // The frame that asks to quit is still finished and counted, hence 3. The test for
        // equality keeps this task, which goes on running, from asking again in the second Run.
        if (++frames == 3) Application::Quit();
        return true;
    });
    EXPECT_EQ(FrameDriver::Run(100), 3);
    Application::ResetQuit();
    FrameDriver::SetTargetFrameRate(50);
    double start = Time::unscaledTimeAsDouble();
    // A double picks the overload that takes seconds, so 1.0 at 50 fps is 50 frames, while the int
    // 100 above is a number of frames.
    EXPECT_EQ(FrameDriver::Run(1.0), 50);
    EXPECT_NEAR(Time::unscaledTimeAsDouble() - start, 1.0, 1e-9);
}

// The driver uses the application's rate until it is given its own, which then wins. The frame at
// the end shows that this rate sets the simulated frame length.
TEST_F(Driver, TargetFrameRateComesFromApplicationUnlessSet) {
    EXPECT_EQ(FrameDriver::targetFrameRate(), 60);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(FrameDriver::targetFrameRate(), 30);
    FrameDriver::SetTargetFrameRate(120);
    EXPECT_EQ(FrameDriver::targetFrameRate(), 120);
    FrameDriver::RunFrame();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 120.0f, 1e-7);
}

TEST_F(Driver, RealtimeModeSleepsToTheTargetRate) {
    FrameDriver::SetTimeMode(TimeMode::Realtime);
    FrameDriver::SetTargetFrameRate(100);
    // A steady clock is not moved by changes to the system time. The checks are lower bounds
    // because a sleep may last longer than asked.
    auto start = std::chrono::steady_clock::now();
    FrameDriver::Run(4);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Three waits of at least 10 ms each after the first frame.
    EXPECT_GE(elapsed, 0.03);
    EXPECT_GE(Time::unscaledDeltaTime(), 0.0099f);
    EXPECT_GE(Time::realtimeSinceStartup(), elapsed);
}

TEST_F(Driver, TimeScaleMustNotBeNegative) {
    ScopedLogCapture log;
    Time::SetTimeScale(0.5f);
    // A refused value leaves the earlier one in force, so the scale stays 0.5. The fixed step of 0
    // further down is refused too and the default 0.02 remains.
    Time::SetTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Time.timeScale is out of range. The value cannot be less than 0."));
    Time::SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(Driver, TimeSinceLevelLoadRestartsOnSingleLoads) {
    // Answers for any scene name with a minimal JSON text holding that name, so the loads below
    // need no scene files.
    SceneManager::AddSceneSource([](const std::string& name, std::string& text, std::string& path) {
        text = "{\"name\": \"" + name + "\"}";
        path = name;
        return true;
    });
    FrameDriver::SetTargetFrameRate(10);
    FrameDriver::Run(5);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.5f, 1e-5);
    // A load in the default mode restarts the count, and two frames of 0.1 s give 0.2. The
    // additive load below leaves it running, so one more frame gives 0.3.
    SceneManager::LoadScene("Level");
    FrameDriver::Run(2);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.2f, 1e-5);
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    FrameDriver::Run(1);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.3f, 1e-5);
}

TEST_F(Driver, InputIsAppliedAtTheStartOfEachFrame) {
    auto input = std::make_shared<ScriptedInput>();
    // The script counts frames as Time::frameCount does, with 1 for the first frame run. Were
    // input applied after Update, the press would be seen in frame 4.
    input->PressKey(3, KeyCode::Space);
    Input::SetSource(input);
    auto* s = GameObject::Create("S")->AddComponent<Stepper>();
    FrameDriver::Run(6);
    EXPECT_EQ(s->spaceDownFrames, (std::vector<int>{3}));
}

} // namespace timetest
