/*
 * Pins down the rules of the static action queue, which other threads may fill and Process()
 * drains, and of Callback, an ordered chain of keyed functions. In both, a change made during a
 * pass counts from the next one. The queue outlives each test, so its tests begin with Clear().
 */
#include "core/MainThreadActionQueue.h"
#include "core/Callback.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

TEST(MainThreadActionQueue, ActionQueuedFromAnActionRunsNextPass) {
    MainThreadActionQueue::Clear();
    std::vector<int> ran;
    MainThreadActionQueue::Add([&] {
        ran.push_back(1);
        MainThreadActionQueue::Add([&] { ran.push_back(2); });
    });
    MainThreadActionQueue::Process();
    EXPECT_EQ(ran, std::vector<int>{1});
    MainThreadActionQueue::Process();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(MainThreadActionQueue, ThrowingActionEndsThePassAndTheRestWait) {
    MainThreadActionQueue::Clear();
    std::vector<int> ran;
    MainThreadActionQueue::Add([&] { ran.push_back(1); });
    MainThreadActionQueue::Add([] { throw std::runtime_error("boom"); });
    MainThreadActionQueue::Add([&] { ran.push_back(3); });
    EXPECT_THROW(MainThreadActionQueue::Process(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<int>{1});
    // Of three actions, the first ran and the second was used up by its failure, so one is left.
    EXPECT_EQ(MainThreadActionQueue::Count(), 1u);
    MainThreadActionQueue::Process();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(MainThreadActionQueue, WorkersAddConcurrently) {
    MainThreadActionQueue::Clear();
    // A plain int is enough: the workers only add actions, and the increments happen inside
    // Process() on this thread.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) MainThreadActionQueue::Add([&] { ++ran; });
        });
    while (ran < 1000) MainThreadActionQueue::Process();
    for (auto& w : workers) w.join();
    MainThreadActionQueue::Process();
    EXPECT_EQ(ran, 1000);
}

TEST(Callback, AddedTwiceRunsTwiceAndRemovalTakesTheLatest) {
    std::vector<std::string> ran;
    CallbackKey a{&ran, 1}, b{&ran, 2};
    Callback<> chain;
    chain.Add([&] { ran.push_back("a1"); }, a);
    chain.Add([&] { ran.push_back("b"); }, b);
    chain.Add([&] { ran.push_back("a2"); }, a);
    chain.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b", "a2"}));
    ran.clear();
    chain.Remove(a);
    chain.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b"}));
    EXPECT_FALSE(chain.Remove(CallbackKey{&ran, 99}));
}

TEST(Callback, ChangesDuringInvokeTakeEffectNextTime) {
    int count = 0;
    Callback<int> chain;
    CallbackKey self{&count, 7};
    chain.Add([&](int v) {
        count += v;
        // With v = 1 the first Invoke adds 1 and nothing more, as the new function waits. The
        // second runs only that function, since self is gone: 1 + 10 * 1 = 11.
        chain.Add([&](int w) { count += 10 * w; }, CallbackKey::Unique());
        chain.Remove(self);
    }, self);
    chain.Invoke(1);
    EXPECT_EQ(count, 1);
    chain.Invoke(1);
    EXPECT_EQ(count, 11);
}
