// Agents and obstacles stepped by the frame driver on the baked test level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/FrameDriver.h"
#include "tests/engine/nav/NavTestLevel.h"

using namespace engine;

namespace {

// Gives each test a freshly baked level, held by an active surface on an object named "Surface",
// which a test can look up by that name. The driver is reset before and after, so tests do not
// build on each other's objects. If the bake fails, the fatal assertion in SetUp keeps the test
// body from running.
class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameDriver::Reset();
        RegisterNavTypes();
        std::vector<std::string> errors;
        data = navtest::Bake(errors);
        ASSERT_TRUE(data);
        GameObject::Create("Surface")->AddComponent<NavMeshSurface>()->SetNavMeshData(
            AssetRef{"", Ref<Object>(data.get())});
    }
    void TearDown() override { FrameDriver::Reset(); }
    // Creates an agent standing at the given point. The position is set before AddComponent
    // because the agent joins the mesh right there, from where its object stands. Mask 1 admits
    // the ordinary floor but not the wall strip, whose bit is 8.
    static NavMeshAgent* Agent(const std::string& name, Vector3 at, int mask = 1) {
        Ref<GameObject> go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->areaMask = mask;
        a->SetEnabled(false);  // re-enabled so the new mask is used when it joins
        a->SetEnabled(true);
        return a;
    }
    std::shared_ptr<NavMeshData> data;
};

}  // namespace

TEST_F(NavAgentTest, TwentyAgentsCrossTheFloorAndArrive) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        // Lays the agents out five to a row; i / 5 is integer division and gives the row. Agent 7
        // is in column 2 of row 1: it starts at (3.9, 0, 3.5) and heads for (4.7, 0, 13).
        auto* a = Agent("a" + std::to_string(i), {1.5f + (i % 5) * 1.2f, 0, 2.0f + (i / 5) * 1.5f});
        a->speed = 6.0f;
        a->acceleration = 20.0f;
        a->stoppingDistance = 0.3f;
        ASSERT_TRUE(a->isOnNavMesh()) << i;
        ASSERT_TRUE(a->SetDestination({1.5f + (i % 5) * 1.6f, 0, 11.0f + (i / 5) * 2.0f})) << i;
        EXPECT_TRUE(a->hasPath());
        EXPECT_GE(a->path().corners.size(), 2u);
        agents.push_back(a);
    }
    FrameDriver::Run(1500);
    int arrived = 0;
    for (auto* a : agents) {
        // Agents may stop up to 0.3 short through stoppingDistance, so arrival is counted within a
        // wider 1.0.
        float left = (a->destination() - a->transform()->position()).magnitude();
        if (left < 1.0f) ++arrived;
        EXPECT_LE(a->transform()->position().x, 9.01f) << a->name() << " stays off the wall strip";
    }
    EXPECT_EQ(arrived, 20);
}

TEST_F(NavAgentTest, StoppedKeepsThePathResetDropsItAndMovedTransformsSnap) {
    auto* a = Agent("a", {2, 0, 7});
    ASSERT_TRUE(a->SetDestination({7, 0, 7}));
    // Stopping must leave the path in place, since the agent is later released without a new
    // SetDestination and still has to reach x = 7.
    a->SetIsStopped(true);
    FrameDriver::Run(60);
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->transform()->position().x, 2.0f, 0.05f) << "a stopped agent stays";
    a->SetIsStopped(false);
    FrameDriver::Run(300);
    EXPECT_NEAR(a->transform()->position().x, 7.0f, 0.3f);
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(a->path().corners.empty());
    // Moved by code, a little above the floor: the agent goes along, snapped down.
    a->transform()->SetPosition({4, 1.0f, 12});
    // The snap happens during a step, so one frame must pass before the height is read.
    FrameDriver::Run(1);
    EXPECT_NEAR(a->transform()->position().y, 0.0f, 0.3f);
    EXPECT_NEAR(a->transform()->position().z, 12.0f, 0.1f);
    EXPECT_FALSE(a->SetDestination({5, 0, -10})) << "an end off the mesh";
}

TEST_F(NavAgentTest, MoveIntoAWallSlidesAlongIt) {
    auto* a = Agent("a", {7, 0, 7});
    // Unhindered, this would end at (13, 0, 9). The strip begins near x = 9, so x is held there
    // while z still makes its full 2 units. Move acts at once, and the position is read without
    // running a frame.
    a->Move({6, 0, 2});
    Vector3 p = a->transform()->position();
    EXPECT_LE(p.x, 9.01f) << "not through the wall strip";
    EXPECT_GT(p.x, 8.0f);
    EXPECT_NEAR(p.z, 9.0f, 0.3f);
    NavMeshHit hit;
    // Cast from where the agent now stands and with its own mask, so the strip blocks it and the
    // hit reports the refused area's bit.
    EXPECT_TRUE(a->Raycast({15, 0, 7}, &hit));
    EXPECT_EQ(hit.mask, 8);
}

TEST_F(NavAgentTest, ACarvingObstacleChangesPathsFromTheNextStepUntilItIsHidden) {
    // Counts the corners of a path across the wall strip with every area allowed. Two corners are
    // just start and end, a straight line; more means that the path bends around something.
    auto corners = [] {
        NavMeshPath p;
        NavMesh::CalculatePath({5, 0, 7}, {15, 0, 7}, NavMesh::AllAreas, &p);
        return p.corners.size();
    };
    ASSERT_EQ(corners(), 2u);
    Ref<GameObject> box = GameObject::Create("Crate");
    // Centred on the straight line from x = 5 to x = 15 at z = 7, so a carved hole has to break
    // that line.
    box->transform()->SetPosition({10, 0, 7});
    auto* o = box->AddComponent<NavMeshObstacle>();
    o->size = {3, 2, 10};
    FrameDriver::Run(1);
    EXPECT_EQ(corners(), 2u) << "an obstacle that does not carve leaves the mesh";
    o->carving = true;  // set on a running obstacle, as scripts do after AddComponent
    EXPECT_EQ(corners(), 2u) << "carving starts with the next step";
    FrameDriver::Run(1);
    EXPECT_GT(corners(), 2u) << "the path goes around the obstacle";
    // Disabling the component, and not only clearing carving, must also give the mesh back at the
    // next step.
    o->SetEnabled(false);
    FrameDriver::Run(1);
    EXPECT_EQ(corners(), 2u) << "hidden";
    o->SetEnabled(true);
    FrameDriver::Run(1);
    EXPECT_GT(corners(), 2u) << "shown again";
    o->carving = false;
    FrameDriver::Run(1);
    EXPECT_EQ(corners(), 2u) << "carving switched off";
}

TEST_F(NavAgentTest, FieldsSetAfterTheAgentJoinedReachTheCrowdAtTheNextStep) {
    // As scripts do it: AddComponent (the agent joins with the defaults), then the fields.
    Ref<GameObject> go = GameObject::Create("Runner");
    go->transform()->SetPosition({2, 0, 2});
    auto* a = go->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(a->isOnNavMesh());
    a->speed = 10.0f;
    a->acceleration = 100.0f;
    ASSERT_TRUE(a->SetDestination({2, 0, 18}));
    // The literal's type picks the overload: 1.0 runs one second of game time, while Run(1)
    // elsewhere runs a single frame.
    FrameDriver::Run(1.0);
    // At the default 3.5 units a second it would be near z 5.5.
    EXPECT_GT(a->transform()->position().z, 10.0f);
    EXPECT_LE(a->velocity().magnitude(), 10.0f + 1e-3f);
}

TEST_F(NavAgentTest, AgentsLeaveWithTheirMeshAndRejoinANewOneWhereTheyStand) {
    auto* a = Agent("a", {3, 0, 5});
    ASSERT_TRUE(a->isOnNavMesh());
    GameObject* surface = GameObject::Find("Surface");
    ASSERT_NE(surface, nullptr);
    surface->SetActive(false);
    FrameDriver::Run(1);
    EXPECT_FALSE(a->isOnNavMesh()) << "no mesh, nobody on it";
    EXPECT_FALSE(a->SetDestination({6, 0, 12}));
    // Moved while there is no mesh to stand on. The agent has to rejoin from here, at x = 4, and
    // not from x = 3 where it left.
    a->transform()->SetPosition({4, 0.5f, 6});
    surface->SetActive(true);
    FrameDriver::Run(1);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_NEAR(a->transform()->position().x, 4.0f, 0.05f);
    EXPECT_NEAR(a->transform()->position().y, 0.0f, 0.3f) << "snapped onto the mesh";
    EXPECT_TRUE(a->SetDestination({6, 0, 12}));
}

// The crowd is built when the first agent joins; that agent must be in it once. A second,
// left-behind entry would push the agent away from where it first stood on every move.
TEST_F(NavAgentTest, TheFirstAgentIsInTheCrowdOnceAndMovesExactlyAsAsked) {
    auto* a = Agent("first", {4, 0, 4});
    FrameDriver::Run(2);
    // Read after two frames, so that any settling from joining is over before movement is
    // measured.
    const Vector3 start = a->transform()->position();
    // The moves add up to +0.1 in z. Each one is read straight after Move and again after a frame;
    // a push from another crowd entry would show up as a difference between the two.
    for (float dz : {0.1f, -0.1f, 0.1f}) {
        a->Move({0, 0, dz});
        const float moved = a->transform()->position().z;
        FrameDriver::Run(1);
        EXPECT_NEAR(a->transform()->position().z, moved, 1e-4) << "nothing else moves it";
    }
    EXPECT_NEAR(a->transform()->position().z, start.z + 0.1f, 1e-4);
}

TEST_F(NavAgentTest, RemainingDistanceFollowsTheWayRoundTheWallNotTheStraightLine) {
    auto* a = Agent("a", {2, 0, 7});
    ASSERT_TRUE(a->SetDestination({15, 0, 7}));
    NavMeshPath way;
    // Uses the agent's own mask, position and destination, so that the path measured here is the
    // one the agent follows.
    ASSERT_TRUE(NavMesh::CalculatePath(a->transform()->position(), a->destination(), 1, &way));
    float length = 0;
    // Adds up the segments between neighbouring corners. Starting at 1 keeps i - 1 valid and
    // leaves the length at 0 for an empty path.
    for (std::size_t i = 1; i < way.corners.size(); ++i) length += (way.corners[i] - way.corners[i - 1]).magnitude();
    // The straight line is only 13 units long, so a length above 18 shows that the path really
    // bends.
    EXPECT_GT(length, 18.0f) << "round through the gap at the far end";
    EXPECT_NEAR(a->remainingDistance(), length, 0.01f);
    a->ResetPath();
    EXPECT_EQ(a->remainingDistance(), 0.0f);
}
