#pragma once
// The (virtual) screen. Headless there is no display: the values are what the game set or
// what the host program chose, so layout code sees a consistent screen.
#include <atomic>
#include <cstdint>

namespace engine {

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    // Default 1280 x 720. Read without a lock: cameras read the size for every point they
    // project.
    static int width() noexcept { return static_cast<int>(size_.load(std::memory_order_relaxed) & 0xffffffffu); }
    static int height() noexcept { return static_cast<int>(size_.load(std::memory_order_relaxed) >> 32); }
    // Width in the low 32 bits, height in the high ones: one read for both.
    static std::uint64_t size() noexcept { return size_.load(std::memory_order_relaxed); }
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
    static std::uint64_t Pack(int width, int height) noexcept {
        return static_cast<std::uint32_t>(width) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(height)) << 32;
    }
    static inline std::atomic<std::uint64_t> size_{Pack(1280, 720)};
};

}  // namespace engine
