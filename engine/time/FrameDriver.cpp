/*
 * Advances the engine one frame at a time: RunFrame updates the Time state, catches the fixed
 * steps up and runs the frame stages, and the two Run overloads repeat it until a limit or a quit
 * request. The driver's own state belongs to the current world and is fetched through D(), while
 * the Time state and the hooks are static and outlive a world. InstallEngineStages links the
 * schedule back to the components, tweens, step tasks and scene operations. Hooks and many
 * subsystem calls go through Guard, so an exception there is logged and the frame goes on.
 */
#include "engine/time/FrameDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/jobs/BackgroundWork.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Found by id, never by position, because the list can change while tasks run.
struct Task {
    std::uint64_t id;
    FrameDriver::StepTask run;
};

// Part of the world, so a fresh world starts with no tasks and simulated time.
struct DriverState {
    TimeMode mode = TimeMode::Simulated;
    int targetFrameRate = 0;  // 0: from Application, else 60
    std::vector<Task> tasks;
    // Starts at 1 because StartStepTask returns 0 for an empty function, so 0 names no task.
    std::uint64_t nextTaskId = 1;
    bool running = false;
    std::chrono::steady_clock::time_point lastFrame{};
    // While false, a realtime frame takes the nominal step instead of measuring from lastFrame.
    bool haveLastFrame = false;
    // The limits of the Run under way, for IsLastFrameOfRun.
    bool inRun = false;
    int runFramesLeft = -1;    // counting this frame; -1: no frame limit
    double runEnd = -1.0;      // unscaled time; < 0: no time limit
};

DriverState& D() { return World::Current().Get<DriverState>(); }

bool QuitRequested() { return Application::IsQuitRequested(); }

// `what` reaches the log only for exceptions not derived from std::exception; the others are
// logged as themselves.
template <class F>
void Guard(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException(std::string("Unknown exception in ") + what);
    }
}

} // namespace

void FrameDriver::SetTimeMode(TimeMode mode) {
    D().mode = mode;
    // Otherwise a return to Realtime would count all the time since the last realtime frame as one
    // delta.
    D().haveLastFrame = false;
}
TimeMode FrameDriver::timeMode() { return D().mode; }

void FrameDriver::SetTargetFrameRate(int fps) { D().targetFrameRate = fps > 0 ? fps : 0; }

// Each path returns a value above zero, which RunFrame needs when it divides by it.
int FrameDriver::targetFrameRate() {
    if (D().targetFrameRate > 0) return D().targetFrameRate;
    if (Application::targetFrameRate() > 0) return Application::targetFrameRate();
    return 60;
}

namespace {

// Step tasks: a snapshot, so tasks started now run from the next frame.
void RunStepTasks() {
    DriverState& d = D();
    if (d.tasks.empty()) return;
    // Ids rather than iterators: a task that starts or stops tasks changes the vector and would
    // invalidate them.
    std::vector<std::uint64_t> ids;
    ids.reserve(d.tasks.size());
    for (const Task& task : d.tasks) ids.push_back(task.id);
    for (std::uint64_t id : ids) {
        auto it = std::find_if(d.tasks.begin(), d.tasks.end(), [id](const Task& x) { return x.id == id; });
        if (it == d.tasks.end()) continue;  // stopped by an earlier task
        FrameDriver::StepTask run = it->run;  // the task may stop itself
        // Stays false when the task throws, so a throwing task is stopped too.
        bool more = false;
        Guard("a step task", [&] { more = run(); });
        if (!more) FrameDriver::StopStepTask(id);
    }
}

} // namespace

// Called when a world's schedule is first created. The Lifecycle stages need no Guard, since the
// schedule catches what leaves a stage.
void InstallEngineStages() {
    FrameSchedule::AddFixed("FixedUpdate", stage::FixedUpdate, [] { Lifecycle::RunPhase(FramePhase::FixedUpdate); });
    FrameSchedule::AddFixed("FixedStepChain", stage::FixedStepChain,
                            [] { Guard("fixedStep", [] { FrameDriver::fixedStep.Invoke(); }); });
    FrameSchedule::Add("Update", stage::Update, [] { Lifecycle::RunPhase(FramePhase::Update); });
    FrameSchedule::Add("Tweens", stage::Tweens, [] {
        Guard("TweenManager.Step", [] {
            TweenManager::Get().Step(Time::deltaTime(), Time::unscaledDeltaTime());
        });
    });
    FrameSchedule::Add("StepTasks", stage::StepTasks, [] { RunStepTasks(); });
    FrameSchedule::Add("SceneManager", stage::SceneManager, [] { Guard("SceneManager.Step", [] { SceneManager::Step(); }); });
    FrameSchedule::Add("LateUpdate", stage::LateUpdate, [] { Lifecycle::RunPhase(FramePhase::LateUpdate); });
    FrameSchedule::Add("Destroy", stage::Destroy, [] { Lifecycle::RunEndOfFrame(); });
}

bool FrameDriver::IsLastFrameOfRun() {
    const DriverState& d = D();
    if (!d.inRun) return false;
    if (QuitRequested()) return true;
    // The count includes the frame under way: Run(3) sets 3, 2, 1, so the third frame answers
    // true.
    if (d.runFramesLeft == 1) return true;
    return d.runEnd >= 0.0 && Time::unscaledTimeAsDouble() + 1e-9 >= d.runEnd;
}

void FrameDriver::RunFrame() {
    DriverState& d = D();
    Time::State& t = Time::state();
    if (d.running) {
        Debug::LogError("FrameDriver.RunFrame called from inside a frame; ignored.");
        return;
    }
    d.running = true;
    // Simulated frames give the workers real time first, so the beforeFrame hooks (the asset
    // completions among them) see what finished meanwhile.
    if (d.mode == TimeMode::Simulated)
        Guard("BackgroundWork", [&] { BackgroundWork::WaitBeforeFrame(t.frameCount + 1); });
    Guard("beforeFrame", [] { beforeFrame.Invoke(); });

    // Time advance.
    const double step = 1.0 / targetFrameRate();
    double unscaled = step;
    if (d.mode == TimeMode::Realtime) {
        auto now = std::chrono::steady_clock::now();
        if (d.haveLastFrame) {
            // At 60 frames per second a frame is due 16.7 ms after the last: after 10 ms of work
            // it sleeps about 6.7 ms, and after 20 ms it does not sleep and the delta grows to 20
            // ms.
            auto due = d.lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(step));
            if (now < due) {
                std::this_thread::sleep_until(due);
                // Read again because the sleep may end late, and the delta has to include that.
                now = std::chrono::steady_clock::now();
            }
            unscaled = std::chrono::duration<double>(now - d.lastFrame).count();
        }
        d.lastFrame = now;
        d.haveLastFrame = true;
    }
    // Counted only now, which is why the wait above passes frameCount + 1.
    t.frameCount += 1;
    Guard("Input.BeginFrame", [&] { Input::BeginFrame(t.frameCount); });
    t.unscaledDeltaTime = unscaled;
    // Clamped before scaling: a 2 s hitch at scale 0.5 gives 1/3 * 0.5, about 0.167 s, while
    // unscaledDeltaTime keeps the full 2 s.
    t.deltaTime = std::min(unscaled, t.maximumDeltaTime) * t.timeScale;
    // The first frame seeds the average, which would otherwise climb from 0. Later, 0.02 followed
    // by a delta of 0.03 gives 0.016 + 0.006 = 0.022.
    t.smoothDeltaTime = t.frameCount == 1 ? t.deltaTime : t.smoothDeltaTime * 0.8 + t.deltaTime * 0.2;
    t.unscaledTime += unscaled;
    t.time += t.deltaTime;

    Lifecycle::SetInFrame(true);
    Lifecycle::SetTime(t.time);
    // What the Java side sent since the last frame, before anything of this frame runs.
    Guard("JavaMessages", [] { Lifecycle::DeliverJavaMessages(); });
    Lifecycle::RunPendingStarts();

    // Fixed steps catch fixedTime up with time; the clamp above bounds how many run.
    const double eps = 1e-6;  // fixedDeltaTime is set as a float
    // With a 0.02 step at 60 frames per second, the first frame (0.0167) runs no step and the
    // second (0.0333) runs one; the remainder carries over.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + eps) {
        t.fixedTime += t.fixedDeltaTime;
        // A 0.02 step at scale 0.5 covers 0.04 unscaled seconds; the test avoids dividing by a
        // zero scale.
        t.fixedUnscaledTime += t.timeScale > 0.0 ? t.fixedDeltaTime / t.timeScale : t.fixedDeltaTime;
        // Makes Time report the fixed step's values to the fixed stages; it must be off again
        // before the frame stages run.
        t.inFixedTimeStep = true;
        FrameSchedule::RunFixedStages();
        t.inFixedTimeStep = false;
    }

    Lifecycle::RunPendingStarts();
    FrameSchedule::RunFrameStages();
    Lifecycle::SetInFrame(false);
    D().running = false;
    Guard("afterFrame", [] { afterFrame.Invoke(); });
}

namespace {

// Ends the run in its destructor, so inRun is cleared even when an exception leaves Run. The old
// limits may stay, as they are read only while inRun is set.
struct RunLimits {
    RunLimits(int frames, double end) {
        DriverState& d = D();
        d.inRun = true;
        d.runFramesLeft = frames;
        d.runEnd = end;
    }
    ~RunLimits() { D().inRun = false; }
};

} // namespace

int FrameDriver::Run(int frames) {
    int done = 0;
    const RunLimits limits(frames, -1.0);
    while (done < frames && !QuitRequested()) {
        D().runFramesLeft = frames - done;
        RunFrame();
        ++done;
    }
    return done;
}

int FrameDriver::Run(double seconds) {
    int done = 0;
    const double end = Time::unscaledTimeAsDouble() + seconds;
    const RunLimits limits(-1, end);
    // The tolerance absorbs rounding: sixty additions of 1/60 may land just under 1.0, and
    // Run(1.0) would then take a 61st frame.
    while (Time::unscaledTimeAsDouble() + 1e-9 < end && !QuitRequested()) {
        RunFrame();
        ++done;
    }
    return done;
}

std::uint64_t FrameDriver::StartStepTask(StepTask task) {
    if (!task) return 0;
    DriverState& d = D();
    std::uint64_t id = d.nextTaskId++;
    d.tasks.push_back(Task{id, std::move(task)});
    return id;
}

bool FrameDriver::StopStepTask(std::uint64_t id) {
    auto& tasks = D().tasks;
    auto it = std::find_if(tasks.begin(), tasks.end(), [id](const Task& x) { return x.id == id; });
    if (it == tasks.end()) return false;
    tasks.erase(it);
    return true;
}

std::size_t FrameDriver::stepTaskCount() { return D().tasks.size(); }

void FrameDriver::Shutdown() {
    Lifecycle::RunApplicationQuit();
    Lifecycle::DestroyAll(false);
    // Called directly because no Destroy stage follows outside a frame.
    Lifecycle::RunEndOfFrame();
    // The world's services go with the objects they served; components may still have used
    // them in OnDestroy above.
    World::Current().Clear();
}

void FrameDriver::Reset() {
    // Comes first, so OnDestroy code still finds hooks, tweens and time as they were. Clearing the
    // world also drops the driver's mode, rate and tasks; the static hooks and Time need the
    // explicit resets below.
    Shutdown();
    SceneManager::Reset();
    beforeFrame.Clear();
    afterFrame.Clear();
    fixedStep.Clear();
    TweenManager::Get().Clear();
    Input::Reset();
    Lifecycle::SetTime(0.0);
    Time::Reset();
}

namespace {
void ResetEngine() {
    FrameDriver::Reset();
    Application::Reset();
    Screen::Reset();
    Input::Reset();
}
} // namespace

ScopedEngine::ResetOnEntry::ResetOnEntry() { ResetEngine(); }
// While the scope's world is still current: its objects go with its services.
ScopedEngine::~ScopedEngine() { ResetEngine(); }

} // namespace engine
