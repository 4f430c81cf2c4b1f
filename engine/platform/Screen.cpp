/*
 * Holds the screen settings in two stores: the packed size in an atomic that is read without a
 * lock, and the rest in one function-local struct behind a mutex. Writers of the size take that
 * mutex too, so SetResolution and Reset cannot interleave. State() itself does not lock; its
 * callers do.
 */
#include "engine/platform/Screen.h"

#include <mutex>
#include <string>

#include "engine/log/Debug.h"

namespace engine {

namespace {

struct ScreenState {
    std::mutex mutex;
    bool fullScreen = true;
    int refreshRate = 60;
    float dpi = 160.0f;
    int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

void Screen::SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate) {
    if (width < 1 || height < 1) {
        Debug::LogWarning("Screen.SetResolution: invalid size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    std::lock_guard lock(State().mutex);
    auto& s = State();
    // One store carries both dimensions, so a reader that loads size() once cannot pair a new
    // width with an old height.
    size_ = Pack(width, height);
    s.fullScreen = fullscreen;
    // Zero, the default argument, or a negative rate keeps the previous one.
    if (preferredRefreshRate > 0) s.refreshRate = preferredRefreshRate;
}
bool Screen::fullScreen() {
    std::lock_guard lock(State().mutex);
    return State().fullScreen;
}
int Screen::refreshRate() {
    std::lock_guard lock(State().mutex);
    return State().refreshRate;
}
float Screen::dpi() {
    std::lock_guard lock(State().mutex);
    return State().dpi;
}
void Screen::SetDpi(float dpi) {
    std::lock_guard lock(State().mutex);
    // NaN fails this test as well, so the old value stays.
    if (dpi > 0.0f) State().dpi = dpi;
}
int Screen::sleepTimeout() {
    std::lock_guard lock(State().mutex);
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
    std::lock_guard lock(State().mutex);
    State().sleepTimeout = timeout;
}
void Screen::Reset() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    size_ = Pack(1280, 720);
    s.fullScreen = true;
    s.refreshRate = 60;
    s.dpi = 160.0f;
    s.sleepTimeout = SleepTimeout::SystemSetting;
}

}  // namespace engine
