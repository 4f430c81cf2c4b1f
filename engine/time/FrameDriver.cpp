#include "engine/time/FrameDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "engine/time/BackgroundWork.h"
#include "engine/time/Time.h"

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

struct Task {
    std::uint64_t id;
    FrameDriver::StepTask run;
};

struct DriverState {
    TimeMode mode = TimeMode::Simulated;
    int targetFrameRate = 0;  // 0: from Application, else 60
    std::vector<Task> tasks;
    std::uint64_t nextTaskId = 1;
    bool running = false;
    std::chrono::steady_clock::time_point lastFrame{};
    bool haveLastFrame = false;
};

DriverState& D() {
    static DriverState s;
    return s;
}

bool QuitRequested() { return Application::IsQuitRequested(); }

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
    D().haveLastFrame = false;
}
TimeMode FrameDriver::timeMode() { return D().mode; }

void FrameDriver::SetTargetFrameRate(int fps) { D().targetFrameRate = fps > 0 ? fps : 0; }

int FrameDriver::targetFrameRate() {
    if (D().targetFrameRate > 0) return D().targetFrameRate;
    if (Application::targetFrameRate() > 0) return Application::targetFrameRate();
    return 60;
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
            auto due = d.lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(step));
            if (now < due) {
                std::this_thread::sleep_until(due);
                now = std::chrono::steady_clock::now();
            }
            unscaled = std::chrono::duration<double>(now - d.lastFrame).count();
        }
        d.lastFrame = now;
        d.haveLastFrame = true;
    }
    t.frameCount += 1;
    Guard("Input.BeginFrame", [&] { Input::BeginFrame(t.frameCount); });
    t.unscaledDeltaTime = unscaled;
    t.deltaTime = std::min(unscaled, t.maximumDeltaTime) * t.timeScale;
    t.smoothDeltaTime = t.frameCount == 1 ? t.deltaTime : t.smoothDeltaTime * 0.8 + t.deltaTime * 0.2;
    t.unscaledTime += unscaled;
    t.time += t.deltaTime;

    Lifecycle::SetInFrame(true);
    Lifecycle::SetTime(t.time);
    Lifecycle::RunPendingStarts();

    // Fixed steps catch fixedTime up with time; the clamp above bounds how many run.
    const double eps = 1e-6;  // fixedDeltaTime is set as a float
    while (t.fixedTime + t.fixedDeltaTime <= t.time + eps) {
        t.fixedTime += t.fixedDeltaTime;
        t.fixedUnscaledTime += t.timeScale > 0.0 ? t.fixedDeltaTime / t.timeScale : t.fixedDeltaTime;
        t.inFixedTimeStep = true;
        Lifecycle::RunPhase(FramePhase::FixedUpdate);
        Guard("fixedStep", [] { fixedStep.Invoke(); });
        t.inFixedTimeStep = false;
    }

    Lifecycle::RunPendingStarts();
    Lifecycle::RunPhase(FramePhase::Update);
    Guard("TweenManager.Step", [&] {
        TweenManager::Get().Step(static_cast<float>(t.deltaTime), static_cast<float>(t.unscaledDeltaTime));
    });

    // Step tasks: a snapshot, so tasks started now run from the next frame.
    if (!d.tasks.empty()) {
        std::vector<std::uint64_t> ids;
        ids.reserve(d.tasks.size());
        for (const Task& task : d.tasks) ids.push_back(task.id);
        for (std::uint64_t id : ids) {
            auto it = std::find_if(d.tasks.begin(), d.tasks.end(), [id](const Task& x) { return x.id == id; });
            if (it == d.tasks.end()) continue;  // stopped by an earlier task
            StepTask run = it->run;             // the task may stop itself
            bool more = false;
            Guard("a step task", [&] { more = run(); });
            if (!more) StopStepTask(id);
        }
    }

    Guard("SceneManager.Step", [] { SceneManager::Step(); });
    Lifecycle::RunPhase(FramePhase::LateUpdate);
    Lifecycle::RunEndOfFrame();
    Lifecycle::SetInFrame(false);
    d.running = false;
    Guard("afterFrame", [] { afterFrame.Invoke(); });
}

int FrameDriver::Run(int frames) {
    int done = 0;
    while (done < frames && !QuitRequested()) {
        RunFrame();
        ++done;
    }
    return done;
}

int FrameDriver::Run(double seconds) {
    int done = 0;
    const double end = Time::unscaledTimeAsDouble() + seconds;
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
    Lifecycle::RunEndOfFrame();
}

void FrameDriver::Reset() {
    Shutdown();
    SceneManager::Reset();
    DriverState& d = D();
    d.tasks.clear();
    d.mode = TimeMode::Simulated;
    d.targetFrameRate = 0;
    d.haveLastFrame = false;
    beforeFrame.Clear();
    afterFrame.Clear();
    fixedStep.Clear();
    TweenManager::Get().Clear();
    Input::Reset();
    Lifecycle::SetTime(0.0);
    Time::Reset();
}

} // namespace engine
