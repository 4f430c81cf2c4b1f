// Trigger areas over the physics triggers: a unit walking through a box (Enter once, Stay in
// each later step inside, Exit once), shapes replaced, disabled and destroyed, the script face;
// and a building's drawing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "map/MapBindings.h"
#include "map/TriggerArea.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

// Puts a TriggerArea on a gate object and lets the physics simulation report a small kinematic
// walker to it. The area's three callbacks write entries such as "Enter:walker@1" into events,
// where the number is the count of Step calls so far. Tests move the walker or change the area's
// shape, step the simulation and compare the entries. The frame driver is reset around each test,
// so that bodies and time from one don't reach the next. A separate test covers the drawing order
// that BuildingLayer hands to renderers, and the last one drives an area from Lua.
class TriggerAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameDriver::Reset();
        engine::RegisterPhysicsTypes();
        RegisterMapTypes();
        gate = GameObject::Create("gate");
        area = gate->AddComponent<TriggerArea>();
        area->onEnterDelegate = [this](GameObject* o) { Log("Enter", o); };
        area->onStayDelegate = [this](GameObject* o) { Log("Stay", o); };
        area->onExitDelegate = [this](GameObject* o) { Log("Exit", o); };
    }
    void TearDown() override { engine::FrameDriver::Reset(); }

    // A walking unit: a kinematic body with a small sphere.
    Ref<GameObject> Walker(Vector3 at) {
        Ref<GameObject> u = GameObject::Create("walker");
        u->transform()->SetPosition(at);
        // Kinematic, so that gravity and contacts don't move the unit; only the tests place it.
        u->AddComponent<engine::Rigidbody>()->isKinematic = true;
        u->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        return u;
    }
    // The object can be null when the other side has been destroyed, and is then written as "nil".
    void Log(const char* what, GameObject* o) {
        events.push_back(std::string(what) + ":" + (o ? o->name() : "nil") + "@" + std::to_string(step));
    }
    void Step() {
        // Counted before simulating, so that callbacks fired inside this step carry its number.
        ++step;
        engine::Physics::Simulate(0.02f);
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        // The search starts at 0 and must match there, so only entries beginning with the prefix
        // add 1.
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

    Ref<GameObject> gate;
    TriggerArea* area = nullptr;
    std::vector<std::string> events;
    int step = 0;
};

TEST_F(TriggerAreaTest, AUnitWalkingThroughTheGate) {
    area->SetTriggerBox(4, 2, 0);  // a box of height 0 still triggers
    ASSERT_TRUE(area->m_collider);
    auto* box = dynamic_cast<engine::BoxCollider*>(area->m_collider.get());
    ASSERT_TRUE(box);
    // The arguments are the extents along x and z and then the height, so (4, 2, 0) becomes a size
    // of (4, 0, 2).
    EXPECT_EQ(box->size(), Vector3(4, 0, 2));
    EXPECT_TRUE(box->isTrigger());
    Ref<GameObject> u = Walker({0, 0, -5});
    // 0.25 per step along z, from -5 to +5: inside while |z| < 1 + 0.25.
    for (int i = 0; i < 40; ++i) {
        u->transform()->SetPosition({0, 0, -5 + 0.25f * static_cast<float>(i)});
        Step();
    }
    // Both counts must hold before going on, because the first and last entries are taken to be
    // the Enter and the Exit and their step numbers are parsed.
    ASSERT_EQ(Count("Enter"), 1);
    ASSERT_EQ(Count("Exit"), 1);
    const std::string& enter = events.front();
    const std::string& exit = events.back();
    EXPECT_EQ(enter.rfind("Enter:walker@", 0), 0u) << enter;
    EXPECT_EQ(exit.rfind("Exit:walker@", 0), 0u) << exit;
    const int s = std::stoi(enter.substr(enter.find('@') + 1));
    const int t = std::stoi(exit.substr(exit.find('@') + 1));
    // If mere touching doesn't count, z = -1 in step 17 is the first place inside and z = 1.25 in
    // step 26 the first outside, which gives 26 - 17 - 1 = 8 Stay entries. Reading both steps from
    // the log keeps the test independent of how the exact edge is treated.
    EXPECT_EQ(Count("Stay"), t - s - 1);  // every step in between
    // Rules out a pair that ends almost at once, for which the Stay count could match with hardly
    // any entries.
    EXPECT_GT(t - s, 5);
}

TEST_F(TriggerAreaTest, ShapesAreReplacedDisabledAndEnded) {
    area->SetColliderEnable(false);  // no shape yet: nothing happens
    area->SetTriggerSphere(1);
    Ref<GameObject> u = Walker({0, 0, 0});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Enter:walker@1"}));
    // A box after the sphere: only the box is left, the sphere's pair ends in the next step.
    area->SetTriggerBox(1, 1, 1);
    // The old sphere must be gone from the object at once, not merely disabled, or the two shapes
    // would both report.
    EXPECT_EQ(gate->GetComponents<engine::Collider>().size(), 1u);
    EXPECT_TRUE(dynamic_cast<engine::BoxCollider*>(area->m_collider.get()));
    Step();
    EXPECT_EQ(Count("Exit"), 1) << ::testing::PrintToString(events);
    // The walker stands inside the new box as well, so the same step that ends the sphere's pair
    // begins one with the box.
    EXPECT_EQ(Count("Enter"), 2);
    events.clear();
    area->SetColliderEnable(false);
    Step();
    // Disabling the shape ends the pair in the next step, though the walker hasn't moved.
    EXPECT_EQ(events, (std::vector<std::string>{"Exit:walker@3"}));
    area->SetColliderEnable(true);
    Step();
    EXPECT_EQ(events.back(), "Enter:walker@4");
    // The other side destroyed: Exit with nil.
    engine::Object::DestroyImmediate(u.get());
    Step();
    EXPECT_EQ(events.back(), "Exit:nil@5");
    // No callbacks set: the messages are dropped quietly.
    area->onEnterDelegate = {};
    // The returned reference is dropped at once, but the object lives on in the scene, as the Stay
    // entry in step 7 shows.
    Walker({0, 0, 0});
    const std::size_t before = events.size();
    Step();
    // Step 6 begins the new pair, but without an Enter callback nothing is logged. The pair is
    // tracked all the same, so step 7 gives a Stay.
    EXPECT_EQ(events.size(), before);
    Step();
    EXPECT_EQ(events.back(), "Stay:walker@7");
}

TEST_F(TriggerAreaTest, ADroppedShapesPairsExitInTheNextFixedStep) {
    area->SetTriggerSphere(1);
    Ref<GameObject> u = Walker({0, 0, 0});
    // Runs whole frames instead of calling Simulate directly. Several are used so that at least
    // one fixed step falls among them.
    for (int i = 0; i < 5; ++i) engine::FrameDriver::RunFrame();
    ASSERT_EQ(Count("Enter"), 1);
    // The new shape is far from the walker: only the area itself can report the old pair.
    area->SetTriggerBox(1, 1, 1);
    u->transform()->SetPosition({50, 0, 0});
    EXPECT_EQ(Count("Exit"), 0);  // not at once
    for (int i = 0; i < 5; ++i) engine::FrameDriver::RunFrame();
    EXPECT_EQ(Count("Exit"), 1);
    // The walker is far outside the new box, so no second pair may begin.
    EXPECT_EQ(Count("Enter"), 1);
    // Only the start is compared: Step is never called in this test, so the number after the @
    // stays at 0 and says nothing.
    EXPECT_EQ(events.back().rfind("Exit:walker@", 0), 0u);
}

// BuildingLayer hands its order to renderers on its own object and on children.
TEST(BuildingLayerTest, EveryRendererTakesTheOrderWhenCreated) {
    engine::RegisterRenderTypes();
    RegisterMapTypes();
    Ref<GameObject> hut = GameObject::Create("hut");
    hut->SetActive(false);
    auto* roof = hut->AddComponent<engine::MeshRenderer>();
    Ref<GameObject> wall = GameObject::Create("wall", hut->transform());
    auto* wallRenderer = wall->AddComponent<engine::MeshRenderer>();
    hut->AddComponent<BuildingLayer>()->sortingOrder = 12;
    // Setting the field alone changes nothing; the order is passed on only when the object becomes
    // active.
    EXPECT_EQ(roof->sortingOrder(), 0);
    hut->SetActive(true);  // as a scene object starts: fields first, then Awake
    EXPECT_EQ(roof->sortingOrder(), 12);
    EXPECT_EQ(wallRenderer->sortingOrder(), 12);
    // This test has no fixture to reset the scene, so it removes its own object, and the child
    // goes with it.
    engine::Object::DestroyImmediate(hut.get());
}

// Combines the physics set-up with the script fixture. The frame driver is reset first on the way
// in and last on the way out, so the script side begins and ends within a clean simulation.
class TriggerAreaScriptTest : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        engine::FrameDriver::Reset();
        engine::RegisterPhysicsTypes();
        RegisterMapTypes();
        EngineScriptTest::SetUp();
        BindMap(lua.L());
    }
    void TearDown() override {
        EngineScriptTest::TearDown();
        engine::FrameDriver::Reset();
    }
};

TEST_F(TriggerAreaScriptTest, ScriptsSetTheShapeAndTheCallbacks) {
    Ref<GameObject> gate = GameObject::Create("gate");
    auto* area = gate->AddComponent<TriggerArea>();
    SetGlobal("area", area);
    // The exit callback uses tostring because its argument may be nil, and joining nil to a string
    // would raise an error in Lua.
    lua.DoString(R"(
        log = {}
        area.onEnterDelegate = function(o) log[#log + 1] = "enter " .. o.name end
        area.onStayDelegate = function(o) log[#log + 1] = "stay" end
        area.onExitDelegate = function(o) log[#log + 1] = "exit " .. tostring(o) end
        area:SetTriggerSphere(2)
        assert(area.m_collider ~= nil and area.m_collider.radius == 2)
    )",
                 "=test");
    Ref<GameObject> u = GameObject::Create("unit");
    u->AddComponent<engine::Rigidbody>()->isKinematic = true;
    u->AddComponent<engine::SphereCollider>();
    // The first step begins the pair and the second continues it. The unit is destroyed before the
    // third, so the exit arrives with nil.
    engine::Physics::Simulate(0.02f);
    engine::Physics::Simulate(0.02f);
    engine::Object::DestroyImmediate(u.get());
    engine::Physics::Simulate(0.02f);
    EXPECT_EQ(script::testing::Eval<std::string>(lua, "table.concat(log, ', ')"), "enter unit, stay, exit nil");
    // The height is required: leaving it out must raise a script error rather than pass as 0,
    // which is a valid height.
    EXPECT_NE(script::testing::ErrorOf(lua, "area:SetTriggerBox(1, 2)"), "");
}

} // namespace
