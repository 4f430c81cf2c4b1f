#pragma once
// What the game knows about the application and the device it runs on. Headless, every
// value is settable by the host program (from its command line), so paths and checks
// that only exist on a phone can run on a desktop or a server.
// Thread-safe: workers read the paths too.
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/EnumTable.h"

namespace engine {

// The component engines' values.
#define ENGINE_RUNTIME_PLATFORM_VALUES(x)                                                   \
    x(OSXEditor, = 0) x(OSXPlayer, = 1) x(WindowsPlayer, = 2) x(WindowsEditor, = 7)         \
    x(IPhonePlayer, = 8) x(Android, = 11) x(LinuxPlayer, = 13) x(LinuxEditor, = 16)
ENGINE_ENUM(RuntimePlatform, ENGINE_RUNTIME_PLATFORM_VALUES);

#define ENGINE_NETWORK_REACHABILITY_VALUES(x) \
    x(NotReachable, = 0) x(ReachableViaCarrierDataNetwork, = 1) x(ReachableViaLocalAreaNetwork, = 2)
ENGINE_ENUM(NetworkReachability, ENGINE_NETWORK_REACHABILITY_VALUES);

// "Android", "IPhonePlayer", "LinuxPlayer", ...
std::string_view RuntimePlatformName(RuntimePlatform platform);
// Parses those names (ignoring case); also "iOS" for IPhonePlayer.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

class Application {
public:
    // Default LinuxPlayer.
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    // True for the three editor platforms.
    static bool isEditor();
    // True for Android and IPhonePlayer.
    static bool isMobilePlatform();
    // True while the game runs (always, in this engine, unless a test clears it to see what
    // content does when authored outside play, as template clips do).
    static bool isPlaying();
    static void SetIsPlaying(bool playing);

    // Writable per-user data. Default: $XDG_DATA_HOME/pennacrest, else
    // ~/.local/share/pennacrest, else /tmp/pennacrest. Not created by reading it.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Content shipped inside the application. Default: dataPath + "/StreamingAssets".
    static std::string streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // The application's own folder. Default: the working directory at first use.
    static std::string dataPath();
    static void SetDataPath(std::string path);
    // Scratch space. Default: $TMPDIR/pennacrest, else /tmp/pennacrest.
    static std::string temporaryCachePath();
    static void SetTemporaryCachePath(std::string path);

    // Frames per second the driver aims at in real time; -1 (default) for the platform's
    // default.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool runInBackground();
    static void SetRunInBackground(bool run);

    // What the host's network interfaces show (an up, non-loopback interface with an
    // address counts as the local network), unless set.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);
    // Back to following the host's interfaces.
    static void ClearInternetReachability();

    static std::string version();
    static void SetVersion(std::string version);
    static std::string identifier();
    static void SetIdentifier(std::string identifier);
    static std::string productName();
    static void SetProductName(std::string name);

    // Asks the driver to stop after the current frame; the driver reads IsQuitRequested().
    static void Quit(int exitCode = 0);
    static bool IsQuitRequested();
    static int QuitExitCode();
    static void ResetQuit();

    // The host pauses (true) or resumes (false) the application; a change reaches every running
    // component as OnApplicationPause. Main thread. Setting the state it already has does nothing.
    static void SetPaused(bool paused);
    static bool isPaused();
    // Who passes a change on to the components (the object store installs itself).
    static void SetPauseHandler(void (*handler)(bool paused));

    // Every setting back to its default (between tests).
    static void Reset();
};

}  // namespace engine
