// The battle camera: parameters, the blend stack with priorities and holds, the placement
// modes, focus targets, shake, and the scene companions, on a real main camera stepped in the
// after-update chain.
#include <cmath>

#include "actors/CameraController.h"
#include "core/GameManager.h"
#include "engine/core/Object.h"
#include "engine/math/Random.h"
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Vector2;
using engine::Vector3;
using Param = std::shared_ptr<CameraParameter>;

namespace {

// Gives each test a tagged main camera and a per-frame call of the game manager's after-update
// chain, which is what moves the camera. Tests call Setup themselves, so they can also look at the
// controller before it is bound.
class CameraTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        camGO = engine::GameObject::Create("Main Camera");
        camGO->SetTag("MainCamera");
        cam = camGO->AddComponent<engine::Camera>();
        cam->orthographic = true;
        // The after-update chain, once a frame after Update, as the game's main object runs it.
        engine::FrameDriver::StartStepTask([] {
            GameManager::GetInstance()->OnAfterUpdate();
            // Returning true keeps the task running for the next frame.
            return true;
        });
        // A fixed seed makes random draws repeat from run to run.
        engine::Random::InitState(5);
    }
    void TearDown() override {
        // The camera controller is shared between tests, so its updating is switched off first,
        // while the engine is still up. The base class resets the engine last, in reverse of
        // SetUp.
        CameraController::GetInstance()->SetUpdateEnable(false);
        GameManager::ResetInstance();
        ActorsTest::TearDown();
    }
    static CameraController& Rig() { return *CameraController::GetInstance(); }
    // Frames of 0.02 s.
    static void Frames(int n) { engine::FrameDriver::Run(n); }
    Vector3 CamPos() const { return camGO->transform()->position(); }
    engine::Ref<engine::GameObject> camGO;
    engine::Camera* cam = nullptr;
};

// The bound is inclusive, and a NaN coordinate makes the comparison false, so it fails the check.
bool Near(Vector3 a, Vector3 b, float eps) { return (a - b).magnitude() <= eps; }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A constructed parameter and a reset one differ: topDown starts true and is false after the
// reset. Each field is first moved off its default, so a reset that skipped it would show.
TEST_F(CameraTest, ParametersConstructResetAndCopy) {
    CameraParameter p;
    EXPECT_EQ(p.distance, 28.5f);
    EXPECT_EQ(p.fov, 32.0f);
    EXPECT_TRUE(p.topDown);
    EXPECT_TRUE(p.eulerAngle == (Vector3{50, 0, 0}));
    p.distance = 3;
    p.positionDamp = 0.7f;
    p.priority = 20;
    p.ResetToDefault();
    EXPECT_EQ(p.distance, 28.5f);
    EXPECT_FALSE(p.topDown) << "the reset view is not top-down";
    EXPECT_EQ(p.positionDamp, 0.7f) << "damps stay";
    EXPECT_EQ(p.priority, 0);
    CameraParameter q;
    q.times = {1, 2, 3};
    // Source and target get different times, so an accidental copy of them could not go unnoticed.
    p.times = {9, 9, 9};
    p.fov = 50;
    q.CopyFrom(p);
    EXPECT_EQ(q.fov, 50.0f);
    EXPECT_TRUE(q.times == (Vector3{1, 2, 3})) << "times are not copied";
}

// The changes are large enough to overshoot both ends, so each result is the limit itself: 15 to
// 65 for the field of view and 15 to 85 for the pitch.
TEST_F(CameraTest, DefaultAdjustmentsAreClampedAsStated) {
    CameraController& c = Rig();
    c.ChangeFov(100);
    EXPECT_EQ(c.defaultParam->fov, 65.0f);
    c.ChangeFov(-100);
    EXPECT_EQ(c.defaultParam->fov, 15.0f);
    c.ChangeRotateX(-200);
    EXPECT_EQ(c.defaultParam->eulerAngle.x, 15.0f);
    c.ChangeRotateX(1000);
    EXPECT_EQ(c.defaultParam->eulerAngle.x, 85.0f);
    c.ChangeRotateY(1000);
    // 400 is past a full turn and is neither clamped nor wrapped to 40.
    EXPECT_EQ(c.defaultParam->eulerAngle.y, 400.0f) << "yaw has no limit";
    c.SetRotateY(10);
    c.SetRotateX(20);
    EXPECT_TRUE(c.defaultParam->eulerAngle == (Vector3{20, 10, 0}));
    c.SetCurrentDistance(12);
    EXPECT_EQ(c.GetCurrentDistance(), 12.0f);
    c.SetHeightOffset(3);
    EXPECT_EQ(c.defaultParam->heightOffset, 3.0f);
    c.ChangeLookAt({10, 10});
    EXPECT_EQ(c.defaultParam->lookAtPoint.y, 0.0f) << "only the ground part of the offset";
    EXPECT_NEAR(c.defaultParam->lookAtPoint.x, 1.0f, 1e-5);
}

TEST_F(CameraTest, SetupBindsTheMainCameraAndTogglesTheUIBit) {
    CameraController& c = Rig();
    // All bits start set, so the first Setup has to clear bit 5 and the second has to set it
    // again. A mask that started without the bit would go the other way round.
    cam->cullingMask = -1;
    c.Setup();
    EXPECT_EQ(c._cam.get(), cam);
    EXPECT_EQ(engine::Camera::current(), cam);
    // The fixture made the camera orthographic, so this shows that Setup changes the projection.
    EXPECT_FALSE(cam->orthographic);
    EXPECT_TRUE(c.updateEnable);
    EXPECT_EQ(cam->cullingMask & (1 << 5), 0);
    c.Setup();
    EXPECT_NE(cam->cullingMask & (1 << 5), 0) << "a second Setup toggles the bit back";
    c.SetCameraEnabled(false);
    EXPECT_FALSE(cam->enabled());
    c.SetCameraActive(false);
    EXPECT_FALSE(camGO->activeSelf());
}

TEST_F(CameraTest, WithoutAMainCameraNothingHappens) {
    // The camera goes before Setup looks for it. The calls that follow must then cope without one
    // and log no error.
    engine::Object::DestroyImmediate(camGO.get());
    CameraController& c = Rig();
    c.Setup();
    EXPECT_FALSE(c.updateEnable);
    c.FixedStep();
    c.DoAction({1, 1, 1}, 5, 0, 0);
    Frames(3);
    EXPECT_TRUE(log->errors.empty());
}

TEST_F(CameraTest, TopDownPlacementAndTheZoomFactor) {
    CameraController& c = Rig();
    c.Setup();
    struct Case {
        float lerp, distance, pitch;
    };
    // The factor runs from the minima (distance 4, pitch 15) to the default view (28.5 and 50). At
    // 0.5 that gives 4 + 0.5 * 24.5 = 16.25 and 15 + 0.5 * 35 = 32.5.
    const Case cases[] = {{1.0f, 28.5f, 50.0f}, {0.0f, 4.0f, 15.0f}, {0.5f, 16.25f, 32.5f}};
    for (const Case& k : cases) {
        c.SetDistanceLerp(k.lerp);
        Frames(1);
        EXPECT_NEAR(c.currentParam->distance, k.distance, 1e-4) << k.lerp;
        EXPECT_NEAR(c.currentParam->eulerAngle.x, k.pitch, 1e-4) << k.lerp;
        // The distance is measured on the real transform after a single frame, so top-down
        // placement has to arrive at once, with no damping left over.
        EXPECT_NEAR((CamPos() - c._lookPoint).magnitude(), k.distance, 1e-3) << k.lerp;
        EXPECT_NEAR(camGO->transform()->eulerAngles().x, k.pitch, 1e-3) << k.lerp;
    }
    // Parameters below the minima stay at the minima.
    c.SetDistanceLerp(1);
    c.defaultParam->distance = 1;
    c.defaultParam->eulerAngle.x = 5;
    Frames(1);
    EXPECT_EQ(c.currentParam->distance, 4.0f);
    EXPECT_EQ(c.currentParam->eulerAngle.x, 15.0f);
    EXPECT_EQ(c.camaraMod, CameraMod::TopDown);
}

TEST_F(CameraTest, ReplacementViewBlendsInHoldsUntilRemovedAndBlendsBack) {
    CameraController& c = Rig();
    c.Setup();
    auto view = std::make_shared<CameraParameter>();
    view->distance = 10;
    // The times are blend-in, hold and blend-out in seconds; a negative hold lasts until the view
    // is removed.
    view->times = {1.0f, -1.0f, 0.5f};
    c.SetReplaceParamRef(view, true);
    EXPECT_EQ(view->priority, 10);
    EXPECT_EQ(c.animationTo, view);
    // 25 frames are 0.5 s, half of the blend-in. The next 26 bring it to 1.02 s, just past the
    // end, and 150 more wait 3 s to show that the hold does not run out.
    Frames(25);
    EXPECT_GT(c.currentParam->distance, 10.0f);
    EXPECT_LT(c.currentParam->distance, 28.5f) << "half way in";
    Frames(26);
    EXPECT_NEAR(c.currentParam->distance, 10.0f, 1e-4);
    Frames(150);
    EXPECT_NEAR(c.currentParam->distance, 10.0f, 1e-4) << "a negative hold keeps the view";
    c.SetReplaceParamRef(view, false);
    Frames(2);
    EXPECT_EQ(c.animationTo, c.defaultParam) << "blending back";
    EXPECT_LT(c.currentParam->distance, 28.5f);
    // Together with the two frames above this makes 0.54 s, just over the blend-out of 0.5 s.
    Frames(25);
    EXPECT_NEAR(c.currentParam->distance, 28.5f, 1e-4) << "back at the default after 0.5 s";
    EXPECT_TRUE(c.states.empty());
    Frames(10);
    EXPECT_EQ(c.animationTo, c.defaultParam) << "resting at the default";
}

// Both replacement views get the same priority, so the second waits. The action comes in at 20 and
// takes over in the middle of the first blend.
TEST_F(CameraTest, EqualPrioritiesQueueAndAHigherOneInterruptsFromTheViewOnScreen) {
    CameraController& c = Rig();
    c.Setup();
    auto first = std::make_shared<CameraParameter>(), second = std::make_shared<CameraParameter>();
    first->distance = 10;
    first->times = {0.2f, 0.2f, 0.2f};
    second->distance = 20;
    second->times = {0.2f, 0.2f, 0.2f};
    c.SetReplaceParamRef(first, true);
    c.SetReplaceParamRef(second, true);
    EXPECT_EQ(c.animationTo, first) << "queued first, shown first";
    Frames(5);
    // Read before the action starts: 0.1 s into a blend of 0.2 s the distance lies between the
    // default and 10, so it can be told from either end.
    const float onScreen = c.currentParam->distance;
    c.DoAction({1, 1, 1}, 6, 0, 70);
    ASSERT_TRUE(c.animationTo);
    EXPECT_EQ(c.animationTo->priority, 20);
    EXPECT_EQ(c.animationTo->eulerAngle.x, 70.0f);
    EXPECT_EQ(c.animationFrom->distance, onScreen) << "the blend starts from the view on screen";
    EXPECT_EQ(std::count(c.states.begin(), c.states.end(), first), 0) << "the interrupted view leaves";
    EXPECT_EQ(std::count(c.states.begin(), c.states.end(), second), 1);
    // The action ends (1 + 1 s), then the queued view follows.
    Frames(102);
    EXPECT_EQ(c.animationTo, second);
}

// A held action has priority 30, above the 20 of a plain action. A second held action does not
// queue behind it but takes its place, so the stack stays at one entry.
TEST_F(CameraTest, HeldActionsIgnoreActionsAndSwapInPlace) {
    CameraController& c = Rig();
    c.Setup();
    c.DoActionHold({0.2f, -1, 0.3f}, 8, 1, {30, 45, 0});
    Param held = c.animationTo;
    ASSERT_TRUE(held);
    EXPECT_EQ(held->priority, 30);
    EXPECT_EQ(held->heightOffset, 2.0f);
    c.DoAction({0.1f, 0.1f, 0.1f}, 3, 0, 0);
    EXPECT_EQ(c.animationTo, held) << "ignored while held";
    EXPECT_EQ(c.states.size(), 1u);
    // 0.4 s is twice the blend-in of 0.2 s, so the view rests at distance 8 when the swap comes.
    Frames(20);
    const float hold = c.animationHoldTime;
    c.DoActionHold({0.4f, -1, 0.3f}, 12, 0, {40, 0, 0});
    EXPECT_NE(c.animationTo, held);
    EXPECT_EQ(c.animationTo->distance, 12.0f);
    EXPECT_EQ(c.animationHoldTime, hold) << "the hold carries over";
    EXPECT_EQ(c.animationTime.y, 0.4f);
    EXPECT_EQ(c.states.size(), 1u);
    Frames(1);
    // One frame from 8 towards 12 stays between the two bounds; a blend that started at the
    // default of 28.5 would still be above 12.
    EXPECT_GT(c.currentParam->distance, 7.0f) << "from the view on screen, not from the default";
    EXPECT_LT(c.currentParam->distance, 12.0f);
    // The setter acts on the held view: 400 - 360 = 40.
    c.SetParameterVec({0, 400, 0});
    EXPECT_NEAR(c.animationTo->eulerAngle.y, 40.0f, 1e-4) << "brought back by 360";
    engine::Ref<engine::GameObject> other = engine::GameObject::Create("other");
    c.LookAtParameter(other->transform());
    EXPECT_EQ(c.animationTo->lookAt.get(), other->transform());
    c.StopAction(true);
    Frames(2);
    EXPECT_EQ(c.animationTo, c.defaultParam);
}

TEST_F(CameraTest, FocusTargetsInsideTheViewAreDroppedUnlessForced) {
    CameraController& c = Rig();
    c.Setup();
    // Leaving top-down gives the free mode, in which focus targets can turn the camera. The hero
    // at the origin is the point looked at.
    c.defaultParam->topDown = false;
    engine::Ref<engine::GameObject> hero = engine::GameObject::Create("hero");
    c.LookAtDefault(hero->transform());
    Frames(5);
    EXPECT_EQ(c.camaraMod, CameraMod::Free);
    const Vector3 fwd = camGO->transform()->forward();
    engine::Ref<engine::GameObject> inView = engine::GameObject::Create("inView");
    // The height is removed from the camera's forward direction and the rest scaled to 10 units,
    // so the target lies straight ahead on the ground.
    inView->transform()->SetPosition(Vector3{fwd.x, 0, fwd.z}.normalized() * 10);
    c.SetTarget(inView->transform(), false);
    Frames(1);
    EXPECT_FALSE(c._target) << "inside half the field of view: dropped";
    c.SetTarget(inView->transform(), true);
    Frames(3);
    EXPECT_TRUE(c._target) << "forced targets stay";
    engine::Ref<engine::GameObject> side = engine::GameObject::Create("side");
    // Swapping x and z and negating one gives a direction whose dot product with the flat forward
    // is fwd.z * fwd.x - fwd.x * fwd.z = 0.
    side->transform()->SetPosition(Vector3{fwd.z, 0, -fwd.x} * 10);  // 90 degrees to one side
    c.SetTarget(side->transform(), false);
    EXPECT_EQ(c._target.get(), inView->transform()) << "only a forced target replaces a forced one";
    c.SetTarget(side->transform(), true);
    const float yaw0 = camGO->transform()->eulerAngles().y;
    Frames(60);
    EXPECT_EQ(c.camaraMod, CameraMod::FocusTarget);
    // DeltaAngle goes the short way round, so a turn from 350 to 60 counts as 70 and not 290.
    const float turned = std::fabs(engine::Mathf::DeltaAngle(yaw0, camGO->transform()->eulerAngles().y));
    EXPECT_GT(turned, 60.0f) << "turns to bring the target to the view's edge";
    EXPECT_LT(turned, 90.0f);
    engine::Object::DestroyImmediate(side.get());
    Frames(1);
    EXPECT_EQ(c.camaraMod, CameraMod::Free) << "a destroyed target drops";
    c.RemoveTarget();
    EXPECT_FALSE(c.forceTarget);
}

TEST_F(CameraTest, ShakeAboveTheThresholdOnlyAndTheRunningTweenOwnsTheAmplitude) {
    CameraController& c = Rig();
    c.Setup();
    Frames(2);
    // The resting place is read after two frames, once the view has been placed, so later
    // differences come from the shake alone.
    const Vector3 rest = CamPos();
    c.DoShake({0.05f, 0.05f}, 0.5f, 1, 0);
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_TRUE(Near(CamPos(), rest, 1e-5f)) << "0.05 never moves the camera";
    }
    // With the ten frames above this is 0.8 s, well past the shake's 0.5 s, so its end has been
    // handled.
    Frames(30);
    EXPECT_EQ(c.shakeInfo.power.x, 0.0f) << "cleared at the end";
    c.DoShake({1, 1}, 0.5f, 1, 0);
    Frames(2);
    EXPECT_FALSE(Near(CamPos(), rest, 1e-3f));
    // With a power of 1 on each axis the farthest offset is (1, 1), of length 1.414.
    EXPECT_LE((CamPos() - rest).magnitude(), std::sqrt(2.0f) + 1e-4f);
    // The first shake is still running here. The new power and priority are stored at once, but
    // the tween already under way writes its own 1 again in the next frame.
    c.DoShake({3, 3}, 0.5f, 2, 0);
    EXPECT_EQ(c.shakeInfo.power.x, 3.0f) << "at once";
    EXPECT_EQ(c.shakeInfo.priority, 2.0f);
    Frames(1);
    EXPECT_EQ(c.shakeInfo.power.x, 1.0f) << "the running tween writes its own amplitude";
    Frames(30);
    EXPECT_TRUE(Near(CamPos(), rest, 1e-4f));
    c.DoShake({1, 1}, 1.0f, 1, static_cast<int>(engine::Ease::Linear));
    // 25 frames are half of the 1 s shake, so a linear ease leaves 1 * (1 - 0.5) = 0.5. The
    // tolerance covers a frame's difference, 0.02.
    Frames(25);
    EXPECT_NEAR(c.shakeInfo.power.x, 0.5f, 0.03f) << "an ease scales the amplitude down";
}

TEST_F(CameraTest, GoneLookAtKeepsItsPointAndDegenerateInputStaysFinite) {
    CameraController& c = Rig();
    c.Setup();
    c.defaultParam->topDown = false;
    engine::Ref<engine::GameObject> hero = engine::GameObject::Create("hero");
    hero->transform()->SetPosition({5, 0, 5});
    c.LookAtDefault(hero->transform());
    Frames(3);
    engine::Object::DestroyImmediate(hero.get());
    Frames(3);
    // The look point sits 1 above the hero's position of (5, 0, 5) and must stay there after the
    // hero is gone.
    EXPECT_TRUE(Near(c._lookPoint, {5, 1, 5}, 1e-4f)) << "the last point";
    // Zero and negative damps are edge values for the smoothing; the position must not turn into
    // NaN or infinity.
    c.defaultParam->positionDamp = 0;
    c.defaultParam->rotationDamp = -1;
    Frames(3);
    EXPECT_TRUE(Finite(CamPos()));
    // The camera on the look point itself: no direction to look along.
    camGO->transform()->SetPosition(c._lookPoint);
    const engine::Quaternion before = camGO->transform()->rotation();
    // Speed left from earlier frames is cleared, and one step is run directly, so the step starts
    // with the camera exactly on its look point.
    c.currentMoveSpeed = 0;
    c.FixedStep();
    EXPECT_TRUE(Finite(CamPos()));
    EXPECT_NEAR(engine::Quaternion::Angle(before, camGO->transform()->rotation()), 0.0f, 15.0f);
}

TEST_F(CameraTest, CompanionsPlaceTheCameraSetDepthAndTuneLive) {
    engine::Ref<engine::GameObject> rig = engine::GameObject::Create("Rig");
    rig->transform()->SetPosition({1, 0, 2});
    auto* top = rig->AddComponent<TopDownCamera>();
    Frames(1);
    EXPECT_EQ(cam->fieldOfView, top->fov);
    EXPECT_NEAR(camGO->transform()->eulerAngles().x, 60.0f, 1e-3);
    // The distance is taken from the rig, not the origin, so the camera has to follow the object
    // that carries the component.
    EXPECT_NEAR((CamPos() - Vector3{1, 0, 2}).magnitude(), 25.0f, 1e-3);
    // Removed before the next part, so it no longer places the camera there.
    engine::Object::DestroyImmediate(top);

    auto* depth = camGO->AddComponent<CameraDepthTexture>();
    // No frame has run since the component was added, so the mode is set on adding.
    EXPECT_EQ(cam->depthTextureMode, CameraDepthTexture::kDepth);
    depth->DisableDetpth();
    EXPECT_EQ(cam->depthTextureMode, CameraDepthTexture::kDepth) << "ends with depth on";

    auto* dbg = rig->AddComponent<CameraDebugger>();
    dbg->parameter->distance = 9;
    Frames(1);
    CameraController& c = Rig();
    EXPECT_EQ(dbg->parameter->priority, 10) << "added as a replacement view";
    EXPECT_EQ(dbg->parameter->times.y, 0.0f) << "held for no time: the view it tunes is the default";
    // A look-at target is what turns the tuned parameter from a replacement view into the default
    // itself, the same object and not a copy.
    dbg->lookAt = engine::Ref<engine::Transform>(rig->transform());
    Frames(1);
    EXPECT_EQ(c.defaultParam, dbg->parameter) << "made the default while tuned";
    engine::Object::DestroyImmediate(dbg);
    // Destroying the component has to take its view off the stack as well.
    EXPECT_TRUE(c.states.empty());
}
