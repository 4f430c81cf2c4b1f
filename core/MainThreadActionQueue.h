#pragma once
// Hand-off of work from any thread to the main thread.
#include <deque>
#include <functional>
#include <mutex>

class MainThreadActionQueue {
public:
    using Action = std::function<void()>;

    // Any thread.
    static void Add(Action action);
    // Main thread only: runs exactly the actions queued when the pass starts, in order.
    // The lock is held for the whole pass, so workers wait and an action's own Add runs next
    // frame. An action that throws ends the pass; the rest stay queued.
    static void Process();
    static std::size_t Count();
    static void Clear();

private:
    static std::recursive_mutex& Lock();
    static std::deque<Action>& Queue();
};
