#pragma once
// One pool of lists per element type; a released list comes back empty with its capacity.
#include "resources/ObjectPool.h"

#include <vector>

template <class T>
class ListPool {
public:
    static std::vector<T> Get() { return Pool().Get(); }
    static void Release(std::vector<T> list) { Pool().Release(std::move(list)); }

    // One pool per thread, so a worker that borrows lists never races the main thread.
    static ObjectPool<std::vector<T>>& Pool() {
        thread_local ObjectPool<std::vector<T>> pool(nullptr, [](std::vector<T>& l) { l.clear(); });
        return pool;
    }
};
