#include "core/MainThreadActionQueue.h"

std::recursive_mutex& MainThreadActionQueue::Lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::deque<MainThreadActionQueue::Action>& MainThreadActionQueue::Queue() {
    static std::deque<Action> queue;
    return queue;
}

void MainThreadActionQueue::Add(Action action) {
    std::lock_guard lock(Lock());
    Queue().push_back(std::move(action));
}

void MainThreadActionQueue::Process() {
    std::lock_guard lock(Lock());
    auto& queue = Queue();
    std::size_t n = queue.size();
    for (std::size_t i = 0; i < n && !queue.empty(); ++i) {
        Action action = std::move(queue.front());
        queue.pop_front();
        if (action) action();
    }
}

std::size_t MainThreadActionQueue::Count() {
    std::lock_guard lock(Lock());
    return Queue().size();
}

void MainThreadActionQueue::Clear() {
    std::lock_guard lock(Lock());
    Queue().clear();
}
