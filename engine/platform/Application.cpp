/*
 * Keeps the application's settings in one process-wide AppState, with its mutex held for each read
 * and write. Paths are optionals: an unset one is worked out when asked for, a set one wins.
 * Reachability works the same way, with a short-lived scan of the host's interfaces behind it.
 * Quit only records a request for others to poll, while SetPaused calls a handler. The mutex is
 * not recursive, so a method must let go of it before it calls another public method or foreign
 * code.
 */
#include "engine/platform/Application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine {

namespace {

// The initialisers here are the defaults that Reset writes out again by hand, so a changed default
// has to be changed in both places.
struct AppState {
    std::mutex mutex;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::optional<std::string> persistentDataPath, streamingAssetsPath, dataPath, temporaryCachePath;
    int targetFrameRate = -1;
    bool runInBackground = false;
    std::optional<NetworkReachability> reachability;
    NetworkReachability hostReachability = NetworkReachability::NotReachable;
    // Means nothing until hostChecked is true; clearing that flag is enough to discard the cached
    // scan.
    std::chrono::steady_clock::time_point hostCheckedAt{};
    bool hostChecked = false;
    std::string version = "1.0";
    std::string identifier = "com.pennacrest.game";
    std::string productName = "pennacrest";
    bool quitRequested = false;
    int quitExitCode = 0;
    bool isPlaying = true;
    bool paused = false;
    void (*pauseHandler)(bool) = nullptr;  // wiring, not a setting: Reset keeps it
};

// A function-local static is built on first use, so code running during static initialisation can
// call in, and C++ makes that first construction thread-safe.
AppState& State() {
    static AppState state;
    return state;
}

// A variable that is set but empty counts as unset, otherwise a path built from it would start at
// the root.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string DefaultPersistentPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/pennacrest";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/pennacrest";
    return "/tmp/pennacrest";
}

std::string DefaultDataPath() {
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, for instance when the working
    // directory has been deleted; the path then falls back to ".".
    auto cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

// Tells only "some network" from "none": the carrier value is never returned, and no remote host
// is contacted. A failed getifaddrs counts as not reachable.
NetworkReachability HostReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    NetworkReachability result = NetworkReachability::NotReachable;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before the
        // family is read.
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        int family = i->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            result = NetworkReachability::ReachableViaLocalAreaNetwork;
            break;
        }
    }
    // The loop leaves by break rather than return, so that the list is freed on both paths.
    freeifaddrs(list);
    return result;
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) { return EnumName(platform, "Unknown"); }

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name) {
    if (auto p = ParseEnum<RuntimePlatform>(name)) return p;
    // "iOS" is no enumerator name, so the table lookup misses it and the alias is tried
    // afterwards.
    if (EqualsIgnoreCase(name, "iOS")) return RuntimePlatform::IPhonePlayer;
    return std::nullopt;
}

RuntimePlatform Application::platform() {
    std::lock_guard lock(State().mutex);
    return State().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
    std::lock_guard lock(State().mutex);
    State().platform = platform;
}
bool Application::isEditor() {
    // Goes through platform(), which locks and unlocks by itself; taking the lock here as well
    // would deadlock.
    RuntimePlatform p = platform();
    return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::LinuxEditor;
}
bool Application::isPlaying() {
    std::lock_guard lock(State().mutex);
    return State().isPlaying;
}
void Application::SetIsPlaying(bool playing) {
    std::lock_guard lock(State().mutex);
    State().isPlaying = playing;
}
bool Application::isMobilePlatform() {
    RuntimePlatform p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

std::string Application::persistentDataPath() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    // The default is stored on first read, so later changes to the environment have no effect
    // until Reset. An empty string passed to the setter still counts as set.
    if (!s.persistentDataPath) s.persistentDataPath = DefaultPersistentPath();
    return *s.persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    std::lock_guard lock(State().mutex);
    State().persistentDataPath = std::move(path);
}
std::string Application::dataPath() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    // Storing the result pins the folder: a later change of working directory does not move
    // dataPath.
    if (!s.dataPath) s.dataPath = DefaultDataPath();
    return *s.dataPath;
}
void Application::SetDataPath(std::string path) {
    std::lock_guard lock(State().mutex);
    State().dataPath = std::move(path);
}
std::string Application::streamingAssetsPath() {
    {
        // The inner scope releases the lock before dataPath() takes it again. The derived path is
        // not stored, so it follows a later SetDataPath: "/game" gives "/game/StreamingAssets".
        std::lock_guard lock(State().mutex);
        if (State().streamingAssetsPath) return *State().streamingAssetsPath;
    }
    return dataPath() + "/StreamingAssets";
}
void Application::SetStreamingAssetsPath(std::string path) {
    std::lock_guard lock(State().mutex);
    State().streamingAssetsPath = std::move(path);
}
std::string Application::temporaryCachePath() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    // With TMPDIR=/var/tmp this gives "/var/tmp/pennacrest".
    if (!s.temporaryCachePath) s.temporaryCachePath = EnvOr("TMPDIR", "/tmp") + "/pennacrest";
    return *s.temporaryCachePath;
}
void Application::SetTemporaryCachePath(std::string path) {
    std::lock_guard lock(State().mutex);
    State().temporaryCachePath = std::move(path);
}

int Application::targetFrameRate() {
    std::lock_guard lock(State().mutex);
    return State().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    std::lock_guard lock(State().mutex);
    // Zero and negative values all mean "platform default".
    State().targetFrameRate = fps > 0 ? fps : -1;
}
bool Application::runInBackground() {
    std::lock_guard lock(State().mutex);
    return State().runInBackground;
}
void Application::SetRunInBackground(bool run) {
    std::lock_guard lock(State().mutex);
    State().runInBackground = run;
}

NetworkReachability Application::internetReachability() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    // A set value wins before the clock or the interfaces are looked at.
    if (s.reachability) return *s.reachability;
    // Scripts poll this every frame; look at the interfaces at most once a second.
    auto now = std::chrono::steady_clock::now();
    // hostChecked forces the first scan whatever the clock reads. The steady clock keeps the
    // one-second limit independent of changes to the system time. The scan runs under the lock, so
    // other callers wait for it.
    if (!s.hostChecked || now - s.hostCheckedAt > std::chrono::seconds(1)) {
        s.hostReachability = HostReachability();
        s.hostCheckedAt = now;
        s.hostChecked = true;
    }
    return s.hostReachability;
}
void Application::SetInternetReachability(NetworkReachability reachability) {
    std::lock_guard lock(State().mutex);
    State().reachability = reachability;
}
void Application::ClearInternetReachability() {
    std::lock_guard lock(State().mutex);
    State().reachability.reset();
    // Makes the next read scan at once instead of returning a result from before the override.
    State().hostChecked = false;
}

std::string Application::version() {
    std::lock_guard lock(State().mutex);
    return State().version;
}
void Application::SetVersion(std::string version) {
    std::lock_guard lock(State().mutex);
    State().version = std::move(version);
}
std::string Application::identifier() {
    std::lock_guard lock(State().mutex);
    return State().identifier;
}
void Application::SetIdentifier(std::string identifier) {
    std::lock_guard lock(State().mutex);
    State().identifier = std::move(identifier);
}
std::string Application::productName() {
    std::lock_guard lock(State().mutex);
    return State().productName;
}
void Application::SetProductName(std::string name) {
    std::lock_guard lock(State().mutex);
    State().productName = std::move(name);
}

void Application::Quit(int exitCode) {
    std::lock_guard lock(State().mutex);
    // The first request decides the exit code.
    if (!State().quitRequested) State().quitExitCode = exitCode;
    // Nothing stops here. After Quit(3) and then Quit(0), the request stands and the exit code
    // remains 3.
    State().quitRequested = true;
}
bool Application::IsQuitRequested() {
    std::lock_guard lock(State().mutex);
    return State().quitRequested;
}
int Application::QuitExitCode() {
    std::lock_guard lock(State().mutex);
    return State().quitExitCode;
}
// Clears both fields together, so that the next Quit is a first request again and can set its own
// code.
void Application::ResetQuit() {
    std::lock_guard lock(State().mutex);
    State().quitRequested = false;
    State().quitExitCode = 0;
}

void Application::Reset() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    s.platform = RuntimePlatform::LinuxPlayer;
    s.persistentDataPath.reset();
    s.streamingAssetsPath.reset();
    s.dataPath.reset();
    s.temporaryCachePath.reset();
    s.targetFrameRate = -1;
    s.runInBackground = false;
    s.reachability.reset();
    // Enough to retire the cached scan; hostReachability and hostCheckedAt are rewritten before
    // they are next used.
    s.hostChecked = false;
    s.version = "1.0";
    s.identifier = "com.pennacrest.game";
    s.productName = "pennacrest";
    s.quitRequested = false;
    s.quitExitCode = 0;
    s.isPlaying = true;
    // Written directly, not through SetPaused, so a reset while paused sends no resume to the
    // handler.
    s.paused = false;
}

void Application::SetPaused(bool paused) {
    void (*handler)(bool) = nullptr;
    {
        std::lock_guard lock(State().mutex);
        // Test and change happen under one lock, so of two threads asking for the same state only
        // one goes on to call the handler.
        if (State().paused == paused) return;
        State().paused = paused;
        handler = State().pauseHandler;
    }
    // Called from a local copy after the lock is released, so the handler may read or change
    // Application settings, even pause again, without deadlock.
    if (handler) handler(paused);
}

bool Application::isPaused() {
    std::lock_guard lock(State().mutex);
    return State().paused;
}

// There is one slot: a new handler replaces the old one and null turns notification off. The
// current state is not reported to a new handler.
void Application::SetPauseHandler(void (*handler)(bool)) {
    std::lock_guard lock(State().mutex);
    State().pauseHandler = handler;
}

}  // namespace engine
