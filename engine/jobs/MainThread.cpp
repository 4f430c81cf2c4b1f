#include "engine/jobs/MainThread.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

namespace {

// Taken during static initialisation, which runs on the thread that starts the process.
const std::thread::id g_mainThread = std::this_thread::get_id();

std::mutex& HookLock() {
    static std::mutex m;
    return m;
}

MainThreadFailure& Hook() {
    static MainThreadFailure hook;
    return hook;
}

} // namespace

bool IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

MainThreadFailure SetMainThreadFailureHook(MainThreadFailure hook) {
    std::lock_guard lock(HookLock());
    MainThreadFailure previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void MainThreadCheckFailed(std::string_view what) {
    MainThreadFailure hook;
    {
        std::lock_guard lock(HookLock());
        hook = Hook();
    }
    if (hook) {
        hook(what);
        return;
    }
    // Not through the logger: its sinks may themselves be what the worker is breaking.
    std::fprintf(stderr, "%s called off the main thread: scene objects, scripts and callbacks belong to it\n",
                 std::string(what).c_str());
    std::abort();
}

} // namespace engine
