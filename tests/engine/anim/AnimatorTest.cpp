// Animators, legacy animations and GameHelper's animation operations, run by the frame driver
// in simulated time (0.25 s frames, exact in binary) in a fresh engine per test.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameHelperAnimation.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

// An owner for routines (GameMain for scripts).
class RoutineOwner : public Behaviour {
    ENGINE_OBJECT(RoutineOwner, Behaviour)
};

} // namespace

// The definition stands outside the unnamed namespace that declares the class, hence the closing
// and reopening around it. The local static builds the type once, on the first call, and later
// calls return the same one.
const engine::TypeInfo& RoutineOwner::StaticType() {
    static const engine::TypeInfo& t = engine::TypeInfo::Build<RoutineOwner, engine::Behaviour>("AnimTestRoutineOwner");
    return t;
}

namespace {

// x runs 0 -> 1 over a second (linear), y and z as given.
std::unique_ptr<AnimationClip> Clip(const std::string& name, float length, WrapMode mode,
                                    const std::vector<Keyframe>& x) {
    // The caller owns the clip. Controllers and players get only a plain pointer to it, so it has
    // to outlive their use of it.
    auto c = std::make_unique<AnimationClip>();
    c->SetName(name);
    c->length = length;
    c->wrapMode = mode;
    // The empty path means the animated object itself, not one of its children.
    c->SetCurve("", "localPosition.x", AnimationCurve(x));
    return c;
}

// Clips are numbered by first mention: Idle is 0, Run is 1 and Jump is 2. The blend in "Move"
// names Idle and Run again without adding numbers. SetUp and the index lookups rely on this order,
// so a clip mentioned earlier in the text shifts them.
constexpr const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Jump", "type": "Trigger"}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Assets/Anim/Idle.anim",
       "transitions": [{"to": "Move", "duration": 0.5, "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
                       {"to": "Jump", "duration": 0, "conditions": [{"parameter": "Jump", "mode": "If"}]}]},
      {"name": "Run", "clip": "Assets/Anim/Run.anim"},
      {"name": "Move", "blend": {"parameter": "Speed", "children": [
        {"clip": "Assets/Anim/Idle.anim", "threshold": 0}, {"clip": "Assets/Anim/Run.anim", "threshold": 1}]}},
      {"name": "Jump", "clip": "Assets/Anim/Jump.anim", "speed": 2,
       "transitions": [{"to": "Idle", "duration": 0, "exitTime": 3}]}]}]})";

// Each test gets its own engine with a "Hero" whose animator runs the controller above. The tests
// send requests, run frames and then read the state info and the x position the clips wrote.
class AnimatorRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The types are registered before the controller is parsed and the components are added.
        RegisterCoreTypes();
        RegisterAnimationTypes();
        FrameDriver::SetTargetFrameRate(4);
        // Idle's x equals its time, because its tangents match the slope of 1.
        idle_ = Clip("Idle", 1.0f, WrapMode::Loop, {{0, 0, 1, 1}, {1, 1, 1, 1}});
        // Run holds x at 10 throughout, far from Idle's range of 0 to 1, so x shows how much of
        // each clip is in a mix.
        run_ = Clip("Run", 2.0f, WrapMode::Loop, {{0, 10}, {2, 10}});
        // Jump rises to 1 in 0.5 s, again a straight line with slope 2, and does not loop.
        jump_ = Clip("Jump", 0.5f, WrapMode::Once, {{0, 0, 2, 2}, {0.5f, 1, 2, 2}});
        std::string error;
        controller_ = RuntimeAnimatorController::Parse(kController, "Assets/Anim/Hero.controller", error);
        ASSERT_TRUE(controller_) << error;
        controller_->SetClip(0, idle_.get());
        controller_->SetClip(1, run_.get());
        controller_->SetClip(2, jump_.get());
        Ref<GameObject> go = GameObject::Create("Hero");
        animator_ = go->AddComponent<Animator>();
        animator_->SetController(controller_.get());
        // A plain pointer, good for as long as nothing destroys the object; the local reference
        // ends with SetUp.
        go_ = go.get();
    }
    float X() const { return go_->transform()->localPosition().x; }
    AnimatorStateInfo Now() const { return animator_->GetCurrentAnimatorStateInfo(0); }

    // As the first member it is constructed before the clips and the controller and destroyed
    // after them, so their whole life falls within the engine's.
    ScopedEngine engine_;
    std::unique_ptr<AnimationClip> idle_, run_, jump_;
    std::unique_ptr<RuntimeAnimatorController> controller_;
    Animator* animator_ = nullptr;
    GameObject* go_ = nullptr;
};

TEST_F(AnimatorRun, StagesRunAfterTheTimelineBeforeLateUpdateAndTheRoutinesAfterIt) {
    // Called for its effect alone, so that the system exists before its stages are looked up.
    AnimationSystem::Get();
    // A stage that is not found keeps -1 and fails the comparisons below.
    int animators = -1, routines = -1;
    for (const StageInfo& s : FrameSchedule::Stages()) {
        // Stages of the fixed step are left out; only the order within a normal frame is compared.
        if (s.fixed) continue;
        if (s.name == "Animators") animators = s.order;
        if (s.name == "AnimationRoutines") routines = s.order;
    }
    EXPECT_EQ(animators, stage::Animators);
    EXPECT_GT(routines, stage::LateUpdate);
    EXPECT_LT(routines, stage::Destroy);
}

TEST_F(AnimatorRun, PlayActsAtTheNextUpdateAndARepeatedPlayDoesNotRestart) {
    // The first frame already counts: two frames of 0.25 s put Idle at 0.5 of its 1 s.
    FrameDriver::Run(2);
    EXPECT_TRUE(animator_->isInitialized());
    EXPECT_TRUE(Now().IsName("Idle"));
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(X(), 0.5f) << "the clip poses the transform";

    animator_->Play(Animator::StringToHash("Run"));
    EXPECT_TRUE(Now().IsName("Idle")) << "Play acts at the next update";
    FrameDriver::Run(1);
    EXPECT_TRUE(Now().IsName("Base Layer.Run"));
    // The state is entered and advanced in the same update: 0.25 s of Run's 2 s is 0.125.
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.125f);
    EXPECT_FLOAT_EQ(X(), 10.0f);

    animator_->Play(Animator::StringToHash("Run"));
    FrameDriver::Run(1);
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.25f) << "playing the state that plays goes on";
    // The given time is where the state starts, and the frame still adds its 0.125, so 0.5 becomes
    // 0.625.
    animator_->Play(Animator::StringToHash("Run"), 0, 0.5f);
    FrameDriver::Run(1);
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.625f) << "an explicit time restarts there";
    // Here the offset is in seconds and not a fraction: 0.25 s plus a frame of 0.25 s is 0.5 s,
    // half of Idle's length.
    animator_->PlayInFixedTime(Animator::StringToHash("Idle"), 0, 0.25f);
    FrameDriver::Run(1);
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.5f);
}

TEST_F(AnimatorRun, CrossFadeMixesBothStatesForItsDurationThenLandsInTheTarget) {
    FrameDriver::Run(2);  // Idle at 0.5 s
    animator_->CrossFade(Animator::StringToHash("Run"), 0.5f);  // half of Idle's 1 s
    // Like Play, the request is only noted here and begins with the next update.
    EXPECT_FALSE(animator_->IsInTransition(0));
    FrameDriver::Run(1);
    ASSERT_TRUE(animator_->IsInTransition(0));
    // During a fade the current state is still the source, and the target is reported as the next
    // state. Both keep advancing.
    EXPECT_TRUE(Now().IsName("Idle"));
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.75f);
    const AnimatorStateInfo next = animator_->GetNextAnimatorStateInfo(0);
    EXPECT_TRUE(next.IsName("Run"));
    EXPECT_FLOAT_EQ(next.normalizedTime, 0.125f);
    EXPECT_FLOAT_EQ(next.length, 2.0f);
    EXPECT_TRUE(next.loop);
    // One frame is 0.25 s of the 0.5 s fade, so each side weighs a half: 0.375 + 5 = 5.375.
    EXPECT_FLOAT_EQ(X(), 0.5f * 0.75f + 0.5f * 10.0f) << "halfway: an even mix";
    FrameDriver::Run(1);
    EXPECT_FALSE(animator_->IsInTransition(0));
    EXPECT_TRUE(Now().IsName("Run"));
    // Run keeps the time it gained during the fade: two frames are 0.5 s of 2 s. It does not start
    // again when the fade ends.
    EXPECT_FLOAT_EQ(Now().normalizedTime, 0.25f);
    EXPECT_EQ(animator_->GetNextAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_FLOAT_EQ(X(), 10.0f);
}

TEST_F(AnimatorRun, TriggersAreSpentAndOneShotTimeGoesPastOne) {
    // One frame lets the animator enter Idle, the state whose transition waits for the trigger.
    FrameDriver::Run(1);
    animator_->SetTrigger(Animator::StringToHash("Jump"));
    FrameDriver::Run(1);
    EXPECT_TRUE(Now().IsName("Jump"));
    // Each frame adds 0.25 s * 2 / 0.5 s = 1 to the normalized time. Two frames after the entry it
    // reads 2, so the frame that took the transition added nothing to Jump.
    FrameDriver::Run(2);  // 0.5 s at speed 2 over 0.5 s
    EXPECT_FALSE(Now().loop);
    EXPECT_FLOAT_EQ(Now().normalizedTime, 2.0f) << "a one-shot's time goes past 1";
    EXPECT_FLOAT_EQ(X(), 1.0f) << "held on its last pose";
    // The way back has no conditions: the exit time, counted in normalized time, is enough, and 2
    // + 1 reaches 3.
    FrameDriver::Run(1);  // exit time 3 reached
    EXPECT_TRUE(Now().IsName("Idle"));
    FrameDriver::Run(3);
    EXPECT_TRUE(Now().IsName("Idle")) << "the spent trigger does not fire again";
}

TEST_F(AnimatorRun, ParametersDriveTransitionsAndOneDimensionalBlends) {
    FrameDriver::Run(1);
    // The value 0.5 does two jobs: it exceeds the 0.1 that leads from Idle to "Move", and it lies
    // midway between the blend's thresholds 0 and 1, so both clips weigh a half.
    animator_->SetFloat(Animator::StringToHash("Speed"), 0.5f);
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("Speed")), 0.5f);
    FrameDriver::Run(3);  // the 0.5 s transition, then one frame in Move
    EXPECT_TRUE(Now().IsName("Move"));
    // Half Idle (x = its time) and half Run (x = 10), the children in step.
    const float length = 0.5f * 1.0f + 0.5f * 2.0f;
    // A blend's length is the weighted mean of its clips' lengths, here 1.5 s.
    EXPECT_FLOAT_EQ(Now().length, length);
    const float normalized = Now().normalizedTime;
    // Idle loops, so only the fraction of the normalized time counts for its x; subtracting the
    // floor removes whole rounds. The expectation is built from the reported time and so does not
    // depend on where in the cycle the frame ended.
    EXPECT_NEAR(X(), 0.5f * (normalized * 1.0f - std::floor(normalized)) + 0.5f * 10.0f, 1e-5);
    // Wrong types and unknown names change nothing.
    animator_->SetInteger(Animator::StringToHash("Speed"), 3);
    animator_->SetFloat(Animator::StringToHash("Nope"), 3.0f);
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("Speed")), 0.5f);
    EXPECT_TRUE(animator_->HasState(0, Animator::StringToHash("Jump")));
    // The controller has one layer, number 0. Asking about another one is allowed and gives false.
    EXPECT_FALSE(animator_->HasState(1, Animator::StringToHash("Jump")));
    // Rebind works at once, with no frame in between: the parameters return to their defaults, 0
    // for Speed, and the layer to its default state.
    animator_->Rebind();
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("Speed")), 0.0f);
    EXPECT_TRUE(Now().IsName("Idle"));
}

TEST_F(AnimatorRun, GetAnimationLengthByNameAndIndex) {
    // Each row pairs a name with the index of the same clip. The last two rows cover both ends,
    // past the last clip and below 0, and expect 0 for an unknown and an empty name as well.
    struct Row {
        const char* name;
        int index;
        float expected;
    } rows[] = {{"Idle", 0, 1.0f}, {"Run", 1, 2.0f}, {"Jump", 2, 0.5f}, {"Nope", 3, 0.0f}, {"", -1, 0.0f}};
    // No frame has run at this point, so lengths are available before the animator's first update.
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(GameHelperAnimation::GetAnimationLength(animator_, r.name), r.expected) << r.name;
        EXPECT_FLOAT_EQ(GameHelperAnimation::GetAnimationLength(animator_, r.index), r.expected) << r.index;
    }
    EXPECT_FLOAT_EQ(GameHelperAnimation::GetAnimationLength(nullptr, "Idle"), 0.0f);
}

// Adds a second object, "Prop", with a legacy player that shares the Idle and Jump clips. Hero's
// animator goes on running beside it but moves only Hero, so PropX shows the legacy player's work
// alone.
class LegacyRun : public AnimatorRun {
protected:
    void SetUp() override {
        // Must come first, since it creates the engine's types and the clips that are added below.
        AnimatorRun::SetUp();
        Ref<GameObject> go = GameObject::Create("Prop");
        animation_ = go->AddComponent<Animation>();
        animation_->playAutomatically = false;
        animation_->AddClip(idle_.get(), "Idle");
        animation_->AddClip(jump_.get(), "Jump");
        prop_ = go.get();
    }
    float PropX() const { return prop_->transform()->localPosition().x; }
    Animation* animation_ = nullptr;
    GameObject* prop_ = nullptr;
};

TEST_F(LegacyRun, PlayStopsOthersDoesNotRestartAndOneShotsEndOnTheirLastPose) {
    EXPECT_FALSE(animation_->Play("Nope"));
    EXPECT_FALSE(animation_->isPlaying());
    std::vector<std::string> names;
    for (AnimationState* s : animation_->GetStates()) names.push_back(s->name());
    // The states are listed in the order their clips were added.
    EXPECT_EQ(names, (std::vector<std::string>{"Idle", "Jump"}));

    ASSERT_TRUE(animation_->Play("Idle"));
    FrameDriver::Run(1);
    // A repeated Play still reports success, though it leaves the running time alone.
    ASSERT_TRUE(animation_->Play("Idle"));
    FrameDriver::Run(1);
    EXPECT_DOUBLE_EQ(animation_->GetState("Idle")->time, 0.5) << "a repeated Play does not restart";
    EXPECT_FLOAT_EQ(PropX(), 0.5f);

    ASSERT_TRUE(animation_->Play("Jump"));
    // The other clip stops within the call to Play, without waiting for a frame.
    EXPECT_FALSE(animation_->IsPlaying("Idle"));
    FrameDriver::Run(1);
    // The legacy player knows nothing of the controller's speed of 2 for Jump: 0.25 s of 0.5 s is
    // a half.
    EXPECT_FLOAT_EQ(animation_->GetState("Jump")->normalizedTime(), 0.5f);
    FrameDriver::Run(1);
    EXPECT_FALSE(animation_->isPlaying()) << "a one-shot stops at its end";
    EXPECT_FLOAT_EQ(PropX(), 1.0f) << "on its last pose";

    animation_->Play("Idle");
    animation_->GetState("Idle")->SetNormalizedTime(0.25);
    // Applies the time just set without running a frame, so x is exactly Idle's value at 0.25.
    animation_->Sample();
    EXPECT_FLOAT_EQ(PropX(), 0.25f);
    animation_->Stop();
    EXPECT_FALSE(animation_->isPlaying());
}

TEST_F(LegacyRun, PlayAnimationAtTimeScaleZeroRunsInRealTimeLoopsAndEndsWithItsOwner) {
    Ref<GameObject> host = GameObject::Create("Main");
    auto* owner = host->AddComponent<RoutineOwner>();
    // From here game time stands still, so movement can come only from a routine that counts real
    // time. The final argument, false, asks for that.
    Time::SetTimeScale(0.0f);
    GameHelperAnimation::PlayAnimationOn(owner, animation_, "Idle", false);
    EXPECT_EQ(AnimationSystem::Get().routineCount(), 1u);
    FrameDriver::Run(3);
    EXPECT_FLOAT_EQ(PropX(), 0.75f) << "real time moves the clip while game time stands";
    // The fourth frame reaches 1 s, the clip's length, and wraps to 0 instead of showing the end
    // pose with x = 1.
    FrameDriver::Run(1);
    EXPECT_FLOAT_EQ(PropX(), 0.0f) << "at its length a looping clip starts again";
    FrameDriver::Run(1);
    EXPECT_FLOAT_EQ(PropX(), 0.25f);
    // Only the owner is destroyed; the player and its object stay. Had the routine survived, the
    // next frame would move x to 0.5.
    Object::DestroyImmediate(host);
    FrameDriver::Run(1);
    EXPECT_FLOAT_EQ(PropX(), 0.25f) << "the routine ended with its owner";
    EXPECT_EQ(AnimationSystem::Get().routineCount(), 0u);

    // A one-shot stops the routine at its end; useTimeScale plays in game time only.
    Ref<GameObject> host2 = GameObject::Create("Main2");
    auto* owner2 = host2->AddComponent<RoutineOwner>();
    GameHelperAnimation::PlayAnimationOn(owner2, animation_, "Jump", true);
    // With true the clip is left to the player itself and no routine is added.
    EXPECT_EQ(AnimationSystem::Get().routineCount(), 0u);
    GameHelperAnimation::PlayAnimationOn(owner2, animation_, "Jump", false);
    // Two frames are Jump's full 0.5 s, so the routine leaves the last pose and removes itself.
    FrameDriver::Run(2);
    EXPECT_FLOAT_EQ(PropX(), 1.0f);
    EXPECT_EQ(AnimationSystem::Get().routineCount(), 0u);
    // The scale is shared by the whole program, so it is put back. The checks in this test are all
    // EXPECTs, so a failed one does not skip this line.
    Time::SetTimeScale(1.0f);
}

} // namespace

namespace {

TEST(AnimatorLayers, LaterLayersOverrideWhatTheyDriveAndLeaveTheRest) {
    ScopedEngine engine;
    RegisterCoreTypes();
    RegisterAnimationTypes();
    FrameDriver::SetTargetFrameRate(4);
    auto base = std::make_unique<AnimationClip>();
    base->length = 1.0f;
    base->wrapMode = WrapMode::Loop;
    // All curves here are constant, so the expected values do not depend on the time at which the
    // frame samples them.
    base->SetCurve("", "localPosition.x", AnimationCurve({{0, 1}, {1, 1}}));
    base->SetCurve("", "localPosition.y", AnimationCurve({{0, 2}, {1, 2}}));
    // The object has no such child. The curve must be passed over without disturbing the others in
    // the clip.
    base->SetCurve("Missing/Child", "localScale.x", AnimationCurve({{0, 9}, {1, 9}}));
    auto upper = std::make_unique<AnimationClip>();
    upper->length = 1.0f;
    upper->SetCurve("", "localPosition.x", AnimationCurve({{0, 5}, {1, 5}}));
    std::string error;
    auto controller = RuntimeAnimatorController::Parse(R"({"layers": [
        {"name": "Base", "states": [{"name": "Stand", "clip": "Assets/Base.anim"}]},
        {"name": "Upper", "states": [{"name": "Point", "clip": "Assets/Upper.anim"}]}]})",
                                                       "Assets/Layers.controller", error);
    ASSERT_TRUE(controller) << error;
    // Clip numbers run on across layers: the base layer's clip is 0 and the upper layer's is 1.
    controller->SetClip(0, base.get());
    controller->SetClip(1, upper.get());
    Ref<GameObject> go = GameObject::Create("Layered");
    go->transform()->SetLocalPosition(Vector3{0, 0, 7});
    auto* a = go->AddComponent<Animator>();
    a->SetController(controller.get());
    FrameDriver::Run(1);
    const Vector3 p = go->transform()->localPosition();
    EXPECT_FLOAT_EQ(p.x, 5.0f) << "the upper layer overrides x";
    EXPECT_FLOAT_EQ(p.y, 2.0f) << "the base layer's y stays";
    EXPECT_FLOAT_EQ(p.z, 7.0f) << "what no clip drives keeps its value";
    // Each layer keeps a state of its own, named with its own layer's name in front.
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Upper.Point"));
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(2).IsName("Upper.Point")) << "no such layer: empty info";
}

} // namespace
