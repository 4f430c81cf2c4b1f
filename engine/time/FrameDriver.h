#pragma once
// Runs frames. One frame, in order:
//   input for the frame (Input::BeginFrame), time advance, pending Starts, fixed steps (the
//   fixed stages of the schedule: FixedUpdate of every running component, the fixed-step
//   hooks, ...), pending Starts of components added meanwhile, then the frame stages (Update,
//   tween step, step tasks, asynchronous scene operations, LateUpdate, end-of-frame
//   destruction, ...). FrameSchedule.h holds the stages and their order.
// Simulated time advances by exactly 1/targetFrameRate per frame and runs as fast as it can;
// real time sleeps to the target rate and measures the real deltas. Before each simulated
// frame the workers get real time while they have work in flight (BackgroundWork.h).
#include <cstdint>
#include <functional>

#include "engine/core/Callback.h"
#include "engine/core/World.h"

namespace engine {

enum class TimeMode { Simulated = 0, Realtime = 1 };

class FrameDriver {
public:
    using StepTask = std::function<bool()>;

    static void SetTimeMode(TimeMode mode);
    static TimeMode timeMode();
    // Frames per second; <= 0 means "use Application.targetFrameRate, or 60 when that is -1".
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();

    static void RunFrame();
    // Runs up to `frames` frames; stops early when the application asked to quit.
    // Returns the number of frames run.
    static int Run(int frames);
    // Runs until `seconds` of unscaled time have passed (or quit was requested).
    static int Run(double seconds);
    // During a frame of Run: true when Run stops after this frame (its limit is reached or
    // quit was requested so far). False outside Run.
    static bool IsLastFrameOfRun();

    // Called each frame after Update until it returns false. Returns an id for StopStepTask.
    // Tasks added while tasks run start on the next frame.
    static std::uint64_t StartStepTask(StepTask task);
    static bool StopStepTask(std::uint64_t id);
    static std::size_t stepTaskCount();

    // OnApplicationQuit on every component, then everything is destroyed, the current world's
    // services (World.h) last.
    static void Shutdown();
    // Shutdown plus time, scenes, registrations, hooks, stages and settings back to the start. The
    // background-work probes stay: they belong to subsystems that outlive a run.
    static void Reset();

    // Hooks for the host program and subsystems.
    static inline Callback<> beforeFrame;
    static inline Callback<> afterFrame;
    // After FixedUpdate of the components, in every fixed step (physics).
    static inline Callback<> fixedStep;
};

// For tests: the engine at its start for the scope (frame driver, application settings,
// screen and input reset on entry and again on exit) in a fresh world, so objects, stages
// and world services made inside go before the previous world is current again.
class ScopedEngine {
public:
    ScopedEngine() = default;
    ~ScopedEngine();
    ScopedEngine(const ScopedEngine&) = delete;
    ScopedEngine& operator=(const ScopedEngine&) = delete;
    World& world() { return world_.world(); }

private:
    struct ResetOnEntry {
        ResetOnEntry();
    };
    ResetOnEntry entry_;  // before the world: the previous world's objects go in their own world
    ScopedWorld world_;
};

} // namespace engine
