#pragma once
// The (virtual) screen. Headless there is no display: the values are what the game set or
// what the host program chose, so layout code sees a consistent screen.
#include <atomic>

namespace engine {

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    // Default 1280 x 720. Read without a lock: cameras read the size for every point they
    // project.
    static int width() noexcept { return width_.load(std::memory_order_relaxed); }
    static int height() noexcept { return height_.load(std::memory_order_relaxed); }
    // Sizes below 1 are refused with a warning.
    static void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate = 0);
    static bool fullScreen();
    static int refreshRate();
    // Default 160 (a medium-density phone).
    static float dpi();
    static void SetDpi(float dpi);
    // Seconds without input before the device dims, or a SleepTimeout value.
    // Default SleepTimeout::SystemSetting.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    static void Reset();

private:
    static inline std::atomic<int> width_{1280};
    static inline std::atomic<int> height_{720};
};

}  // namespace engine
