// The unit registry: ids, order, the fixed-step chain, lookups and the covered rectangle.
#include "core/GameManager.h"
#include "core/LuaClientForEditor.h"
#include "engine/core/Object.h"

#include <functional>
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Vector3;

namespace {

// Gives each test the registry of its own world. TearDown takes the registry off the fixed-step
// chain and resets GameManager before the base class tears down what they were using.
class RegistryTest : public ActorsTest {
protected:
    // Fetched after SetUp has made the test's world.
    static ControllerManager& Reg() { return *ControllerManager::GetInstance(); }
    void TearDown() override {
        ControllerManager::GetInstance()->Destroy();
        GameManager::ResetInstance();
        ActorsTest::TearDown();
    }
};

// Lists the ids in the registry's own iteration order, so one comparison checks both membership
// and order.
std::vector<std::string> Ids(const ControllerManager& m) {
    std::vector<std::string> out;
    for (const auto& e : m.roleDict()) out.push_back(e.id);
    return out;
}

}  // namespace

TEST_F(RegistryTest, DuplicateIdWarnsReplacesAndKeepsItsSlot) {
    auto a = Unit("a", {}), b = Unit("b", {}), a2 = Unit("a2", {});
    Reg().Add("u1", a);
    Reg().Add("u2", b);
    // The second "u1" takes over the first one's slot: u1, u2 now hold a2 and b. Removing u1
    // leaves u2 alone, so adding it again appends it after u2.
    Reg().Add("u1", a2);
    ASSERT_EQ(log->warnings.size(), 1u);
    EXPECT_EQ(log->warnings[0], "Already has a role named:u1");
    EXPECT_EQ(Reg().Find("u1"), a2.get());
    EXPECT_EQ(Reg().Find("u1", true), a2.get()) << "the agent flag changes nothing";
    EXPECT_EQ(Ids(Reg()), (std::vector<std::string>{"u1", "u2"}));
    ASSERT_EQ(Reg().values().size(), 2u);
    EXPECT_EQ(Reg().values()[0], a2);
    EXPECT_EQ(Reg().Find("nobody"), nullptr);
    Reg().Remove("u1");
    // Removing an unknown id does nothing; the list below is the same as after removing u1 alone.
    Reg().Remove("nobody");
    EXPECT_EQ(Ids(Reg()), (std::vector<std::string>{"u2"}));
    EXPECT_EQ(Reg().Find("u1"), nullptr);
    Reg().Add("u1", a);
    EXPECT_EQ(Ids(Reg()), (std::vector<std::string>{"u2", "u1"})) << "a removed id comes back at the end";
}

TEST_F(RegistryTest, TransformLookupFindsOnlyLiveRegisteredUnits) {
    auto a = Unit("a", {}), b = Unit("b", {});
    Reg().Add("a", a);
    Reg().Add("b", b);
    EXPECT_EQ(Reg().TransformToController(b->_transform.get()), b.get());
    engine::Ref<engine::GameObject> stranger = engine::GameObject::Create("stranger");
    EXPECT_EQ(Reg().TransformToController(stranger->transform()), nullptr);
    EXPECT_EQ(Reg().TransformToController(nullptr), nullptr);
    // Taken before Destroy, because afterwards the unit no longer holds its transform. The
    // registry still has the entry "b", and the lookup must pass over it.
    engine::Transform* bt = b->_transform.get();
    b->Destroy(false);
    EXPECT_EQ(Reg().TransformToController(bt), nullptr) << "a unit whose transform is forgotten is skipped";
}

TEST_F(RegistryTest, BoundsCoverTheLiveUnitsOnTheGround) {
    EXPECT_EQ(Reg().CalculateBounds().width, 0.0f) << "empty: zero rectangle";
    EXPECT_TRUE(Reg().CalculateBoundsCenter() == Vector3::zero());
    Reg().Add("a", Unit("a", {0, 0, 0}));
    Reg().Add("b", Unit("b", {4, 7, 2}));
    // Stays registered but loses its scene object. If it still counted, the rectangle would
    // stretch to 100 by 100.
    auto gone = Unit("gone", {100, 0, 100});
    Reg().Add("gone", gone);
    engine::Object::DestroyImmediate(gone->_go.get());
    // The rectangle lies on the ground: its y and height come from world z. Units at (0, 0, 0) and
    // (4, 7, 2) give 4 by 2, the height of 7 is ignored, and the centre is (2, 0, 1).
    const engine::Rect r = Reg().CalculateBounds();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.width, 4.0f);
    EXPECT_EQ(r.height, 2.0f);
    EXPECT_TRUE(Reg().CalculateBoundsCenter() == (Vector3{2, 0, 1}));
}

TEST_F(RegistryTest, InitJoinsTheFixedStepChainOnceAndDestroyLeavesIt) {
    auto u = Unit("u", {0, 0, 0});
    Reg().Add("u", u);
    u->MoveBy({10, 0, 0}, RotationType::None, 1.0f);
    Reg().Init();
    // A second Init must not join the chain again. At speed 1 and 0.02 s per step, ten steps make
    // 0.2; stepping twice each time would make 0.4.
    Reg().Init();
    engine::FrameDriver::fixedStep.Add([] { GameManager::GetInstance()->OnFixedStep(); });
    Steps(10);
    EXPECT_NEAR(u->GetPosition().x, 10 * 1.0f * 0.02f, 1e-4) << "one unit step per fixed step";
    EXPECT_EQ(RVOManager::kdTreeEnemy()->Count(), 1) << "trees rebuilt before the units step";
    Reg().Destroy();
    // The unit still has most of its 10 units to go, so standing still at 0.2 shows that Destroy
    // cut it off from the steps.
    Steps(5);
    EXPECT_NEAR(u->GetPosition().x, 0.2f, 1e-4);
    EXPECT_EQ(Reg().Find("u"), u.get()) << "entries stay";
}

TEST_F(RegistryTest, EditorClientStepsReachTheRegistry) {
    auto u = Unit("u", {0, 0, 0});
    Reg().Add("u", u);
    u->MoveBy({10, 0, 0}, RotationType::None, 1.0f);
    // The steps are static and outlive a test, so they are cleared at the start and again at the
    // end.
    LuaClientForEditor::ClearSteps();
    LuaClientForEditor::SetStep(LuaClientForEditor::Step::ControllerFixedStep, [] { ControllerManager::GetInstance()->FixedStep(); });
    engine::FrameDriver::fixedStep.Add([] { ControllerManager::GetInstance()->FixedStep(); });
    Steps(3);
    // Three steps of 0.02 s at speed 1.
    EXPECT_NEAR(u->GetPosition().x, 0.06f, 1e-4);
    LuaClientForEditor::ClearSteps();
}

// A player that runs a hook when asked for a clip: lets a unit's own step reach the registry.
class HookAnim : public AnimController {
    ENGINE_OBJECT(HookAnim, AnimController)
    std::function<void()> hook;
    float PlayAnimation(const std::string&) override {
        // Calling an empty std::function throws, so a player without a hook simply returns.
        if (hook) hook();
        return 1.0f;
    }
};

// The function-local static builds the type on first use; later calls return the same object.
const engine::TypeInfo& HookAnim::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<HookAnim, AnimController>("ActorsTestHookAnim");
    return type;
}

// Units added or removed from inside the step: removed ones are skipped, added ones wait for
// the next step, the unit removing itself finishes its step.
TEST_F(RegistryTest, AddAndRemoveDuringTheStepBreakNothing) {
    auto a = Unit("a", {0, 0, 0}), b = Unit("b", {0, 0, 0}), c = Unit("c", {0, 0, 0});
    auto late = Unit("late", {0, 0, 0});
    HookAnim* anim = a->_go->AddComponent<HookAnim>();
    // Bound a second time so that the unit picks up the player just added to its object.
    a->SetSceneObject(a->_go.get());
    ASSERT_EQ(a->_anim.get(), anim);
    // The braced list holds copies of the pointers, which are gone after the loop, so the hook's
    // a.reset() later drops the test's last reference. The moves also start before the hook is
    // set, so starting them cannot fire it.
    for (auto& u : {a, b, c, late}) u->MoveBy({10, 0, 0}, RotationType::None, 1.0f);
    Reg().Add("a", a);
    Reg().Add("b", b);
    Reg().Add("c", c);
    // Runs in the middle of a's own step, the first in the order. b is removed before its turn,
    // late is appended, and then a drops itself while its code is still running.
    anim->hook = [&] {
        Reg().Remove("b");
        Reg().Add("late", late);
        Reg().Remove("a");
        a.reset();  // the registry's step keeps it alive to the end of its step
    };
    // Positions of a are read through this pointer, since `a` is empty after the first step.
    engine::Transform* at = anim->transform();
    engine::FrameDriver::fixedStep.Add([] { ControllerManager::GetInstance()->FixedStep(); });
    Steps(2);
    EXPECT_NEAR(at->position().x, 0.02f, 1e-5) << "a stepped once";
    EXPECT_NEAR(b->GetPosition().x, 0.0f, 1e-5) << "b removed before its turn";
    EXPECT_NEAR(c->GetPosition().x, 0.04f, 1e-5);
    EXPECT_NEAR(late->GetPosition().x, 0.02f, 1e-5) << "added in step 1, stepped from step 2";
    EXPECT_EQ(Ids(Reg()), (std::vector<std::string>{"c", "late"}));
    // The step's cursor is back to -1, its value outside a step.
    EXPECT_EQ(Reg().iter(), -1);
}
