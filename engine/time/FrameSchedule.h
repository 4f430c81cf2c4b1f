#pragma once
// The one place that says what a frame runs and in which order. A frame is: input and time
// advance, pending Starts, then every fixed step runs the fixed stages, pending Starts of
// components added meanwhile, then the frame stages. Stages run by ascending order key, ties
// in the order they were added. The engine's own stages are always there; a module adds its
// stages with the key of its place (namespace engine::stage) and may remove them by name.
//
// Every stage is timed with the schedule's clock (replaceable, so tests do not depend on the
// machine's speed); an exception leaving a stage is logged and the frame goes on.
//
// The schedule belongs to the world (World::Current()): a ScopedWorld starts with the engine's
// own stages only.
#include <functional>
#include <string>
#include <vector>

namespace engine {

namespace stage {
// Inside each fixed step.
inline constexpr int FixedUpdate = 100;     // FixedUpdate of the running components
inline constexpr int FixedStepChain = 200;  // FrameDriver::fixedStep hooks
inline constexpr int Physics = 300;         // the physics simulation
inline constexpr int Triggers = 400;        // trigger and collision dispatch
// Once per frame.
inline constexpr int Update = 100;
inline constexpr int Tweens = 200;
inline constexpr int StepTasks = 300;
inline constexpr int SceneManager = 400;  // asynchronous scene operations
inline constexpr int Timeline = 500;      // timeline directors
inline constexpr int Animators = 600;     // animators, then legacy animations
inline constexpr int Navigation = 700;    // navigation agents and the crowd
inline constexpr int Particles = 800;
inline constexpr int LateUpdate = 900;
inline constexpr int Layout = 950;   // interface layout of what changed this frame
inline constexpr int Destroy = 1000;  // end-of-frame destruction
inline constexpr int Audio = 1100;    // renders exactly the frame that just ran
inline constexpr int SkillGizmos = 1150;  // skills draw their shapes into the frame's debug lines
inline constexpr int Snapshot = 1200;  // last: sees the finished frame
} // namespace stage

struct StageInfo {
    std::string name;
    int order = 0;
    bool fixed = false;
    long long runs = 0;
    double totalSeconds = 0.0;
    double meanSeconds() const { return runs > 0 ? totalSeconds / static_cast<double>(runs) : 0.0; }
};

class FrameSchedule {
public:
    using Run = std::function<void()>;
    using Clock = std::function<double()>;  // seconds, monotonic

    // A stage of the frame. A stage of the same name (frame or fixed) is replaced.
    static void Add(std::string name, int order, Run run);
    // A stage inside each fixed step.
    static void AddFixed(std::string name, int order, Run run);
    // False when there is no such stage.
    static bool Remove(const std::string& name);
    static bool Has(const std::string& name);

    static void RunFrameStages();
    static void RunFixedStages();

    // Fixed stages first, each list in run order, with the times measured so far.
    static std::vector<StageInfo> Stages();
    // "fixed step: FixedUpdate, FixedStepChain; frame: Update, ..." for the debug log.
    static std::string Describe();
    // Times back to zero; the stages stay.
    static void ResetTimes();
    // Null restores the steady clock.
    static void SetClock(Clock clock);

    // The schedule's state; use the static functions above.
    struct State;
};

} // namespace engine
