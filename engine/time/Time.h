#pragma once
// Frame time, as the component engines report it. Written by the FrameDriver; read by
// everything else. Inside FixedUpdate, deltaTime and time report the fixed step's values.
namespace engine {

class Time {
public:
    // Scaled and clamped duration of the current frame (fixedDeltaTime inside a fixed step).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // > 0, else refused with an error
    static float fixedUnscaledDeltaTime();
    // Upper bound of a frame's delta before scaling (default 1/3 s).
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static float timeScale();
    // >= 0; a negative value is refused with an error.
    static void SetTimeScale(float scale);

    // Scaled time at the start of this frame (fixedTime inside a fixed step).
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float fixedTime();
    static float fixedUnscaledTime();
    // Real seconds since the process started, whatever the driver's mode.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int frameCount();
    static float timeSinceLevelLoad();
    static bool inFixedTimeStep();

    // Back to the start values (time 0, scale 1, fixed step 0.02, ...).
    static void Reset();

private:
    friend class FrameDriver;
    struct State {
        double deltaTime = 0.0;
        double unscaledDeltaTime = 0.0;
        double smoothDeltaTime = 0.0;
        double fixedDeltaTime = 0.02;
        double maximumDeltaTime = 1.0 / 3.0;
        double timeScale = 1.0;
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        double fixedUnscaledTime = 0.0;
        int frameCount = 0;
        bool inFixedTimeStep = false;
    };
    static State& state();
};

} // namespace engine
