/*
 * Checks the list of named stages that makes up a frame: their order, adding, replacing and
 * removing them, exceptions, timing, and how worlds and resets keep sets of stages apart. Tests
 * add stages that append their own name to a shared list, run a frame and compare the list with
 * the expected order. A marker component logs the engine's own update phases into the same list,
 * which shows where the added stages fall among them. Fixed stages run ahead of the frame stages,
 * once per fixed step.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace scheduletest {

using namespace engine;

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Shows where the engine's own stages run among the added ones.
class PhaseMarker : public Behaviour {
    ENGINE_OBJECT(PhaseMarker, Behaviour)
    void FixedUpdate() override { Calls().push_back("FixedUpdate"); }
    void Update() override { Calls().push_back("Update"); }
    void LateUpdate() override { Calls().push_back("LateUpdate"); }
};

const TypeInfo& PhaseMarker::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<PhaseMarker, Behaviour>("ScheduleTestPhaseMarker");
    return t;
}

// The name is captured by value, so the callable owns its text and can be kept by the schedule
// after the argument is gone.
FrameSchedule::Run Mark(std::string name) {
    return [name] { Calls().push_back(name); };
}

// Picks the fixed or the frame stages out of the common list and keeps their order, so the result
// is the order in which that group runs.
std::vector<std::string> Names(bool fixed) {
    std::vector<std::string> names;
    for (const StageInfo& s : FrameSchedule::Stages())
        if (s.fixed == fixed) names.push_back(s.name);
    return names;
}

class Schedule : public ::testing::Test {
protected:
    // At 50 fps a frame lasts 0.02 s, as long as the default fixed step. At the default 60 fps the
    // first frame would be too short for one.
    void SetUp() override {
        Calls().clear();
        // One fixed step per frame.
        FrameDriver::SetTargetFrameRate(50);
    }
    // One frame with a running component, past its first (Start-only) frame.
    static std::vector<std::string> OneFrame() {
        // The marker stays in the world after the call, so a second call in the same test would
        // log each phase twice. Tests that need another frame call RunFrame directly.
        GameObject::Create("M")->AddComponent<PhaseMarker>();
        Calls().clear();
        FrameDriver::RunFrame();
        return Calls();
    }
    ScopedEngine engine_;  // the engine at its start, in a fresh world, for each test
};

TEST_F(Schedule, TheEngineStagesComeInTheirFixedOrder) {
    EXPECT_EQ(Names(true), (std::vector<std::string>{"FixedUpdate", "FixedStepChain"}));
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Update", "Tweens", "StepTasks", "SceneManager", "LateUpdate",
                                                      "Destroy"}));
    EXPECT_EQ(FrameSchedule::Describe(),
              "fixed step: FixedUpdate, FixedStepChain; frame: Update, Tweens, StepTasks, SceneManager, LateUpdate, "
              "Destroy");
}

// Lower keys run first, and equal keys keep the order of adding, so Particles comes before
// particles2. The key Update - 1 puts a stage ahead of the engine's Update, but still after the
// fixed steps, which form a group of their own.
TEST_F(Schedule, StagesRunByOrderKeyAndTiesInTheOrderAdded) {
    struct Added {
        const char* name;
        int order;
        bool fixed;
    };
    // Added out of order on purpose; the ties are Particles/particles2 and Physics/physics2.
    const std::vector<Added> added = {
        {"Snapshot", stage::Snapshot, false},     {"Particles", stage::Particles, false},
        {"Triggers", stage::Triggers, true},      {"Physics", stage::Physics, true},
        {"Timeline", stage::Timeline, false},     {"particles2", stage::Particles, false},
        {"Audio", stage::Audio, false},           {"physics2", stage::Physics, true},
        {"Navigation", stage::Navigation, false}, {"Animators", stage::Animators, false},
        {"first", stage::Update - 1, false},
    };
    for (const Added& a : added) {
        if (a.fixed)
            FrameSchedule::AddFixed(a.name, a.order, Mark(a.name));
        else
            FrameSchedule::Add(a.name, a.order, Mark(a.name));
    }
    // Engine stages such as Tweens and FixedStepChain have nothing to log here, so they are absent
    // from this list although they are in the schedule.
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"FixedUpdate", "Physics", "physics2", "Triggers", "first", "Update",
                                                   "Timeline", "Animators", "Navigation", "Particles", "particles2",
                                                   "LateUpdate", "Audio", "Snapshot"}));
    EXPECT_EQ(Names(true), (std::vector<std::string>{"FixedUpdate", "FixedStepChain", "Physics", "physics2",
                                                     "Triggers"}));
}

TEST_F(Schedule, RemovedStagesStopRunningAtOnce) {
    FrameSchedule::Add("a", stage::Timeline, Mark("a"));
    FrameSchedule::Add("b", stage::Particles, Mark("b"));
    FrameSchedule::AddFixed("c", stage::Physics, Mark("c"));
    // A stage that removes a later one in the same frame: the later one is skipped already.
    FrameSchedule::Add("remover", stage::Animators, [] {
        Calls().push_back("remover");
        // Animators lies between Timeline and Particles, so "a" has already run and "b" is still
        // to come when it is removed. In the second frame below this call finds no "b" and changes
        // nothing.
        FrameSchedule::Remove("b");
    });
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"FixedUpdate", "c", "Update", "a", "remover", "LateUpdate"}));
    EXPECT_FALSE(FrameSchedule::Has("b"));
    // The result tells whether a stage of that name was there, and one call serves frame and fixed
    // stages alike.
    EXPECT_TRUE(FrameSchedule::Remove("a"));
    EXPECT_TRUE(FrameSchedule::Remove("c"));
    EXPECT_FALSE(FrameSchedule::Remove("a")) << "already gone";
    EXPECT_FALSE(FrameSchedule::Remove("never added"));
    Calls().clear();
    FrameDriver::RunFrame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FixedUpdate", "Update", "remover", "LateUpdate"}));
}

// A name is unique across both groups, so adding "x" as a fixed stage also takes the old "x" out
// of the frame stages.
TEST_F(Schedule, AddingANameAgainReplacesTheStage) {
    FrameSchedule::Add("x", stage::Timeline, Mark("old x"));
    FrameSchedule::AddFixed("x", stage::Physics, Mark("new x"));  // a frame stage becomes a fixed one
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"FixedUpdate", "new x", "Update", "LateUpdate"}));
}

TEST_F(Schedule, AThrowingStageIsLoggedAndTheFrameGoesOn) {
    ScopedLogCapture log;
    FrameSchedule::Add("throws", stage::Timeline, [] { throw std::runtime_error("stage broke"); });
    // An int is not a std::exception and has no message, so the log entry names the stage instead;
    // the runtime_error is logged with its own text. The fixed stage's entry comes first because
    // fixed steps run first.
    FrameSchedule::AddFixed("throws anything", stage::Physics, [] { throw 42; });
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"FixedUpdate", "Update", "LateUpdate"}));
    EXPECT_EQ(log->Texts(LogLevel::Exception),
              (std::vector<std::string>{"Unknown exception in the frame stage throws anything", "stage broke"}));
}

TEST_F(Schedule, EachStageIsTimedWithTheScheduleClock) {
    // Every read of the clock moves it on by 1 ms, and the stage "slow" by 5 ms more.
    double now = 0.0;
    // A stage that does not touch the clock measures 1 ms, the gap between two reads. "slow" adds
    // its own 5 ms between them and measures 6 ms.
    FrameSchedule::SetClock([&] { return now += 0.001; });
    FrameSchedule::Add("slow", stage::Timeline, [&] { now += 0.005; });
    FrameSchedule::AddFixed("fixed", stage::Physics, [] {});
    // A frame of 40 ms holds two steps of 20 ms, so four frames run "fixed" 8 times but "Update" 4
    // times. The means are per run, so the extra runs do not raise them.
    FrameDriver::SetTargetFrameRate(25);  // two fixed steps per frame
    for (int i = 0; i < 4; ++i) FrameDriver::RunFrame();
    struct Want {
        const char* name;
        long long runs;
        double mean;
    };
    for (Want w : {Want{"slow", 4, 0.006}, Want{"fixed", 8, 0.001}, Want{"Update", 4, 0.001}}) {
        SCOPED_TRACE(w.name);
        // Without this flag a stage missing from the list would pass unnoticed, since the checks
        // in the loop would not be reached.
        bool found = false;
        for (const StageInfo& s : FrameSchedule::Stages()) {
            if (s.name != w.name) continue;
            found = true;
            EXPECT_EQ(s.runs, w.runs);
            EXPECT_NEAR(s.meanSeconds(), w.mean, 1e-9);
        }
        EXPECT_TRUE(found);
    }
    // Clears the counts and totals but leaves the stages themselves in place.
    FrameSchedule::ResetTimes();
    for (const StageInfo& s : FrameSchedule::Stages()) {
        EXPECT_EQ(s.runs, 0) << s.name;
        EXPECT_EQ(s.totalSeconds, 0.0) << s.name;
    }
}

TEST_F(Schedule, AFreshWorldStartsWithTheEngineStagesOnly) {
    FrameSchedule::Add("outer", stage::Timeline, Mark("outer"));
    FrameDriver::StartStepTask([] {
        Calls().push_back("outer task");
        return true;
    });
    {
        // While this scope lasts, the schedule, the step tasks and the frame rate are those of the
        // new world. The outer ones are set aside, not lost, and come back at the closing brace.
        ScopedWorld world;
        EXPECT_FALSE(FrameSchedule::Has("outer"));
        EXPECT_EQ(FrameDriver::stepTaskCount(), 0u);
        EXPECT_EQ(FrameDriver::targetFrameRate(), 60) << "the frame rate set outside stays outside";
        FrameSchedule::Add("inner", stage::Timeline, Mark("inner"));
        FrameDriver::RunFrame();
        // Neither the outer stage nor the outer task runs, although both were added before this
        // frame.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"inner"}));
    }
    EXPECT_FALSE(FrameSchedule::Has("inner"));
    EXPECT_EQ(FrameDriver::targetFrameRate(), 50);
    Calls().clear();
    FrameDriver::RunFrame();
    // The task comes first because the StepTasks stage runs before the Timeline key.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"outer task", "outer"}));
}

TEST_F(Schedule, AScopedEngineDropsWhatWasMadeInside) {
    {
        ScopedEngine engine;
        EXPECT_EQ(&World::Current(), &engine.world());
        // The inner engine starts from its defaults, so the rate set in SetUp does not reach it
        // and has to be set again to get a fixed step in the first frame.
        FrameDriver::SetTargetFrameRate(50);
        FrameSchedule::Add("inner", stage::Timeline, Mark("inner"));
        EXPECT_EQ(OneFrame(), (std::vector<std::string>{"FixedUpdate", "Update", "inner", "LateUpdate"}));
    }
    EXPECT_EQ(GameObject::Find("M"), nullptr) << "the scope's objects went with it";
    EXPECT_FALSE(FrameSchedule::Has("inner"));
    Calls().clear();
    FrameDriver::RunFrame();
    // The outer world has no marker and no added stage, so an entry here could come only from
    // something that leaked out of the scope.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Schedule, ResetBringsBackTheEngineStages) {
    // The engine's own stages can be removed by name like added ones. Reset has to undo both
    // changes: bring Tweens back in its place and drop "extra".
    FrameSchedule::Remove("Tweens");
    FrameSchedule::Add("extra", stage::Audio, [] {});
    FrameDriver::Reset();
    EXPECT_EQ(FrameSchedule::Describe(),
              "fixed step: FixedUpdate, FixedStepChain; frame: Update, Tweens, StepTasks, SceneManager, LateUpdate, "
              "Destroy");
}

TEST_F(Schedule, TheLastFrameOfARunIsKnownInsideIt) {
    std::vector<int> last;
    FrameSchedule::Add("probe", stage::Snapshot, [&] {
        if (FrameDriver::IsLastFrameOfRun()) last.push_back(Time::frameCount());
    });
    FrameDriver::RunFrame();  // outside Run: never the last
    EXPECT_EQ(FrameDriver::Run(3), 3);
    // At 50 fps, 0.1 s is 5 frames. The frames are numbered on from the earlier calls: 1 for
    // RunFrame, 2 to 4 for Run(3) and 5 to 9 here, so the last ones are 4 and 9.
    EXPECT_EQ(FrameDriver::Run(0.1), 5);  // 50 fps
    EXPECT_EQ(last, (std::vector<int>{4, 9}));
}

} // namespace scheduletest
