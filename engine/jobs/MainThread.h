#pragma once
// The main thread: the one thread that may touch scene objects, scripts and callback chains.
//
// Scene objects, the Lua state and delegate chains are not locked; workers hand their results
// over through a main-thread mailbox (Jobs.h) instead. ENGINE_ASSERT_MAIN_THREAD() states that
// rule at the entry of those operations. It is checked in debug and sanitizer builds and
// compiles to nothing in release builds.
#include <functional>
#include <string_view>

namespace engine {

// The main thread is the thread that started the process (static initialisation runs there).
bool IsMainThread();

// Called when a check fails: `what` names the operation. The default logs the operation and
// aborts. Tests install a hook that records the failure instead; returns the previous hook.
using MainThreadFailure = std::function<void(std::string_view what)>;
MainThreadFailure SetMainThreadFailureHook(MainThreadFailure hook);
// Reports a failed check (the macro's slow path).
void MainThreadCheckFailed(std::string_view what);

} // namespace engine

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ENGINE_MAIN_THREAD_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ENGINE_MAIN_THREAD_CHECKS 1
#endif
#endif
#if !defined(ENGINE_MAIN_THREAD_CHECKS) && !defined(NDEBUG)
#define ENGINE_MAIN_THREAD_CHECKS 1
#endif

#if defined(ENGINE_MAIN_THREAD_CHECKS)
#define ENGINE_ASSERT_MAIN_THREAD()                                           \
    do {                                                                      \
        if (!::engine::IsMainThread()) ::engine::MainThreadCheckFailed(__func__); \
    } while (0)
#else
#define ENGINE_ASSERT_MAIN_THREAD() \
    do {                            \
    } while (0)
#endif
