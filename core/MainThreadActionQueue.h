#pragma once
// Hand-off of work from any thread to the main thread: the framework's name (and the scripts'
// "MainThreadActionQueue" table) for the jobs service's main-thread mailbox.
#include <cstddef>
#include <functional>

class MainThreadActionQueue {
public:
    using Action = std::function<void()>;

    // Any thread.
    static void Add(Action action);
    // Main thread only: runs exactly the actions queued when the pass starts, in order; an
    // action's own Add runs next frame. An action that throws ends the pass; the rest stay
    // queued.
    static void Process();
    static std::size_t Count();
    static void Clear();
};
