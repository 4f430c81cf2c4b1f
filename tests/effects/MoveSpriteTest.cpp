// Flying sprites: one object's moves (curve, stopping distance, arrival), the scatter bands
// under a fixed seed, the emitter's bursts (refusals, groups, late instances, failed loads,
// Release waiting for the last landing), the world route's ground target and the canvas
// conversions. Instances are handed to the emitter as the loader would; the bundle path has
// its own suite (MoveSpriteBundleTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "core/GameManager.h"
#include "effects/AnimController.h"
#include "effects/EffectsBindings.h"
#include "effects/MoveSpriteEmitter.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"
#include "script/engine/anim/AnimationBindings.h"
#include "tests/script/ScriptTest.h"

using engine::AnimationCurve;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using Route = MoveSpriteEmitter::Route;

namespace {

// Both keys have slope 1, so the curve's value equals its time and expected positions are plain
// proportions: 0.1 s into a 0.4 s move is a quarter of the way.
AnimationCurve Linear() { return AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }

// Compares each axis on its own with an absolute tolerance. A miss is recorded without ending the
// test, so all three axes are reported.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A scene with the three canvases under "UI", a main camera above the ground looking down, and
// the game manager's fixed-step chain run by the frames.
class MoveSpriteTest : public ::testing::Test {
protected:
    // Builds the scene from empty singletons, so group numbers, counters and the fixed-step chain
    // start afresh in each test.
    void SetUp() override {
        engine::FrameDriver::Reset();
        GameManager::ResetInstance();
        engine::RegisterUITypes();
        engine::RegisterRenderTypes();
        RegisterEffectsTypes();
        engine::Screen::SetResolution(800, 600, false);
        // The manager is fetched on each step rather than captured, so a step run after a reset
        // reaches the current instance and not a dead one.
        engine::FrameDriver::fixedStep.Add([] { GameManager::GetInstance()->OnFixedStep(); });
        camera = GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 20, 0});
        // A quarter turn about x swings the view from +z to straight down, so the rays through the
        // screen meet the ground y = 0 twenty units below.
        camera->transform()->SetRotation(engine::Quaternion::AngleAxis(90, Vector3::right()));
        camera->AddComponent<engine::Camera>();
        ui = GameObject::Create("UI");
        canvas = MakeCanvas("Canvas", ui.get());
        forward = MakeCanvas("CanvasForward", ui.get());
        world = MakeCanvas("WorldSpaceCanvas", nullptr);
        world->GetComponent<engine::Canvas>()->SetRenderMode(engine::RenderMode::WorldSpace);
        // The screen canvases take their place on the screen first, so elements sit at pixels.
        engine::Canvas::ForceUpdateCanvases();
        // With no offset, turn or scale on the world canvas, a child's local position equals its
        // world position. The world route test relies on this when it compares a coin's
        // localPosition with the crate's position.
        world->transform()->SetPositionAndRotation({0, 0, 0}, engine::Quaternion::identity());
        world->transform()->SetLocalScale({1, 1, 1});
        crate = GameObject::Create("crate");
        crate->transform()->SetPosition({4, 0, -3});
        counter = UI("Counter", canvas.get(), {700, 500});
    }
    // The emitter goes before the game manager, because a live emitter has an entry in that
    // manager's fixed-step chain.
    void TearDown() override {
        MoveSpriteEmitter::ResetInstance();
        engine::FrameDriver::Reset();
        GameManager::ResetInstance();
    }

    // The explicit type gives the object a RectTransform in place of a plain Transform. A null
    // parent makes the canvas a scene root, as the world canvas needs to be.
    static Ref<GameObject> MakeCanvas(const char* name, GameObject* parent) {
        Ref<GameObject> go = GameObject::Create(name, parent ? parent->transform() : nullptr, &engine::RectTransform::StaticType());
        go->AddComponent<engine::Canvas>();
        return go;
    }
    // A screen element at a screen pixel of an overlay canvas.
    static Ref<GameObject> UI(const char* name, GameObject* parent, Vector2 pixel) {
        Ref<GameObject> go = GameObject::Create(name, parent->transform(), &engine::RectTransform::StaticType());
        go->transform()->SetPosition({pixel.x, pixel.y, 0});
        return go;
    }
    // What the loader would instantiate: a coin with a sprite below it.
    static GameObject* Coin() {
        GameObject* coin = GameObject::Create("Coin").get();
        GameObject::Create("Sprite", coin->transform())->AddComponent<engine::SpriteRenderer>();
        return coin;
    }
    // Inside the fixture this function hides the type of the same name, which is why the tests
    // spell out MoveSpriteEmitter::Burst. With randomSource false a sprite has only the 0.4 s
    // flight ahead of it; with true the 0.2 s scatter and a wait come first.
    MoveSpriteEmitter::Burst Burst(int count, bool randomSource = false) {
        MoveSpriteEmitter::Burst b;
        b.sourceTrans = Ref<engine::Transform>(crate->transform());
        b.randomSource = randomSource;
        b.targetTrans = Ref<engine::Transform>(counter->transform());
        b.path = "Assets/Effects/Coin.prefab";
        b.count = count;
        b.curveOut = Linear();
        b.curveMove = Linear();
        b._timeOut = 0.2f;
        b._timeMove = 0.4f;
        b._xRange = 50;
        b._yRange = 100;
        b.sortingOrder = 7;
        return b;
    }
    // Counts frames, not fixed steps. A frame can be shorter than a fixed step, so a single call
    // with 1 may move no emitter sprite at all.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::FrameDriver::RunFrame();
    }
    // Hands one instance to burst `group` as the loader would, at the points the emitter chose.
    void Arrive(MoveSpriteEmitter& e, int group, Route route, const MoveSpriteEmitter::Burst& b, GameObject* go) {
        e.OnInstanceArrived(group, route, b, source, target, go);
    }

    Ref<GameObject> camera, ui, canvas, forward, world, crate, counter;
    // Local points on the front canvas, about 230 units apart, so a flight between them is far
    // longer than the stopping distance.
    Vector3 source{10, 20, 0}, target{200, 150, 0};
};

TEST_F(MoveSpriteTest, ScatterPointsLieInTheirBandsUnderAFixedSeed) {
    engine::Random::InitState(1234);
    std::set<int> bands;
    for (int i = 0; i < 2000; ++i) {
        // Mode 0 takes the two ranges as the inner and outer edge of a square ring around the
        // source.
        const Vector2 o = MoveSpriteEmitter::ScatterOffset(0, 50, 100);
        // The larger of the two offsets is the distance in a square ring: (-70, 20) counts as 70
        // and lies inside, although its y alone is below 50.
        const float ring = std::max(std::fabs(o.x), std::fabs(o.y));
        ASSERT_GE(ring, 50.0f) << i;
        ASSERT_LE(ring, 100.0f) << i;
        // Right and left are tested first, so a corner such as (60, 80) counts as right. The last
        // case needs no test: with the ring at least 50 and the other three ruled out, y must be
        // at most -50.
        bands.insert(o.x >= 50 ? 0 : o.x <= -50 ? 1 : o.y >= 50 ? 2 : 3);
    }
    EXPECT_EQ(bands.size(), 4u) << "right, left, top and bottom all used";
    // Going back to the same seed replays the generator from its start, so the two single draws
    // must agree exactly, not just nearly.
    engine::Random::InitState(1234);
    const Vector2 first = MoveSpriteEmitter::ScatterOffset(0, 50, 100);
    engine::Random::InitState(1234);
    EXPECT_EQ(MoveSpriteEmitter::ScatterOffset(0, 50, 100), first) << "the seed decides";
    for (int i = 0; i < 500; ++i) {
        // In mode 1 the same two numbers are separate half-widths, 50 for x and 100 for y, and the
        // middle is no longer left out: (0, 0) is allowed.
        const Vector2 o = MoveSpriteEmitter::ScatterOffset(1, 50, 100);
        ASSERT_LE(std::fabs(o.x), 50.0f);
        ASSERT_LE(std::fabs(o.y), 100.0f);
    }
}

TEST_F(MoveSpriteTest, OneObjectMovesAlongItsCurveAndIsDestroyedOnArrival) {
    GameObject* coin = Coin();
    MoveSpriteUI sprite(coin, forward->transform(), {10, 0, 0}, "Spin", false, 7);
    EXPECT_EQ(coin->transform()->parent(), forward->transform());
    EXPECT_EQ(coin->transform()->localPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(coin->GetComponentInChildren<engine::SpriteRenderer>()->sortingOrder(), 7);
    // With no target transform the move heads for the fixed point. The path is 40 units in 0.4 s,
    // so 0.1 s gives y = 10 and 0.3 s in all gives y = 30.
    sprite.MoveTo(nullptr, {10, 40, 0}, Linear(), 0.4f, true);
    ASSERT_TRUE(sprite.moving);
    EXPECT_TRUE(sprite.Step(0.1f));
    ExpectNear(coin->transform()->localPosition(), {10, 10, 0});
    EXPECT_TRUE(sprite.Step(0.2f));
    ExpectNear(coin->transform()->localPosition(), {10, 30, 0});
    // The total is now 0.5 s of 0.4 s. The landing step still returns true, because the object
    // remains until the frame ends and its last position can be read.
    EXPECT_TRUE(sprite.Step(0.2f));  // past the end: clamped to the target, then destroyed
    ExpectNear(coin->transform()->localPosition(), {10, 40, 0});
    EXPECT_FALSE(sprite.moving);
    EXPECT_TRUE(sprite.arrived());
    // The destruction takes effect within a frame, so one must run before Step can report the
    // object gone.
    Frames(1);
    EXPECT_FALSE(sprite.Step(0.02f)) << "the object is gone";
}

TEST_F(MoveSpriteTest, TheFirstAnimatorBelowPlaysTheStateFromZeroOrARandomPhase) {
    engine::RegisterAnimationTypes();
    engine::FrameDriver::SetTargetFrameRate(4);  // 0.25 s frames
    auto clip = std::make_unique<engine::AnimationClip>();
    clip->SetName("Spin");
    clip->length = 2.0f;
    clip->wrapMode = engine::WrapMode::Loop;
    std::string error;
    // Idle is the default state, so finding Spin afterwards proves that the constructor started
    // it. Both states name one clip path, so the single clip put in slot 0 serves both.
    auto controller = engine::RuntimeAnimatorController::Parse(
        R"({"layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
            {"name": "Idle", "clip": "Assets/Anim/Spin.anim"}, {"name": "Spin", "clip": "Assets/Anim/Spin.anim"}]}]})",
        "Coin.controller", error);
    ASSERT_TRUE(controller) << error;
    controller->SetClip(0, clip.get());
    struct Case {
        bool isRandomRotate;
    };
    for (Case c : {Case{false}, Case{true}}) {
        engine::Random::InitState(99);
        // Predicts the constructor's random phase by making the same draw from the same seed. The
        // seed is then set again, so this works only while the phase is the first number drawn
        // after it.
        const float phase = c.isRandomRotate ? engine::Random::Range(0.0f, 1.0f) : 0.0f;
        engine::Random::InitState(99);
        GameObject* coin = Coin();
        // The animator sits on a child of the coin, so the sprite has to search below its root to
        // find it.
        auto* animator = GameObject::Create("Model", coin->transform())->AddComponent<engine::Animator>();
        animator->SetController(controller.get());
        MoveSpriteUI sprite(coin, forward->transform(), {0, 0, 0}, "Spin", c.isRandomRotate, 0);
        EXPECT_EQ(sprite._animator.get(), animator);
        Frames(1);
        const engine::AnimatorStateInfo now = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(now.IsName("Spin"));
        // The phase is a start time in seconds and the clip lasts 2 s. From phase 0, one 0.25 s
        // frame gives 0.25 / 2 = 0.125; from a phase of 0.5 it would give 0.375.
        EXPECT_NEAR(now.normalizedTime, (phase + 0.25f) / 2.0f, 1e-4f) << "random phase " << c.isRandomRotate;
    }
}

TEST_F(MoveSpriteTest, ATargetWithinTheStoppingDistanceIsNotMovedTo) {
    struct Case {
        bool destroyWhenArrived;
        bool arrived;
    };
    // A skipped move counts as arrived only when it was to destroy its object. A skipped scatter
    // move must not, since the flight is still to come.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        GameObject* coin = Coin();
        MoveSpriteUI sprite(coin, forward->transform(), {0, 0, 0}, "", false, 0);
        EXPECT_EQ(coin->GetComponentInChildren<engine::SpriteRenderer>()->sortingOrder(), 0) << "0 leaves the order";
        // The diagonal distance is about 0.042, though each axis is only 0.03 away. With the 0.06
        // move below still being made, the stopping distance lies between these two values.
        sprite.MoveTo(nullptr, {0.03f, 0.03f, 0}, Linear(), 1.0f, c.destroyWhenArrived);
        EXPECT_FALSE(sprite.moving);
        EXPECT_EQ(coin->transform()->localPosition(), Vector3(0, 0, 0));
        // A final flight skipped this way has arrived: its burst would wait for it for ever.
        EXPECT_EQ(sprite.arrived(), c.arrived);
        // After a frame the destroying case has lost its object and Step returns false. The other
        // case keeps a resting object, for which Step still returns true.
        Frames(1);
        EXPECT_EQ(sprite.Step(0.02f), !c.destroyWhenArrived);
    }
    // Just outside it, the move happens; a move of no length lands at once.
    GameObject* coin = Coin();
    MoveSpriteUI sprite(coin, forward->transform(), {0, 0, 0}, "", false, 0);
    sprite.MoveTo(nullptr, {0.06f, 0, 0}, Linear(), 0.0f, false);
    EXPECT_TRUE(sprite.moving);
    sprite.Step(0.02f);
    ExpectNear(coin->transform()->localPosition(), {0.06f, 0, 0});
    EXPECT_FALSE(sprite.moving);
}

TEST_F(MoveSpriteTest, EmptyOrRefusedBurstsMakeNoGroup) {
    auto e = MoveSpriteEmitter::GetInstance();
    engine::ScopedLogCapture log;
    // A count of zero and an empty path both mean nothing to do: the result is 0, as for a
    // refusal, but without a warning.
    MoveSpriteEmitter::Burst none = Burst(0);
    EXPECT_EQ(e->Emit(Route::UI2UI, none), 0);
    MoveSpriteEmitter::Burst noPath = Burst(3);
    noPath.path.clear();
    EXPECT_EQ(e->Emit(Route::W2UIInUI, noPath), 0);
    EXPECT_TRUE(log->Texts(engine::LogLevel::Warning).empty()) << "empty bursts are silent";
    // One more than the limit is refused as a whole, not cut down to the limit.
    EXPECT_EQ(e->Emit(Route::UI2UI, Burst(MoveSpriteEmitter::kMaxBurst + 1)), 0);
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 1u) << "an oversized burst warns";
    // Drops the oversize warning, so the exact list compared below holds only the two refusals
    // that follow.
    log->Clear();
    MoveSpriteEmitter::Burst noTarget = Burst(3);
    noTarget.targetTrans = {};
    EXPECT_EQ(e->Emit(Route::W2UIInUI, noTarget), 0);
    // A destroyed canvas is looked up again; with none left the burst is refused.
    engine::Object::DestroyImmediate(forward.get());
    EXPECT_EQ(e->Emit(Route::UI2UI, Burst(3)), 0);
    EXPECT_TRUE(e->spriteGroup.empty());
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning),
              (std::vector<std::string>{"MoveSpriteEmitter: burst of \"Assets/Effects/Coin.prefab\" refused: no target",
                                        "MoveSpriteEmitter: burst of \"Assets/Effects/Coin.prefab\" refused: no canvas at \"UI/CanvasForward\""}));
    forward = MakeCanvas("CanvasForward", ui.get());
    // The group number is 1 because none of the refused bursts used one up.
    EXPECT_EQ(e->Emit(Route::UI2UI, Burst(3)), 1) << "found again";
    EXPECT_EQ(e->forwardCanvas.get(), forward->GetComponent<engine::Canvas>());
    ASSERT_EQ(e->spriteGroup.size(), 1u);
    // Starts at the burst's count and stands for the loads still out; no instance has been handed
    // over yet.
    EXPECT_EQ(e->spriteGroup[0].pending, 3);
}

TEST_F(MoveSpriteTest, ABurstScattersThenFliesAndReleaseWaitsForTheLastLanding) {
    engine::Random::InitState(7);
    auto e = MoveSpriteEmitter::GetInstance();
    EXPECT_EQ(MoveSpriteEmitter::GetInstance(), e) << "one instance";
    // Asks for the scatter stage, so each coin first heads for a random point near the source and
    // only later for the target.
    const MoveSpriteEmitter::Burst b = Burst(2, /*randomSource=*/true);
    const int group = e->Emit(Route::UI2UI, b);
    ASSERT_EQ(group, 1);
    GameObject* first = Coin();
    GameObject* second = Coin();
    Arrive(*e, group, Route::UI2UI, b, first);
    Arrive(*e, group, Route::UI2UI, b, second);
    EXPECT_EQ(e->launchedCount, 2);
    ASSERT_EQ(e->spriteGroup[0].sprites.size(), 2u);
    EXPECT_EQ(first->transform()->parent(), forward->transform());
    EXPECT_EQ(first->transform()->localPosition(), source);
    // The scatter point lies in the ring around the source.
    const Vector3 scatter = e->spriteGroup[0].sprites[0]->posTarget;
    const float ring = std::max(std::fabs(scatter.x - source.x), std::fabs(scatter.y - source.y));
    EXPECT_GE(ring, 50.0f);
    EXPECT_LE(ring, 100.0f);
    // Asked for while both coins are still in the air, so it may only mark the emitter for
    // release; the instance must stay until the group is empty.
    e->Release();
    // Scatter 0.2 s, wait 0.3 s in all, flight 0.4 s: landed well inside a second.
    Ref<GameObject> a(first), c(second);
    // Stops as soon as the emitter lets itself go. The cap of 120 frames turns a release that
    // never comes into failed checks instead of an endless loop.
    for (int i = 0; i < 120 && MoveSpriteEmitter::instance(); ++i) Frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(c);
    // Read after instance() has turned null, so this relies on e keeping the emitter alive. That
    // also gives the last check its meaning, since a new emitter cannot take the address of one
    // still held.
    EXPECT_EQ(e->landedCount, 2);
    EXPECT_EQ(MoveSpriteEmitter::instance(), nullptr) << "released once the last burst landed";
    EXPECT_TRUE(GameManager::GetInstance()->fixedStepDelegate.empty()) << "the chain entry left with it";
    EXPECT_NE(MoveSpriteEmitter::GetInstance(), e) << "the next use makes a new one";
}

TEST_F(MoveSpriteTest, ReleasedInstanceStaysWhileABurstFlies) {
    auto e = MoveSpriteEmitter::GetInstance();
    const MoveSpriteEmitter::Burst b = Burst(1);
    const int group = e->Emit(Route::UI2UI, b);
    Arrive(*e, group, Route::UI2UI, b, Coin());
    e->Release();
    Frames(3);  // 0.4 s of flight: still in the air
    EXPECT_EQ(MoveSpriteEmitter::instance(), e);
    EXPECT_EQ(e->landedCount, 0);
    Frames(60);
    EXPECT_EQ(MoveSpriteEmitter::instance(), nullptr);
    EXPECT_EQ(e->landedCount, 1);
    // The capture starts here, so the single warning counted below can only come from the refused
    // burst.
    engine::ScopedLogCapture log;
    EXPECT_EQ(e->Emit(Route::UI2UI, b), 0) << "a forgotten instance takes no bursts";
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(MoveSpriteTest, ALateInstanceOfALandedBurstIsDestroyed) {
    auto e = MoveSpriteEmitter::GetInstance();
    const MoveSpriteEmitter::Burst b = Burst(2);
    const int group = e->Emit(Route::UI2UI, b);
    Arrive(*e, group, Route::UI2UI, b, Coin());
    // One of the two loads has arrived, and its landing is enough to drop the group. A group whose
    // sprites have all landed does not wait for loads still out, unlike one that has had no sprite
    // yet.
    Frames(60);
    EXPECT_TRUE(e->spriteGroup.empty()) << "its only object landed";
    Ref<GameObject> late(Coin());
    const int next = e->Emit(Route::UI2UI, b);  // a newer burst does not take it either
    EXPECT_NE(next, group);
    // Carries the old group number while a newer group is open. The instance must be matched by
    // number, not put in whichever group exists, so the new group stays empty and launchedCount
    // stays at 1.
    Arrive(*e, group, Route::UI2UI, b, late.get());
    Frames(1);
    EXPECT_FALSE(late);
    EXPECT_EQ(e->launchedCount, 1);
    ASSERT_EQ(e->spriteGroup.size(), 1u);
    EXPECT_TRUE(e->spriteGroup[0].sprites.empty());
}

TEST_F(MoveSpriteTest, FailedLoadsDoNotHoldTheReleaseForEver) {
    auto e = MoveSpriteEmitter::GetInstance();
    const MoveSpriteEmitter::Burst b = Burst(2);
    const int group = e->Emit(Route::UI2UI, b);
    // Released before a single load has answered: the group has no sprites, only two pending
    // loads, and those alone must hold the emitter.
    e->Release();
    Arrive(*e, group, Route::UI2UI, b, nullptr);
    Frames(2);
    EXPECT_EQ(MoveSpriteEmitter::instance(), e) << "one load still out";
    // The second null brings the pending loads to zero. Nothing can land any more, so the group
    // has to go without a landing for the release to finish.
    Arrive(*e, group, Route::UI2UI, b, nullptr);
    Frames(2);
    EXPECT_EQ(MoveSpriteEmitter::instance(), nullptr);
    EXPECT_EQ(e->launchedCount, 0);
}

TEST_F(MoveSpriteTest, WorldSpritesFollowTheGroundUnderTheirTarget) {
    auto e = MoveSpriteEmitter::GetInstance();
    const MoveSpriteEmitter::Burst b = Burst(1);
    const int group = e->Emit(Route::W2UIInWorld, b);
    ASSERT_GT(group, 0);
    // The ground point under the counter's pixel, by the main camera's ray.
    auto ground = [&] {
        const engine::Ray ray = camera->GetComponent<engine::Camera>()->ScreenPointToRay(counter->transform()->position());
        return ray.origin + ray.direction * std::fabs(ray.origin.y / ray.direction.y);
    };
    Vector3 expected = ground();
    Vector3 got;
    ASSERT_TRUE(MoveSpriteWorld::GroundPointUnder(canvas->GetComponent<engine::Canvas>(), counter->transform(), got));
    ExpectNear(got, expected);
    EXPECT_NEAR(got.y, 0.0f, 1e-4f);
    GameObject* coin = Coin();
    Ref<GameObject> held(coin);
    // Called directly instead of through Arrive, because this route takes its start and target as
    // world points rather than canvas points.
    e->OnInstanceArrived(group, Route::W2UIInWorld, b, crate->transform()->position(), expected, coin);
    EXPECT_EQ(coin->transform()->parent(), world->transform());
    EXPECT_EQ(coin->transform()->localPosition(), Vector3(4, 0, -3));
    Frames(4);
    ASSERT_TRUE(held);
    ExpectNear(e->spriteGroup[0].sprites[0]->posTarget, expected);
    // The counter moves mid-flight: the coin follows the new ground point.
    counter->transform()->SetPosition({100, 100, 0});
    expected = ground();
    Frames(2);  // frames are shorter than the fixed step: two hold at least one step
    ASSERT_TRUE(held);
    ExpectNear(e->spriteGroup[0].sprites[0]->posTarget, expected);
    // Ends when the coin is destroyed, which held reports; the cap keeps a coin that never lands
    // from hanging the test.
    for (int i = 0; i < 60 && held; ++i) Frames(1);
    EXPECT_FALSE(held);
    Frames(2);  // taken out of its group in the next step
    EXPECT_EQ(e->landedCount, 1);
}

TEST_F(MoveSpriteTest, ARayAlongTheGroundKeepsTheLastTarget) {
    camera->transform()->SetPosition({0, 5, 0});
    camera->transform()->SetRotation(engine::Quaternion::identity());
    // The screen's middle row looks along the horizon.
    Ref<GameObject> horizon = UI("Horizon", forward.get(), {400, 300});
    // Filled with recognisable values beforehand, so the comparison shows that a failed lookup
    // leaves its output alone.
    Vector3 got{1, 2, 3};
    EXPECT_FALSE(MoveSpriteWorld::GroundPointUnder(canvas->GetComponent<engine::Canvas>(), horizon->transform(), got));
    EXPECT_EQ(got, Vector3(1, 2, 3));
    GameObject* coin = Coin();
    MoveSpriteWorld sprite(coin, world->transform(), {0, 0, 0}, "", false, 0, canvas->GetComponent<engine::Canvas>());
    // The given point serves as the target when no ground point can be found. Half of the 0.5 s
    // brings the coin to (3, 0, 3), halfway to (6, 0, 6).
    sprite.MoveTo(horizon->transform(), {6, 0, 6}, Linear(), 0.5f, false);
    sprite.Step(0.25f);
    ExpectNear(coin->transform()->localPosition(), {3, 0, 3});
}

TEST_F(MoveSpriteTest, ConversionsBetweenCanvasesAndTheWorld) {
    auto e = MoveSpriteEmitter::GetInstance();
    // A world point the camera sees at a pixel lands at that pixel's point of the front canvas.
    const Vector3 worldPoint{3, 0, 2};
    const Vector3 pixel = camera->GetComponent<engine::Camera>()->WorldToScreenPoint(worldPoint);
    const Vector2 local = e->World2UI(worldPoint);
    // Turns the canvas point back into a world position, which on an overlay canvas is a pixel, so
    // it can be compared with the camera's own projection.
    const Vector3 back = forward->transform()->TransformPoint({local.x, local.y, 0});
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
    EXPECT_EQ(e->World2UI(crate->transform()), e->World2UI(crate->transform()->position()));
    // The cast selects the Transform overload. A null transform yields the origin instead of being
    // followed.
    EXPECT_EQ(e->World2UI(static_cast<engine::Transform*>(nullptr)), Vector2(0, 0));
    // UI2World un-projects at depth |camera z - pos.z| in front of the main camera: meant for a
    // camera looking along z. Seen that way, World2UI(UI2World(p)) comes back to p's point.
    camera->transform()->SetPosition({0, 0, -10});
    camera->transform()->SetRotation(engine::Quaternion::identity());
    // The pixel is the screen's centre and the depth is |-10 - (-4)| = 6, so the point lies 6 in
    // front of the camera, at z = -4.
    const Vector3 w = e->UI2World({400, 300, -4});
    ExpectNear(w, {0, 0, -4});
    for (Vector2 p : {Vector2{700, 500}, Vector2{120, 40}, Vector2{400, 300}}) {
        const Vector3 element{p.x, p.y, 0};
        // These elements have z = 0, so the depth is 10, and the projection must return it as z
        // beside the original pixel.
        ExpectNear(camera->GetComponent<engine::Camera>()->WorldToScreenPoint(e->UI2World(element)), {p.x, p.y, 10}, 1e-2f);
        const Vector2 round = e->World2UI(e->UI2World(element));
        const Vector3 roundPixel = forward->transform()->TransformPoint({round.x, round.y, 0});
        EXPECT_NEAR(roundPixel.x, p.x, 1e-2f);
        EXPECT_NEAR(roundPixel.y, p.y, 1e-2f);
    }
}

class MoveSpriteScriptTest : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        engine::FrameDriver::Reset();
        EngineScriptTest::SetUp();
        script::BindAnimation(lua.L());
        BindEffects(lua.L());
    }
    // The singletons would otherwise outlast the test, and the script below starts by asserting
    // that no emitter exists.
    void TearDown() override {
        MoveSpriteEmitter::ResetInstance();
        GameManager::ResetInstance();
        EngineScriptTest::TearDown();
    }
};

TEST_F(MoveSpriteScriptTest, ScriptsDriveTheEmitter) {
    engine::ScopedLogCapture log;
    // got and empty are set without local, which makes them globals that the checks after the
    // script can read. A failed assert inside is an error of the script itself.
    lua.DoString(R"(
        assert(MoveSpriteEmitter.instance == nil)
        local e = MoveSpriteEmitter.GetInstance()
        assert(MoveSpriteEmitter.instance ~= nil and e.groupCount == 0 and not e.waitForRelease)
        local src = GameObject.New("src")
        local curve = AnimationCurve.Linear(0, 0, 1, 1)
        -- No canvases in this scene: refused (0), nothing started.
        got = e:EmitterUI2UI(src.transform, true, src.transform, "Assets/Coin.prefab", 10, "Spin", curve, curve,
                             0.2, 0.5, 50, 100, true, 0, 3)
        empty = e:EmitterW2UIInUI(src.transform, false, src.transform, "", 10, "", curve, curve, 0, 0, 0, 0, false, 1, 0)
        local p = e:World2UI(Vector3.New(1, 2, 3))
        local q = e:World2UI(src.transform)
        assert(p.x == 0 and q.y == 0)
        local w = e:UI2World(Vector3.New(1, 2, 3))
        assert(w.z == 3, "without a main camera the point itself")
        e:Release()
        assert(e.waitForRelease and e.launchedCount == 0 and e.landedCount == 0)
    )",
                 "=test");
    EXPECT_EQ(script::testing::Eval<int>(lua, "got"), 0);
    EXPECT_EQ(script::testing::Eval<int>(lua, "empty"), 0);
    // Both calls lack their canvases, yet only one warns: the empty path is dealt with before any
    // canvas is looked up. Here it is the canvas at UI/Canvas that is missed first, since none
    // exists at all.
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"MoveSpriteEmitter: burst of \"Assets/Coin.prefab\" refused: no canvas at \"UI/Canvas\""});
    // A call with too few arguments of the wrong type must come back as a script error, not reach
    // the emitter.
    EXPECT_NE(script::testing::ErrorOf(lua, "MoveSpriteEmitter.GetInstance():EmitterUI2UI(1, 2)"), "");
}

}  // namespace
