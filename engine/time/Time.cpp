/*
 * Keeps the engine's clock values in one static State and hands them out through static getters,
 * while FrameDriver writes them as a friend. The delta and current-time getters switch to the
 * fixed step's values while inFixedTimeStep is set. Values are held as double and narrowed to
 * float only on return, so long runs do not accumulate float error.
 */
#include "engine/time/Time.h"

#include <chrono>

#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {
// Taken during static initialization and untouched by Reset.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
}

Time::State& Time::state() {
    static State s;
    return s;
}

float Time::deltaTime() {
    const State& s = state();
    return static_cast<float>(s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime);
}
float Time::unscaledDeltaTime() {
    const State& s = state();
    return static_cast<float>(s.inFixedTimeStep ? fixedUnscaledDeltaTime() : s.unscaledDeltaTime);
}
float Time::smoothDeltaTime() { return static_cast<float>(state().smoothDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(state().fixedDeltaTime); }

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negation so that NaN is refused too. A zero step would keep RunFrame's catch-up
    // loop from ever ending.
    if (!(seconds > 0.0f)) {
        Debug::LogError("Time.fixedDeltaTime must be greater than zero.");
        return;
    }
    state().fixedDeltaTime = seconds;
}

float Time::fixedUnscaledDeltaTime() {
    const State& s = state();
    // At scale 0 there is no ratio to form, so the plain step is returned.
    return static_cast<float>(s.timeScale > 0.0 ? s.fixedDeltaTime / s.timeScale : s.fixedDeltaTime);
}

float Time::maximumDeltaTime() { return static_cast<float>(state().maximumDeltaTime); }

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        Debug::LogError("Time.maximumDeltaTime must be greater than zero.");
        return;
    }
    // Also bounds the catch-up work: 1/3 s at scale 1 with a 0.02 step allows about 17 fixed steps
    // in a frame.
    state().maximumDeltaTime = seconds;
}

float Time::timeScale() { return static_cast<float>(state().timeScale); }

void Time::SetTimeScale(float scale) {
    // Zero is accepted and pauses scaled time, while unscaled time runs on.
    if (!(scale >= 0.0f)) {
        Debug::LogError("Time.timeScale is out of range. The value cannot be less than 0.");
        return;
    }
    state().timeScale = scale;
}

float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    const State& s = state();
    return s.inFixedTimeStep ? s.fixedTime : s.time;
}
float Time::unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
double Time::unscaledTimeAsDouble() {
    const State& s = state();
    return s.inFixedTimeStep ? s.fixedUnscaledTime : s.unscaledTime;
}
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
float Time::fixedUnscaledTime() { return static_cast<float>(state().fixedUnscaledTime); }

double Time::realtimeSinceStartupAsDouble() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }

int Time::frameCount() { return state().frameCount; }

float Time::timeSinceLevelLoad() {
    // Subtracted as doubles, so a short time since loading stays precise even when the total is
    // large.
    return static_cast<float>(timeAsDouble() - SceneManager::levelLoadTime());
}

bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }

// Assigns in place, so references from state() stay valid.
void Time::Reset() { state() = State{}; }

} // namespace engine
