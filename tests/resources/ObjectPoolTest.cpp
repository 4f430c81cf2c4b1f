/*
 * Checks the order, counters and hooks of ObjectPool and the storage reuse of ListPool, including
 * one use from a second thread. To show that a warmed-up pool allocates nothing, it replaces the
 * global operator new and delete for the whole program. An AllocationCounter resets and switches
 * on the shared count for its lifetime, and allocations outside it go uncounted.
 */
#include "resources/ListPool.h"
#include "resources/ObjectPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>

// Counts heap allocations while a test asks for it, to show the pools reuse storage.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

// The replacement pairs malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    // The array and nothrow forms all end up here, so each allocation is counted once, whichever
    // thread makes it.
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory, while operator new must
    // return a real pointer even for size 0.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// Every form is replaced: a sanitizer supplies its own for any form left out, and memory from
// its nothrow new (the standard library's temporary buffers use it) would reach this free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // A nothrow form reports failure as null, so the bad_alloc from the shared path must not leave
    // this function.
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Use one at a time: the count and the flag are globals, so a second counter would reset the
// first, and the one that ends first would stop the counting for both.
struct AllocationCounter {
    AllocationCounter() {
        g_allocations = 0;
        g_counting = true;
    }
    ~AllocationCounter() { g_counting = false; }
    long Count() const { return g_allocations.load(); }
};

struct Record {
    int id = 0;
    std::string name;
};

} // namespace

TEST(ObjectPoolTest, LastReleasedIsHandedOutFirst) {
    // The hook fills only an empty pointer, so a Record that went through the pool keeps its
    // address, and the test can compare addresses.
    ObjectPool<std::unique_ptr<Record>> pool([](std::unique_ptr<Record>& r) {
        if (!r) r = std::make_unique<Record>();
    }, nullptr);
    auto a = pool.Get();
    auto b = pool.Get();
    Record* pa = a.get();
    Record* pb = b.get();
    ASSERT_NE(pa, pb);
    pool.Release(std::move(a));
    pool.Release(std::move(b));
    // The object got here is a temporary that is never released, so the next Get reaches the one
    // below it, pa.
    EXPECT_EQ(pool.Get().get(), pb);
    EXPECT_EQ(pool.Get().get(), pa);
}

// In every row active equals all minus inactive. The fourth step reuses the released record, so
// all stays 2; the fifth finds the pool empty and raises it to 3.
TEST(ObjectPoolTest, CountsAndHooks) {
    int gets = 0, releases = 0;
    ObjectPool<Record> pool([&](Record&) { ++gets; }, [&](Record& r) {
        ++releases;
        r.id = -1;
    });
    struct Step {
        char op; // 'g' get, 'r' release the last one got
        int all, active, inactive;
    } steps[] = {
        {'g', 1, 1, 0}, {'g', 2, 2, 0}, {'r', 2, 1, 1}, {'g', 2, 2, 0}, {'g', 3, 3, 0},
        {'r', 3, 2, 1}, {'r', 3, 1, 2}, {'r', 3, 0, 3},
    };
    std::vector<Record> out;
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step++);
        if (s.op == 'g') {
            out.push_back(pool.Get());
        } else {
            pool.Release(std::move(out.back()));
            out.pop_back();
        }
        EXPECT_EQ(pool.countAll(), s.all);
        EXPECT_EQ(pool.countActive(), s.active);
        EXPECT_EQ(pool.countInactive(), s.inactive);
    }
    // Checked before the final Get below, which would make it five.
    EXPECT_EQ(gets, 4);
    EXPECT_EQ(releases, 4);
    EXPECT_EQ(pool.Get().id, -1); // the release hook ran on what comes back
}

// The pool does not detect a double release. One object was created and two are stacked, so active
// becomes 1 - 2 = -1.
TEST(ObjectPoolTest, ReleasingTwiceStacksTwice) {
    ObjectPool<int> pool;
    int x = pool.Get();
    pool.Release(x);
    pool.Release(x);
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), -1);
}

TEST(ListPoolTest, ReleasedListComesBackEmptyWithItsStorage) {
    auto list = ListPool<std::string>::Get();
    EXPECT_TRUE(list.empty());
    list.assign({"a", "b", "c"});
    // Taken after assign, since growing the vector may move its storage. Moving a vector hands
    // over its buffer, so the address can survive the trip through the pool.
    const std::string* storage = list.data();
    ListPool<std::string>::Release(std::move(list));
    auto again = ListPool<std::string>::Get();
    EXPECT_TRUE(again.empty());
    EXPECT_GE(again.capacity(), 3u);
    EXPECT_EQ(again.data(), storage);
    ListPool<std::string>::Release(std::move(again));
}

TEST(ListPoolTest, SteadyStateAllocatesNothing) {
    // Warm up: two lists in use at once, each grown to its working size.
    for (int round = 0; round < 2; ++round) {
        auto a = ListPool<int>::Get();
        auto b = ListPool<int>::Get();
        for (int i = 0; i < 64; ++i) a.push_back(i), b.push_back(i);
        // Released in reverse order, so that the next round's a and b get the same lists back.
        ListPool<int>::Release(std::move(b));
        ListPool<int>::Release(std::move(a));
    }
    // Starts only after the warm-up, when both lists already hold room for 64 elements; from here
    // on any growth would show in the count.
    AllocationCounter counter;
    for (int round = 0; round < 100; ++round) {
        auto a = ListPool<int>::Get();
        auto b = ListPool<int>::Get();
        for (int i = 0; i < 64; ++i) a.push_back(i), b.push_back(i);
        ListPool<int>::Release(std::move(b));
        ListPool<int>::Release(std::move(a));
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(ListPoolTest, EachThreadHasItsOwnPool) {
    auto mine = ListPool<double>::Get();
    ListPool<double>::Release(std::move(mine));
    const int before = ListPool<double>::Pool().countInactive();
    std::thread worker([] {
        auto l = ListPool<double>::Get();
        l.push_back(1.0);
        ListPool<double>::Release(std::move(l));
        EXPECT_EQ(ListPool<double>::Pool().countAll(), 1);
    });
    // The join makes sure the worker's release is over before this thread reads its count again.
    worker.join();
    EXPECT_EQ(ListPool<double>::Pool().countInactive(), before);
}
