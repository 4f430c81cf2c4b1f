// Simple units: direct, kinematic, flying and path moves, turning, the base-loop and
// one-shot animations, all stepped through real fixed steps.
#include "engine/core/Object.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Quaternion;
using engine::Vector3;
using MS = BaseController::MoveState;

namespace {

// Units put into the stepped list are updated on each fixed step, so the tests drive them with
// Steps instead of calling Update themselves.
class UnitTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        // The handler reads the list anew on each step, so units added after SetUp are updated
        // too. It captures the fixture itself, whose members it needs while steps run.
        engine::FrameDriver::fixedStep.Add([this] {
            for (auto& u : stepped) u->Update();
        });
    }
    std::vector<std::shared_ptr<BaseController>> stepped;
    std::shared_ptr<BaseController> Stepped(const std::string& name, Vector3 at) {
        stepped.push_back(Unit(name, at));
        return stepped.back();
    }
};

// Euler angles are read in the range 0 to 360, so facing along -x reads as 270 and not as -90.
float Yaw(const BaseController& u) { return u.GetRotation().eulerAngles().y; }

}  // namespace

TEST_F(UnitTest, DirectMovesUseUpTheOffsetThenStop) {
    struct Case {
        const char* what;
        Vector3 offset;
        float speed;
        int steps;
        float wantX;
        MS wantState;
    };
    // At speed 5 and 0.02 per step a unit covers 0.1 each time. Ten steps of the second case give
    // 1.0 with 2 still to go. In the third, 0.3 is left after seven steps and its square 0.09 is
    // above 0.05; after eight, 0.2 is left, and 0.04 ends the move.
    const Case cases[] = {
        {"tiny offset stops at once", {0.2f, 0, 0.0f}, 5, 1, 0.0f, MS::None},
        {"speed per step", {3, 0, 0}, 5, 10, 1.0f, MS::Direction},
        // Stops once what is left is within sqrt(0.05): 0.2 short of the end.
        {"ends near the offset", {1, 0, 0}, 5, 20, 0.8f, MS::None},
    };
    for (const Case& k : cases) {
        auto u = Unit(k.what, {0, 0, 0});
        // Assigning a new list drops the unit of the previous case, so just one unit is moved at a
        // time.
        stepped = {u};
        u->MoveBy(k.offset, RotationType::None, k.speed);
        Steps(k.steps);
        EXPECT_NEAR(u->GetPosition().x, k.wantX, 1e-4) << k.what;
        EXPECT_EQ(u->moveState, k.wantState) << k.what;
    }
}

TEST_F(UnitTest, SpeedsAtOrBelowAHundredthKeepTheCurrentSpeed) {
    auto u = Stepped("u", {0, 0, 0});
    u->MoveBy({5, 0, 0}, RotationType::None, 2.0f);
    EXPECT_EQ(u->currentMoveSpeed, 2.0f);
    // A speed of 0.01 or less means no new speed, so the 2 from the first call stays. The overload
    // with the bool follows the same rule for 0.
    u->MoveBy({5, 0, 0}, RotationType::None, 0.01f);
    EXPECT_EQ(u->currentMoveSpeed, 2.0f);
    u->MoveBy({5, 0, 0}, 0.0f, true);
    EXPECT_EQ(u->currentMoveSpeed, 2.0f);
    u->MoveBy({0, 0, 5});
    EXPECT_EQ(u->currentMoveSpeed, 5.0f) << "the one-argument form takes the default speed";
    EXPECT_NEAR(Yaw(*u), 0.0f, 0.01f) << "and faces the offset";
    u->MoveBy({5, 0, 0}, 3.0f, false);
    // The offset points along +x, so facing away from it means -x, which is a yaw of 270.
    EXPECT_NEAR(Yaw(*u), 270.0f, 0.01f) << "lookForward false faces away";
    // SetMoveSpeed changes the default as well as the current speed, so later moves without a
    // speed of their own use it too.
    u->SetMoveSpeed(4.0f);
    EXPECT_EQ(u->defaultMoveSpeed, 4.0f);
    EXPECT_EQ(u->currentMoveSpeed, 4.0f);
}

TEST_F(UnitTest, UncontrolledMoveEndsInNoneWhenUsedUp) {
    auto u = Stepped("u", {0, 0, 0});
    u->UncontrollMoveBy({0, 0, 1}, 5.0f, true);
    EXPECT_EQ(u->moveState, MS::UncontrolDirection);
    // One unit at 0.1 per step is used up in fewer than ten steps, so thirty leave plenty of room
    // for the state to settle.
    Steps(30);
    EXPECT_EQ(u->moveState, MS::None);
    EXPECT_NEAR(u->GetPosition().z, 1.0f - 0.0f, 0.23f) << "stops within sqrt(0.05) of the end";
    EXPECT_TRUE(u->curMove == Vector3::zero());
}

TEST_F(UnitTest, StopMoveKeepsTheRemainingOffset) {
    auto u = Stepped("u", {0, 0, 0});
    u->MoveBy({3, 0, 0}, RotationType::None, 5.0f);
    Steps(2);
    u->StopMove();
    EXPECT_EQ(u->moveState, MS::None);
    // Two steps of 0.1 have been taken from the 3 units. The remaining 2.8 stays readable after
    // the stop, so the state and not the offset tells whether a unit is moving.
    EXPECT_NEAR(u->moveAmount.x, 2.8f, 1e-4);
    EXPECT_EQ(u->currentMoveSpeed, u->defaultMoveSpeed);
}

TEST_F(UnitTest, KinematicAndFlyingMovesCarryTheTransformAndLandingRestoresTargeting) {
    auto u = Stepped("u", {0, 0, 0});
    // The visible part is a child, so its lift in flight can be measured apart from the unit's own
    // position on the ground.
    engine::Ref<engine::GameObject> visual = engine::GameObject::Create("visual", u->_transform.get());
    visual->AddComponent<engine::MeshRenderer>();
    u->AddCollider(0.5f);
    // A centre at half the height puts the bottom of the capsule at the unit's feet.
    EXPECT_NEAR(u->_cc->center().y, u->_cc->height() / 2, 1e-6);
    u->FlyTo({0, 0, 2});
    // Take-off switches off targeting, the agent and the collider together and raises the child by
    // 1.5. Landing has to undo all of them, as checked further down, or the unit would stay
    // untouchable.
    EXPECT_FALSE(u->selectable);
    EXPECT_EQ(u->moveState, MS::Fly);
    EXPECT_FALSE(u->_navAgent->enabled());
    EXPECT_FALSE(u->_cc->enabled());
    EXPECT_NEAR(visual->transform()->localPosition().y, 1.5f, 1e-6);
    // The flying unit is skipped because a rebuild leaves out units that are not selectable. A
    // tree built before take-off would still contain it.
    RVOManager::GetInstance()->RebuildTree({u});
    EXPECT_EQ(RVOManager::SearchNearestAgent({0, 0, 0}, 5, 13), nullptr) << "a flying unit is no target";
    Steps(5);
    EXPECT_NEAR(u->GetPosition().z, 0.5f, 1e-4);
    // Two units at 0.1 per step need 20 steps, and 35 have run by now.
    Steps(30);
    EXPECT_EQ(u->moveState, MS::None) << "landed";
    EXPECT_TRUE(u->selectable);
    EXPECT_TRUE(u->_cc->enabled());
    EXPECT_TRUE(u->_navAgent->enabled());
    EXPECT_NEAR(visual->transform()->localPosition().y, 0.0f, 1e-6);
    EXPECT_NEAR(u->GetPosition().z, 2.0f, 0.011f);

    // The target is 1 unit away along -x and 5 up. Taking the height into the direction would
    // shorten each step on the ground, while the expected 0.2 after two steps is the full ground
    // speed.
    u->KinematicMove({-1, 5, 2});
    EXPECT_NEAR(Yaw(*u), 270.0f, 0.01f);
    Steps(2);
    EXPECT_NEAR(u->GetPosition().x, -0.2f, 1e-4);
    EXPECT_NEAR(u->GetPosition().y, 0.0f, 1e-6) << "the ground distance only";
}

TEST_F(UnitTest, TurningRulesOfLookAtDirAndTheLock) {
    auto u = Stepped("u", {0, 0, 0});
    const Quaternion before = u->GetRotation();
    // A direction with no ground part gives no yaw, so the call must leave both the rotation and
    // the recorded facing alone. A w of 0 stands for no facing, as a real identity rotation has w
    // 1.
    u->LookAtDir({0, 5, 0}, RotationType::Immediate);
    EXPECT_EQ(Quaternion::Angle(before, u->GetRotation()), 0.0f) << "straight up: nothing";
    EXPECT_EQ(u->targetRotation.w, 0.0f) << "no facing recorded";
    u->SmoothLookAt({0, 0, -1});
    EXPECT_EQ(u->rotState, RotationState::Smooth);
    // Turning goes through UpdateRotation, which the step handler does not call. Whoever drives a
    // unit has to call both, or smooth turns stay pending.
    Steps(10);
    EXPECT_EQ(Quaternion::Angle(before, u->GetRotation()), 0.0f) << "Update does not turn";
    // 180 degrees at 360 per second: 25 steps of 0.02.
    for (int i = 0; i < 24; ++i) u->UpdateRotation();
    EXPECT_EQ(u->rotState, RotationState::Smooth);
    u->UpdateRotation();
    EXPECT_EQ(u->rotState, RotationState::None);

    u->SmoothLookAt({1, 0, 0});
    u->SetRotationLock(true);
    EXPECT_EQ(u->rotState, RotationState::Lock);
    EXPECT_NEAR(Yaw(*u), 90.0f, 0.01f) << "locking snaps a turn in progress";
    // While locked, the new facing is stored without being applied. Unlocking then compares it
    // with the current one and starts a smooth turn for the difference.
    u->LookAtDir({-1, 0, 0}, RotationType::Immediate);
    EXPECT_NEAR(Yaw(*u), 90.0f, 0.01f) << "locked: recorded only";
    u->SetRotationLock(false);
    EXPECT_EQ(u->rotState, RotationState::Smooth) << "180 degrees left to turn";
    // After SetRotation(false) no turn is outstanding, so unlocking again ends in None and not in
    // Smooth.
    u->SetRotation(false);
    u->SetRotationLock(false);
    EXPECT_EQ(u->rotState, RotationState::None);
}

TEST_F(UnitTest, BaseLoopFollowsTheMoveStateAndOneShotsPlayToTheirEnd) {
    auto u = Stepped("u", {0, 0, 0});
    engine::GameObject* go = u->_go.get();
    go->AddComponent<engine::MeshRenderer>();
    auto* anim = go->AddComponent<AnimMapController>();
    // The values are the clip's name, first frame, frame count and length in seconds. The clips
    // follow one another in the map: idle takes frames 0 to 29 and walk starts at 30.
    anim->animDataList = {{"idle", 0, 30, 1.0f}, {"walk", 30, 20, 0.8f}, {"attack1", 50, 10, 1.2f}};
    u->SetSceneObject(go);
    Steps(1);
    EXPECT_EQ(u->curAnimName, "idle");
    engine::MaterialPropertyBlock block;
    go->GetComponent<engine::MeshRenderer>()->GetPropertyBlock(block);
    // In _AnimInfo, y carries the first frame and z the frame count of the clip being shown.
    EXPECT_EQ(block.GetVector("_AnimInfo").y, 0.0f);
    EXPECT_EQ(block.GetVector("_AnimInfo").z, 30.0f);

    u->PlayAnimation("attack1", false);
    EXPECT_FALSE(u->isBaseAnim);
    EXPECT_NEAR(u->curAnimLen, 1.2f, 1e-6);
    // The move starts while the one-shot is playing and is long enough to last through the test,
    // at 0.02 per step. It must not cut the attack short, but it decides which loop follows.
    u->MoveBy({100, 0, 0}, RotationType::None, 1.0f);
    Steps(58);
    EXPECT_EQ(u->curAnimName, "attack1") << "still playing after 1.16 s";
    Steps(3);  // 1.2 s, give or take the float sum of the steps
    EXPECT_EQ(u->curAnimName, "walk") << "moving when it ended";
    EXPECT_TRUE(u->isBaseAnim);
    go->GetComponent<engine::MeshRenderer>()->GetPropertyBlock(block);
    EXPECT_EQ(block.GetVector("_AnimInfo").y, 30.0f);
    // The length 0 tells the caller that the clip was not found.
    EXPECT_EQ(anim->PlayAnimation("nothing"), 0.0f);
    go->GetComponent<engine::MeshRenderer>()->GetPropertyBlock(block);
    EXPECT_EQ(block.GetVector("_AnimInfo").y, 30.0f) << "an unknown clip changes nothing";
    u->StopMove();
    Steps(1);
    EXPECT_EQ(u->curAnimName, "idle");
    // The idle loop is showing, yet IsPlayingAnimation denies it, so the base loop must be checked
    // through curAnimName.
    EXPECT_FALSE(u->IsPlayingAnimation("idle"));
}

TEST_F(UnitTest, PathMovesWalkTheMeshAndOnlyAStoppedAgentEndsThem) {
    LoadNavMesh();
    auto u = Stepped("u", {2, 0, 2});
    // Without a nav agent the request is refused through the return value.
    EXPECT_FALSE(u->PathFinding({5, 0, 5})) << "no agent";
    u->defaultMoveSpeed = 7.0f;
    u->AddNavAgent();
    EXPECT_EQ(u->_navAgent->speed, 3.0f) << "regardless of defaultMoveSpeed";
    EXPECT_EQ(u->_navAgent->areaMask, 1);
    ASSERT_TRUE(u->_navAgent->isOnNavMesh());
    u->MoveTo({15, 0, 5});
    EXPECT_EQ(u->moveState, MS::PathFinding);
    EXPECT_EQ(u->_navAgent->speed, 7.0f);
    EXPECT_TRUE(u->_navAgent->hasPath());
    // At speed 7 these 8 seconds allow up to 56 units of walking, far more than the way to the
    // target even with a detour.
    Steps(400);
    EXPECT_NEAR(u->GetPosition().x, 15.0f, 0.5f) << "round the wall strip";
    EXPECT_EQ(u->moveState, MS::PathFinding) << "arrival does not end it";
    u->UpdatePathFinding();
    u->_navAgent->SetIsStopped(true);
    Steps(1);
    EXPECT_EQ(u->moveState, MS::None);

    u->SetRotationLock(true);
    // The second argument scales the default speed: 7 x 0.5 = 3.5. Under the rotation lock the
    // agent's turning speed is 0, so it cannot turn the unit by itself.
    EXPECT_TRUE(u->PathFinding({2, 0, 2}, 0.5f));
    EXPECT_EQ(u->_navAgent->angularSpeed, 0.0f) << "locked";
    EXPECT_EQ(u->_navAgent->speed, 3.5f);
    // With an agent, direct moves slide along the mesh.
    u->StopMove();
    // Starting near x 15, an offset of -20 would end near -5, beyond the floor's edge. At 50 x
    // 0.02 = 1 unit per step, thirty steps are enough to get there if nothing holds the unit.
    u->MoveBy({-20, 0, 0}, RotationType::None, 50.0f);
    Steps(30);
    EXPECT_GE(u->GetPosition().x, -0.01f) << "held on the mesh";
}

TEST_F(UnitTest, ForgottenOrDestroyedUnitsAreLeftAlone) {
    auto u = Stepped("u", {0, 0, 0});
    u->AddCollider(0.4f);
    u->MoveBy({5, 0, 0}, RotationType::None, 5.0f);
    // The object is kept but the unit lets go of it, so the pending move must not carry on.
    // Position and rotation then read as zero and identity.
    u->Destroy(false);
    EXPECT_TRUE(u->_go);
    EXPECT_FALSE(u->_navAgent->enabled());
    EXPECT_FALSE(u->_cc->enabled());
    Steps(3);
    EXPECT_TRUE(u->GetPosition() == Vector3::zero());
    EXPECT_EQ(u->GetRotation().w, 1.0f);
    auto v = Stepped("v", {0, 0, 0});
    // A Ref does not keep the object alive: it turns false once the object is destroyed, which is
    // how the test sees that it is gone.
    engine::Ref<engine::GameObject> held = v->_go;
    v->Destroy(true);
    Steps(1);
    EXPECT_FALSE(held) << "destroyed by the end of the frame";
    // The unit outlives its object and is still stepped, so a move order and the updates after it
    // must do nothing and log no error.
    v->MoveBy({1, 0, 0});
    Steps(2);
    EXPECT_TRUE(log->errors.empty());
}
