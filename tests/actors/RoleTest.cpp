// Character actors: moves through the nav-mesh agent, turning, the idle/run blend on a real
// animator, path queries on the baked test level, material tweens and swaps.
#include "actors/RoleController.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Object.h"
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Color;
using engine::Vector3;
using MS = RoleController::MoveState;

namespace {

// A minimal animator: Idle is the default state and crosses over to Run in 0.2 once idleToRun
// exceeds 0.5. No transition leads to Attack, so it has to be started directly.
constexpr const char* kController = R"({
  "parameters": [{"name": "moveSpeed", "type": "Float", "default": 1}, {"name": "idleToRun", "type": "Float"}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Assets/Anim/Idle.anim",
       "transitions": [{"to": "Run", "duration": 0.2, "conditions": [{"parameter": "idleToRun", "mode": "Greater", "threshold": 0.5}]}]},
      {"name": "Run", "clip": "Assets/Anim/Run.anim"},
      {"name": "Attack", "clip": "Assets/Anim/Idle.anim"}]}]})";

// Drives a single role without the registry: SetUp puts a handler on the fixed-step chain that
// steps `role` if there is one. A test first calls Walker for an actor on the mesh, then
// WithAnimator if it needs one, and advances time with Steps. TearDown drops the role before the
// base class clears up.
class RoleTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        engine::RegisterAnimationTypes();
        engine::FrameDriver::fixedStep.Add([this] {
            // Tests create the role later, or not at all, so the handler has to cope with an empty
            // pointer.
            if (role) role->FixedStep();
        });
    }
    void TearDown() override {
        role.reset();
        ActorsTest::TearDown();
    }
    // An actor at `at` with an agent on the test level.
    void Walker(Vector3 at) {
        // The mesh has to be loaded and the object placed before the agent is added, or the agent
        // would have no surface to stand on.
        LoadNavMesh();
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("Hero");
        go->transform()->SetPosition(at);
        role = std::make_shared<RoleController>();
        role->SetSceneObject(go.get());
        role->AddNavAgent();
        // A failing ASSERT in a helper returns from the helper only; the calling test carries on.
        ASSERT_TRUE(role->IsRoleOnNavMesh());
    }
    // Needs the role that Walker makes. Both clip slots get the same one-second clip, as the tests
    // look at states and parameters and not at poses.
    void WithAnimator() {
        std::string error;
        controller = engine::RuntimeAnimatorController::Parse(kController, "Assets/Anim/Hero.controller", error);
        ASSERT_TRUE(controller) << error;
        idle = std::make_unique<engine::AnimationClip>();
        idle->SetName("Idle");
        idle->length = 1;
        controller->SetClip(0, idle.get());
        controller->SetClip(1, idle.get());
        auto* animator = role->_go->AddComponent<engine::Animator>();
        animator->SetController(controller.get());
        // Binding the object again lets the role find the Animator added after its first binding.
        role->SetSceneObject(role->_go.get());
        ASSERT_EQ(role->_animator.get(), animator);
    }
    std::shared_ptr<RoleController> role;
    // The animator and the controller are handed raw pointers, so the fixture keeps both objects
    // alive until after TearDown.
    std::unique_ptr<engine::RuntimeAnimatorController> controller;
    std::unique_ptr<engine::AnimationClip> idle;
};

}  // namespace

TEST_F(RoleTest, FreshControllerHasTheStatedValues) {
    RoleController r;
    EXPECT_EQ(r.autoAmuseTime, 10.0f);
    EXPECT_EQ(r.defaultMoveSpeed, 5.0f);
    EXPECT_TRUE(r.rendererEnable);
    EXPECT_TRUE(r.rendererList.empty());
    EXPECT_EQ(RoleController::anim_idleToRun, engine::Animator::StringToHash("idleToRun"));
    EXPECT_EQ(RoleController::blendChangePerFrame, 0.2f);
    EXPECT_EQ(RoleController::angularSpeed, 360.0f);
    // Nothing bound: every operation is a no-op with a neutral answer.
    r.SetSceneObject(nullptr);
    // None of these calls may touch a missing object. SetRendererEnable(false) does not even
    // change the flag, which stays true, and the rotation read back has the w of the identity.
    r.FixedStep();
    r.MoveBy({1, 0, 0});
    r.SetRendererEnable(false);
    EXPECT_TRUE(r.rendererEnable);
    EXPECT_FALSE(r.PathFinding({1, 0, 1}));
    EXPECT_FALSE(r.IsRoleOnNavMesh());
    EXPECT_FALSE(r.IsPlayingAnimation("Idle"));
    EXPECT_TRUE(r.GetPosition() == Vector3::zero());
    EXPECT_EQ(r.GetRotation().w, 1.0f);
    EXPECT_EQ(r.GetNavAgentPathPoints(), nullptr);
    EXPECT_EQ(r.GetNavPathLength({1, 0, 1}), 0.0f);
}

TEST_F(RoleTest, DirectMovesGoThroughTheAgentAndStopMoveClearsTheOffset) {
    Walker({4, 0, 4});
    role->MoveBy({0, 0, 3}, RotationType::None, 5.0f);
    // Speed 5 times 0.02 s is 0.1 per step, so ten steps go from z = 4 to 5, short of the 3 units
    // asked for.
    Steps(10);
    EXPECT_NEAR(role->GetPosition().z, 5.0f, 0.02f) << "0.1 per step";
    EXPECT_EQ(role->moveState, MS::Direction);
    role->MoveBy({0, 0, 3}, RotationType::None, 0.005f);
    EXPECT_EQ(role->currentMoveSpeed, 5.0f) << "a speed up to 0.01 keeps the current one";
    // The offset is cleared along with the state, so nothing is left over for a later move to pick
    // up.
    role->StopMove();
    EXPECT_TRUE(role->moveAmount == Vector3::zero()) << "unlike the unit, the role zeroes its offset";
    EXPECT_EQ(role->moveState, MS::None);

    role->TouchMove({0, 0, 0.2f});
    EXPECT_TRUE(role->IsTouchMoving());
    Steps(1);
    EXPECT_EQ(role->moveState, MS::None) << "0.04 squared: stops at the next step";
    EXPECT_NEAR(role->GetPosition().z, 5.0f, 0.02f) << "without moving";

    // Off the agent nothing moves.
    role->DisableNavAgent();
    // Taken after the agent is gone and compared exactly: a role without an agent must not drift
    // at all.
    const Vector3 at = role->GetPosition();
    role->MoveBy({3, 0, 0});
    Steps(5);
    EXPECT_TRUE(role->GetPosition() == at);
}

TEST_F(RoleTest, PointMovesEaseInWithTheSquaredDistance) {
    Walker({4, 0, 4});
    // Only 0.05 away, which squares to 0.0025. That counts as arrived, so the move ends in its
    // first step.
    role->MoveTo({4.05f, 0, 4});
    Steps(1);
    EXPECT_EQ(role->moveState, MS::None) << "0.0025 squared: stops at once";

    role->MoveTo({6, 0, 4});
    EXPECT_EQ(role->moveState, MS::PointMove);
    float last = role->GetPosition().x;
    float biggest = 0;
    // The limit of 200 ends the loop if the role never arrives; the state check below then fails
    // instead of the test hanging.
    for (int i = 0; i < 200 && role->moveState == MS::PointMove; ++i) {
        Steps(1);
        const float x = role->GetPosition().x, step = x - last;
        biggest = std::max(biggest, step);
        // Distance left before this step, because `last` still holds the old position.
        const float left = 6 - last;
        // At full speed a step is 0.1, and 0.3 squared is 0.09, so from here on the squared
        // distance is the tighter bound. With 0.2 left, for example, the step may be 0.04 at most,
        // plus the tolerance.
        if (left < 0.3f) {
            EXPECT_LE(step, left * left + 1e-3f) << "inside 1 unit the step is the squared distance";
        }
        last = x;
    }
    EXPECT_LE(biggest, 5.0f * 0.02f + 1e-3f);
    EXPECT_EQ(role->moveState, MS::None);
    // A step of the squared distance never covers the whole remainder below 1 unit, so the move
    // ends a little short of the target; hence the wide tolerance.
    EXPECT_NEAR(role->GetPosition().x, 6.0f, 0.1f);
}

TEST_F(RoleTest, PathFindingFollowsTheMeshSnapsNearbyTargetsAndRefusesFarOnes) {
    Walker({2, 0, 2});
    // A straight path would have two points, start and end. Three or more mean at least one corner
    // on the way.
    EXPECT_TRUE(role->PathFinding({15, 0, 5}));
    EXPECT_EQ(role->moveState, MS::PathFinding);
    ASSERT_NE(role->GetNavAgentPathPoints(), nullptr);
    EXPECT_GE(role->GetNavAgentPathPoints()->size(), 3u) << "round the wall strip";
    // 400 steps are 8 s, time for up to 40 units at the default speed of 5.
    Steps(400);
    EXPECT_EQ(role->moveState, MS::None) << "arrived";
    EXPECT_NEAR(role->GetPosition().x, 15.0f, 0.06f) << "the agent's arrival radius";

    // Off the mesh but within 50: to the nearest mesh point.
    EXPECT_TRUE(role->PathFinding({15, 0, -20}));
    EXPECT_GT(role->moveAmount.z, -1.0f) << "target moved onto the mesh";
    role->StopMove();
    // A refused target must not start a move: the state stays None, as StopMove left it.
    EXPECT_FALSE(role->PathFinding({15, 0, -200})) << "beyond 50";
    EXPECT_EQ(role->moveState, MS::None);

    role->SetRotationLock(true);
    // The second argument scales the default speed: 5 times 2 gives the agent 10. The rotation
    // lock shows up as an angular speed of 0, so the agent moves without turning.
    EXPECT_TRUE(role->PathFinding({15, 0, 8}, 2.0f));
    EXPECT_EQ(role->_navAgent->angularSpeed, 0.0f);
    EXPECT_EQ(role->_navAgent->speed, 10.0f);
}

TEST_F(RoleTest, SetPositionDuringAPathMoveReissuesALostPath) {
    Walker({2, 0, 2});
    ASSERT_TRUE(role->PathFinding({5, 0, 15}));
    Steps(5);
    // Takes the path away while the role is still in its path-finding state. SetPosition has to
    // notice this and ask for a path to the old target, z = 15, from the new place.
    role->_navAgent->ResetPath();
    role->SetPosition({6, 0, 3});
    EXPECT_TRUE(role->_navAgent->enabled());
    EXPECT_TRUE(role->_navAgent->hasPath()) << "the same target again";
    EXPECT_NEAR(role->GetNavAgentTarget().z, 15.0f, 0.1f);
    EXPECT_NEAR(role->GetPosition().x, 6.0f, 0.05f);
}

TEST_F(RoleTest, PathLengths) {
    Walker({2, 0, 2});
    // Points on the surface (it lies 0.2 above the level's floor).
    const Vector3 a{2, 0.2f, 2}, b{2, 0.2f, 12};
    EXPECT_NEAR(role->GetPointsNavPathLength(a, b), 10.0f, 1e-3) << "a straight corridor";
    EXPECT_NEAR(role->GetPointsNavPathLength({4, 0.2f, 4}, {15, 0.2f, 4}), 11.0f, 1e-3) << "all areas: across the wall strip";
    // Zero stands for "no path", here because one end is off the mesh.
    EXPECT_EQ(role->GetPointsNavPathLength({4, 0.2f, 4}, {100, 0, 100}), 0.0f) << "an end off the mesh";
    EXPECT_NEAR(role->GetNavPathLength({2, 0.2f, 7}), 5.0f, 1e-3);
    // The role stands at (2, 2), about 13.2 from the target in a straight line, so more than 21
    // can only be the detour. The two-point query above may cross the strip; the role's own query
    // obeys its agent's areas.
    EXPECT_GT(role->GetNavPathLength({15, 0.2f, 4}), 11.0f + 10.0f) << "the agent walks only Walkable: round the strip";
    EXPECT_EQ(role->GetNavPathLength({100, 0, 100}), 0.0f);
}

TEST_F(RoleTest, UncontrolledMoveReportsTheMeshBorderOnce) {
    Walker({3, 0, 5});
    // The mask starts at -1, so a callback that never ran cannot pass for one that reported a
    // mask.
    int calls = 0, mask = -1;
    role->onHitNavMeshCall = engine::Callback<int>([&](int m) {
        ++calls;
        mask = m;
    });
    // Starting at x = 3, a move of -6 would end at -3, outside the mesh. At 0.1 per step x = 0 is
    // 30 steps away, which leaves ten more in which a second call would show.
    role->UncontrollMoveBy({-6, 0, 0}, 5.0f, true);
    Steps(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mask, RoleController::tempNavHit.mask);
    EXPECT_FALSE(role->onHitNavMeshCall) << "one shot";
    EXPECT_GE(role->GetPosition().x, 0.0f) << "held on the mesh";
}

TEST_F(RoleTest, LeavingTheMeshHandsTheMotionToTheRigidBody) {
    Walker({4, 0, 4});
    // While the agent moves the role the body is kinematic, so physics does not pull against it,
    // and its height is frozen.
    role->AddRigidBody();
    ASSERT_TRUE(role->_rigidBody);
    EXPECT_TRUE(role->_rigidBody->isKinematic);
    EXPECT_EQ(role->_rigidBody->constraints, engine::RigidbodyConstraints::FreezePositionY);
    role->MoveBy({0, 0, 5}, RotationType::None, 5.0f);
    Steps(1);
    // Called in the middle of a move. The agent reference is emptied, the body turns dynamic with
    // its constraints lifted, and the move is dropped because there is no agent left to carry it
    // out.
    role->DisableNavAgent();
    EXPECT_FALSE(role->_navAgent);
    EXPECT_FALSE(role->_rigidBody->isKinematic);
    EXPECT_EQ(role->_rigidBody->constraints, engine::RigidbodyConstraints::None);
    EXPECT_EQ(role->moveState, MS::None);
    EXPECT_FALSE(role->CheckIsOnNavmesh());
    role->EnableNavAgent();
    EXPECT_TRUE(role->_navAgent);
    EXPECT_TRUE(role->CheckIsOnNavmesh());
    // With the agent back, this call leaves the body kinematic again, as it was at the start.
    role->EnableRigidbody();
    EXPECT_TRUE(role->_rigidBody->isKinematic);
}

TEST_F(RoleTest, IdleRunBlendCrossFadesOverFiveStepsAndStaysInRange) {
    Walker({4, 0, 4});
    WithAnimator();
    engine::Animator& anim = *role->_animator;
    // At speed 1 a step is 0.02, so the 10 units cannot be finished during this test and only
    // StopMove ends the run.
    role->MoveBy({0, 0, 10}, RotationType::None, 1.0f);
    // The blend rises by blendChangePerFrame, 0.2, per step while moving: 0.8 after four steps and
    // 1 after the fifth.
    Steps(4);
    EXPECT_NEAR(role->idleRunBlend, 0.8f, 1e-5);
    Steps(1);
    EXPECT_EQ(role->idleRunBlend, 1.0f);
    EXPECT_EQ(anim.GetFloat(RoleController::anim_idleToRun), 1.0f);
    role->StopMove();
    // The way down takes five steps as well. Repeated float subtraction may leave a tiny
    // remainder, hence the tolerance, and the sixth step must not carry the blend below 0.
    Steps(5);
    EXPECT_NEAR(role->idleRunBlend, 0.0f, 1e-6);
    Steps(1);
    EXPECT_GE(role->idleRunBlend, 0.0f) << "the sixth idle step does not go below 0";
    EXPECT_EQ(anim.GetFloat(RoleController::anim_idleToRun), role->idleRunBlend);
    role->SetAnimationFreeze(true);
    // Three moving steps would raise the blend to 0.6; while frozen it stays at 0. Lifting the
    // freeze puts the animator's speed back to 1.
    role->MoveBy({0, 0, 10}, RotationType::None, 1.0f);
    Steps(3);
    EXPECT_EQ(role->idleRunBlend, 0.0f) << "frozen";
    role->SetAnimationFreeze(false);
    EXPECT_EQ(anim.speed, 1.0f);

    role->SetMoveSpeed(2.5f);
    // The parameter is the ratio to the default speed: 2.5 / 5 = 0.5. The agent takes the new
    // speed at once, while currentMoveSpeed keeps the 1 given to MoveBy.
    EXPECT_EQ(anim.GetFloat(RoleController::anim_moveSpeed), 0.5f);
    EXPECT_EQ(role->_navAgent->speed, 2.5f);
    EXPECT_EQ(role->currentMoveSpeed, 1.0f) << "the move in progress keeps its speed";

    EXPECT_TRUE(role->IsPlayingAnimation("Idle"));
    role->ForceAnimation("Attack");
    Steps(1);
    EXPECT_TRUE(role->IsPlayingAnimation("Attack"));
    // An unknown state name is ignored and the current state goes on playing.
    role->ForceAnimation("NoSuchState");
    EXPECT_TRUE(role->IsPlayingAnimation("Attack"));
}

TEST_F(RoleTest, MaterialTweensCompleteOrStopWhereTheyAre) {
    engine::Material skin("Custom/Skin");
    skin.SetColor("_Color", Color::white());
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Hero");
    auto* smr = go->AddComponent<engine::SkinnedMeshRenderer>();
    smr->SetSharedMaterial(&skin);
    role = std::make_shared<RoleController>();
    role->SetSceneObject(go.get());
    ASSERT_TRUE(role->_material);
    engine::Material* own = role->_material.get();
    // The tween writes to the renderer's own copy, so other users of the shared material do not
    // change colour.
    EXPECT_NE(own, &skin) << "the renderer's own copy";

    struct Case {
        bool complete;
        float wantG;  // green after 0.5 s of a 1 s red-to-black tween, then the stop
    };
    for (bool complete : {true, false}) {
        // The finish colour is green, unlike the tween's end colour black, so the test can tell a
        // completed tween (g = 1) from one that was only stopped (g = 0).
        role->DoMaterialColorAnimation("_Color", 1.0f, Color::red(), Color::black(), Color::green());
        engine::FrameDriver::Run(0.5);
        const Color mid = own->GetColor("_Color");
        EXPECT_GT(mid.r, 0.0f);
        EXPECT_LT(mid.r, 1.0f);
        role->CompleteMaterailTweenImme(complete);
        // Stopped either way, the tween must not write again; these steps would expose a late
        // update.
        Steps(5);
        const Color now = own->GetColor("_Color");
        if (complete) {
            EXPECT_EQ(now.g, 1.0f) << "finish value applied";
            EXPECT_EQ(now.r, 0.0f);
        } else {
            EXPECT_EQ(now.r, mid.r) << "the last interpolated value stays";
            EXPECT_EQ(now.g, 0.0f);
        }
        EXPECT_FALSE(role->materailTwenner.IsActive());
    }
    role->DoMaterialColorAnimation("_Color", 0.2f, Color::red(), Color::black(), Color::blue());
    // 20 steps are 0.4 s, twice the tween's length, so the finish colour has replaced black by
    // then.
    Steps(20);
    EXPECT_EQ(own->GetColor("_Color").b, 1.0f) << "ran to its end";
}

TEST_F(RoleTest, AttachedRenderersTakeShadersMaterialsAndValueTweens) {
    engine::Texture2D tex(4, 4);
    // Has a texture and a cutoff that `flash` lacks, so the later checks can see whether they were
    // carried over.
    engine::Material body("Custom/Body");
    body.SetTexture("_MainTex", &tex);
    body.SetFloat("_Cutoff", 0.3f);
    engine::Material flash("Custom/Flash");
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Hero");
    engine::Ref<engine::GameObject> part = engine::GameObject::Create("Part", go->transform());
    auto* r1 = go->AddComponent<engine::MeshRenderer>();
    auto* r2 = part->AddComponent<engine::MeshRenderer>();
    r1->SetSharedMaterial(&body);
    r2->SetSharedMaterial(&body);
    role = std::make_shared<RoleController>();
    role->SetSceneObject(go.get());
    role->AddAttachRenderer(r1, 0, go->transform());
    role->AddAttachRenderer(r2, 3, part->transform());
    ASSERT_EQ(role->rendererList.size(), 2u);
    EXPECT_EQ(role->rendererList[1].boneIndex, 3);

    // One material per attached renderer, in the order they were attached, and the renderers' own
    // instances rather than `body`.
    const std::vector<engine::Material*> mats = role->GetCurrentMaterials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0], r1->material());
    EXPECT_EQ(mats[1], r2->material());

    // An unknown shader name leaves the material as it is; the next call shows that a known one is
    // applied.
    role->ChangeShader("No/Such/Shader");
    EXPECT_EQ(r1->material()->shader(), "Custom/Body");
    role->ChangeShader("UI/Default");
    EXPECT_EQ(r1->material()->shaderObject()->name(), "UI/Default");

    // The replacement also receives the texture and the cutoff of 0.3 saved from the original, so
    // the part keeps its look and its cut-out edge.
    role->ChangeMaterial(&flash);
    EXPECT_EQ(r2->material()->shader(), "Custom/Flash");
    EXPECT_EQ(r2->material()->mainTexture(), &tex) << "the saved texture copied in";
    EXPECT_EQ(r2->material()->GetFloat("_Cutoff"), 0.3f);

    // Runs from 0 to 1 and then sets the finish value. After 0.4 s both renderers must read 0.25
    // and not the tween's end value of 1.
    role->DoMaterialValueAnimation("_Flash", 0.2f, 0.0f, 1.0f, 0.25f);
    Steps(20);
    EXPECT_EQ(r1->material()->GetFloat("_Flash"), 0.25f);
    EXPECT_EQ(r2->material()->GetFloat("_Flash"), 0.25f);

    // Goes back to the first material, past both the shader change and the material swap.
    role->RevertOriginalMaterials();
    EXPECT_EQ(r2->material()->shader(), "Custom/Body");

    // Disabled behind the role's back. Setting true again returns without touching the renderers,
    // since the role's flag is already true; only going through false and back switches r2 on.
    r2->SetEnabled(false);
    role->SetRendererEnable(true);
    EXPECT_FALSE(r2->enabled()) << "unchanged value: renderers untouched";
    role->SetRendererEnable(false);
    EXPECT_FALSE(r1->enabled());
    role->SetRendererEnable(true);
    EXPECT_TRUE(r1->enabled());
    EXPECT_TRUE(r2->enabled());

    role->Destroy();
    EXPECT_TRUE(role->rendererList.empty());
    // The renderer list empties at once, but the scene object is checked only after one more step,
    // when its removal has taken place.
    Steps(1);
    EXPECT_FALSE(go) << "the actor's object goes with it";
}
