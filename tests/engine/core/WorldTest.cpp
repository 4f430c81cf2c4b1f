/*
 * Tests for a container of services that belong to the current world. Get makes a service on first
 * use, Find only looks, and a ScopedWorld swaps in a fresh world until it ends. First and Second
 * record their making and dropping in the shared Events list, so a test that checks order must
 * clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace worldtest {

using engine::ScopedWorld;
using engine::World;

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

struct Counter {
    int value = 0;
};

struct First {
    First() { Events().push_back("make First"); }
    ~First() { Events().push_back("drop First"); }
};

// Uses First while it lives, so it must go first.
struct Second {
    // Calling Get here makes First while Second is still being built, so First counts as the older
    // service and is dropped after Second.
    Second() : first(World::Current().Get<First>()) { Events().push_back("make Second"); }
    ~Second() { Events().push_back("drop Second"); }
    First& first;
};

TEST(World, ServicesAreMadeOnFirstUseAndDroppedNewestFirst) {
    Events().clear();
    {
        ScopedWorld scope;
        World& world = World::Current();
        EXPECT_EQ(&world, &scope.world());
        // Find returns null and makes nothing, which leaves the Get below as the real first use.
        EXPECT_EQ(world.Find<Second>(), nullptr);
        Second& second = world.Get<Second>();
        EXPECT_EQ(&world.Get<Second>(), &second) << "one per world";
        EXPECT_EQ(world.Find<First>(), &second.first);
        EXPECT_EQ(world.serviceCount(), 2u);
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"make First", "make Second", "drop Second", "drop First"}));
}

TEST(World, ScopesNestAndGiveThePreviousWorldBack) {
    World& root = World::Current();
    ScopedWorld outer;
    World::Current().Get<Counter>().value = 1;
    {
        ScopedWorld inner;
        EXPECT_NE(&World::Current(), &outer.world());
        EXPECT_EQ(World::Current().Find<Counter>(), nullptr) << "a fresh world";
        World::Current().Get<Counter>().value = 2;
    }
    EXPECT_EQ(&World::Current(), &outer.world());
    EXPECT_EQ(World::Current().Get<Counter>().value, 1);
    EXPECT_NE(&root, &outer.world());
}

TEST(World, ClearDropsEveryServiceAndTheWorldStaysUsable) {
    ScopedWorld scope;
    Events().clear();
    scope.world().Get<Second>();
    scope.world().Clear();
    EXPECT_EQ(scope.world().serviceCount(), 0u);
    EXPECT_EQ(scope.world().Find<First>(), nullptr);
    // Get makes services again after Clear.
    EXPECT_EQ(scope.world().Get<Counter>().value, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"make First", "make Second", "drop Second", "drop First"}));
}

} // namespace worldtest
