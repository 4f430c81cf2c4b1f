// Move and animation elements on real units of the unit registry, stepped with the skill.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ActorsModule.h"
#include "actors/BaseController.h"
#include "actors/ControllerManager.h"
#include "effects/AnimController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/FrameDriver.h"
#include "skills/SEActorElements.h"
#include "tests/skills/SkillTestSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using namespace skilltest;

namespace {

// Checks that move and animation elements cast by a skill act on the unit registered for the
// caster's object. Setup restarts the frame clock at 50 frames a second, registers the component
// types and adds the hero's controller to the manager. A cast plays one element from hero to foe,
// and stepping then advances the clock, the units and the skill together. The clock and the
// manager outlive a test, so teardown takes the unit out and resets the clock.
class SEActorElementsTest : public SkillWorldTest {
protected:
    void SetUp() override {
        SkillWorldTest::SetUp();
        engine::FrameDriver::Reset();
        engine::FrameDriver::SetTargetFrameRate(50);
        engine::RegisterPhysicsTypes();
        RegisterEffectsTypes();
        RegisterActorTypes();
        hero_ = Actor("Hero");
        unit_ = std::make_shared<BaseController>();
        unit_->SetSceneObject(hero_.get());
        ControllerManager::GetInstance()->Add("hero", unit_);
        foe_ = Actor("Foe", {0, 0, 10});
    }
    void TearDown() override {
        ControllerManager::GetInstance()->Remove("hero");
        SkillWorldTest::TearDown();
        engine::FrameDriver::Reset();
    }
    // Each pass is 1/50 s, or 0.02 s. The units are stepped before the skill, so an element sees
    // where its unit has got to in the same pass.
    void StepAll(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::FrameDriver::Run(1);  // the frame's time, which units move by
            ControllerManager::GetInstance()->FixedStep();
            Step();
        }
    }
    // The element has already been played when this returns, so a test can read what it did at its
    // start before any step.
    std::shared_ptr<Skill> Cast(std::shared_ptr<EBaseDefine> def) {
        return Played(Data({std::move(def)}), [&](Skill& s) {
            s.SetSource(hero_->transform());
            s.SetTarget(foe_->transform());
        });
    }

    Ref<GameObject> hero_, foe_;
    std::shared_ptr<BaseController> unit_;
};

TEST_F(SEActorElementsTest, MoveCoversOffsetZTowardOrAwayAndKeepsFacingOnRetreat) {
    // The sign of z picks the direction: 3 walks three units toward the foe, -3 backs off three,
    // and 0 covers the whole way to the foe at z = 10.
    const struct {
        float z;
        float endZ;
    } cases[] = {{3, 3}, {-3, -3}, {0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        unit_->SetPosition({0, 0, 0});
        hero_->transform()->SetRotation(Quaternion::identity());  // facing the foe
        auto s = Cast(Def<MoveDefine>([&](MoveDefine& d) {
            d.offset = {0, 0, c.z};
            d.moveSpeed = 10;
        }));
        ASSERT_EQ(s->RunningElementCount(), 1);
        auto move = std::dynamic_pointer_cast<SEMove>(s->_elementList.front());
        ASSERT_TRUE(move);
        EXPECT_TRUE(move->moved);
        EXPECT_TRUE(unit_->IsMoving());
        // 80 steps are 1.6 s, enough for 16 units at speed 10, so even the 10-unit case has
        // arrived. One step covers 0.2, which is where the tolerance of 0.21 comes from.
        StepAll(80);
        // Within one step of the unit's own stepping (its last partial step is the unit's rule).
        EXPECT_NEAR(hero_->transform()->position().z, c.endZ, 0.21f);
        EXPECT_NEAR(hero_->transform()->position().x, 0, 1e-4f);
        // Forward stays toward the foe (+z) in every case.
        EXPECT_GT((hero_->transform()->rotation() * Vector3::forward()).z, 0.99f);
        EXPECT_TRUE(move->finish);
        s->Stop(true);
    }
}

TEST_F(SEActorElementsTest, MoveWaitsItsDelay) {
    auto s = Cast(Def<MoveDefine>([](MoveDefine& d) {
        d.moveDelay = 0.1;
        d.offset = {0, 0, 2};
    }));
    auto move = std::dynamic_pointer_cast<SEMove>(s->_elementList.front());
    ASSERT_TRUE(move);
    // The delay of 0.1 s is five steps of 0.02 s. After four only 0.08 s has passed, so the unit
    // must still stand at its start.
    StepAll(4);
    EXPECT_FALSE(move->moved);
    EXPECT_NEAR(hero_->transform()->position().z, 0, 1e-5f);
    StepAll(1);
    EXPECT_TRUE(move->moved);
    EXPECT_TRUE(unit_->IsMoving());
}

// The loner is a live object but has no controller in the manager, so both elements are refused
// and none is left running.
TEST_F(SEActorElementsTest, MoveAndAnimationNeedARegisteredUnit) {
    Ref<GameObject> loner = Actor("Loner");
    auto s = Played(Data({Def<MoveDefine>(), Def<AnimationDefine>()}), [&](Skill& sk) {
        sk.SetSource(loner->transform());
        sk.SetTarget(foe_->transform());
    });
    EXPECT_EQ(s->RunningElementCount(), 0);
}

TEST_F(SEActorElementsTest, AnimationPlaysOnceAndEndsOnlyWhenStopped) {
    // Without a player under the unit it is refused.
    auto refused = Cast(Def<AnimationDefine>([](AnimationDefine& d) { d.animationName = "attack"; }));
    EXPECT_EQ(refused->RunningElementCount(), 0);
    refused->Stop(true);

    Ref<GameObject> body = Actor("Body");
    body->transform()->SetParent(hero_->transform(), false);
    body->AddComponent<AnimController>();
    unit_->SetSceneObject(hero_.get());  // the unit finds its player when given its object
    auto s = Cast(Def<AnimationDefine>([](AnimationDefine& d) { d.animationName = "attack"; }));
    ASSERT_EQ(s->RunningElementCount(), 1);
    auto anim = std::dynamic_pointer_cast<SEAnimation>(s->_elementList.front());
    ASSERT_TRUE(anim);
    EXPECT_EQ(unit_->curAnimName, "attack");
    EXPECT_EQ(anim->_animController.get(), body->GetComponent<AnimController>());
    // Fifty steps are one second. The element does not finish by itself in that time; the stop
    // below is what sets its finish flag.
    StepAll(50);
    EXPECT_FALSE(anim->finish);
    s->Stop(true);
    EXPECT_TRUE(anim->finish);
}

}  // namespace
