// The animation types from scripts: curves and keys as tables with the curve operations on the
// AnimationCurve table, the animator's requests by name or hash, its state info, parameters,
// the legacy player and GameHelper's animation operations.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/GameHelperAnimation.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/FrameDriver.h"
#include "script/engine/anim/AnimationBindings.h"
#include "tests/script/ScriptTest.h"

namespace {

using engine::GameObject;
using engine::Ref;
using script::testing::ErrorOf;
using script::testing::Eval;

// One object, "Greeter", carries both an Animator and a legacy Animation that share a single clip.
// Scripts reach them as the globals "a" and "legacy", while the tests check the effects on the C++
// side through go, animator and animation.
class AnimationScripts : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the bindings and globals below go into its Lua
        // state.
        EngineScriptTest::SetUp();
        script::BindAnimation(lua.L());
        BindGameHelperAnimation(lua.L());
        engine::FrameDriver::Reset();
        // Four frames a second make each frame 0.25 s, which is exact in binary, so times can be
        // compared with EXPECT_EQ.
        engine::FrameDriver::SetTargetFrameRate(4);
        std::string error;
        // Both tangents are 1, the slope from (0, 0) to (1, 1), so the curve is a straight line
        // and Arm's x equals the clip time: 0.75 s gives 0.75.
        clip = engine::AnimationClip::Parse(R"({"name": "Wave", "length": 1, "wrapMode": "Loop", "curves": [
            {"path": "Arm", "property": "localPosition.x", "curve": {"keys": [
              {"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]}}]})",
                                            "Assets/Anim/Wave.anim", error);
        ASSERT_TRUE(clip) << error;
        controller = engine::RuntimeAnimatorController::Parse(R"({"parameters": [{"name": "Happy", "type": "Bool"}],
            "layers": [{"name": "Base Layer", "states": [{"name": "Rest"}, {"name": "Wave", "clip": "Assets/Anim/Wave.anim"}]}]})",
                                                              "Assets/Anim/Greeter.controller", error);
        ASSERT_TRUE(controller) << error;
        // The index counts clips and not states: "Rest" names no clip, so the clip of the second
        // state has index 0.
        controller->SetClip(0, clip.get());
        go = GameObject::Create("Greeter");
        // The child's name has to equal the curve's path, "Arm", or the clip would find nothing to
        // move.
        GameObject::Create("Arm")->transform()->SetParent(go->transform(), false);
        animator = go->AddComponent<engine::Animator>();
        animator->SetController(controller.get());
        animation = go->AddComponent<engine::Animation>();
        // With automatic play off, the legacy player stays still until a test starts it and does
        // not pose the Arm that the animator drives.
        animation->playAutomatically = false;
        animation->AddClip(clip.get(), "Wave");
        SetGlobal("a", animator);
        SetGlobal("legacy", animation);
    }
    void TearDown() override {
        engine::FrameDriver::Reset();
        EngineScriptTest::TearDown();
    }
    // The controller and both components are given plain pointers to these, so they must live as
    // long as the components use them. Members are destroyed in reverse order, the controller
    // before its clip.
    std::unique_ptr<engine::AnimationClip> clip;
    std::unique_ptr<engine::RuntimeAnimatorController> controller;
    Ref<GameObject> go;
    engine::Animator* animator = nullptr;
    engine::Animation* animation = nullptr;
};

TEST_F(AnimationScripts, CurvesAreTablesWithTheirOperationsOnTheClassTable) {
    // The keys give no tangents, so both ends are flat and the value is 3t² - 2t³: at 0.25 that is
    // 0.1875 - 0.03125 = 0.15625.
    EXPECT_EQ(Eval<double>(lua, "AnimationCurve.Evaluate({keys = {{time = 1, value = 1}, {time = 0, value = 0}}}, 0.25)"),
              0.15625)
        << "unsorted keys from a table are sorted first";
    EXPECT_EQ(Eval<double>(lua, "AnimationCurve.Evaluate(AnimationCurve.Linear(0, 0, 2, 4), 1.5)"), 3.0);
    EXPECT_EQ(Eval<double>(lua, "#AnimationCurve.New({Keyframe.New(0, 1), Keyframe.New(1, 2, 0, 0)}).keys"), 2.0);
    EXPECT_EQ(Eval<double>(lua, "AnimationCurve.Evaluate(AnimationCurve.New(), 3)"), 0.0);
    // The default weight is a float third widened to double, so a comparison with the double 1.0 /
    // 3.0 would fail.
    EXPECT_EQ(Eval<double>(lua, "Keyframe.New(2, 3).inWeight"), static_cast<double>(1.0f / 3.0f));
    EXPECT_NE(ErrorOf(lua, "AnimationCurve.Evaluate({keys = {{time = 'x', value = 0}}}, 0)"), "");
}

TEST_F(AnimationScripts, AnimatorRequestsStateInfoAndParametersByNameOrHash) {
    EXPECT_EQ(Eval<int>(lua, "Animator.StringToHash('Wave')"), engine::StringToHash("Wave"));
    EXPECT_TRUE(Eval<bool>(lua, "a:HasState(0, Animator.StringToHash('Rest'))"));
    // The animator enters its default state, "Rest", in its first update, so there is state info
    // to ask for only after this frame.
    engine::FrameDriver::RunFrame();
    EXPECT_TRUE(Eval<bool>(lua, "a.isInitialized and a:GetCurrentAnimatorStateInfo(0):IsName('Rest')"));
    // The 0.5 is a fraction of the current state's length. "Rest" has no clip, so the fade lasts
    // no time and a single update both starts and ends it.
    lua.DoString("a:CrossFade('Wave', 0.5)", "=t");
    EXPECT_TRUE(Eval<bool>(lua, "not a:IsInTransition(0)")) << "the request waits for the next update";
    engine::FrameDriver::RunFrame();
    EXPECT_TRUE(Eval<bool>(lua, "not a:IsInTransition(0) and a:GetCurrentAnimatorStateInfo(0):IsName('Wave')"))
        << "a fade from a state without a clip lasts 0 s of it";
    // The state starts at 0.5 and the same frame moves it on by 0.25 s of its 1 s, hence the 0.75
    // below.
    lua.DoString("a:Play(Animator.StringToHash('Wave'), 0, 0.5)", "=t");
    engine::FrameDriver::RunFrame();
    // A state answers to its short name, as above, and to its name with the layer in front.
    EXPECT_TRUE(Eval<bool>(lua, "a:GetCurrentAnimatorStateInfo(0):IsName('Base Layer.Wave')"));
    EXPECT_EQ(Eval<double>(lua, "a:GetCurrentAnimatorStateInfo(0).normalizedTime"), 0.75);
    EXPECT_TRUE(Eval<bool>(lua, "a:GetCurrentAnimatorStateInfo(0).loop"));
    // Outside a transition there is no next state, and its hash reads as 0.
    EXPECT_EQ(Eval<double>(lua, "a:GetNextAnimatorStateInfo(0).shortNameHash"), 0.0);
    EXPECT_FLOAT_EQ(go->transform()->Find("Arm")->localPosition().x, 0.75f);
    lua.DoString("a:SetBool('Happy', true)", "=t");
    EXPECT_TRUE(Eval<bool>(lua, "a:GetBool(Animator.StringToHash('Happy'))"));
    EXPECT_EQ(Eval<double>(lua, "#a.runtimeAnimatorController.animationClips"), 1.0);
    // The Lua array counts from 1, while the index taken by GetAnimationLength two lines down
    // counts from 0.
    EXPECT_EQ(Eval<std::string>(lua, "a.runtimeAnimatorController.animationClips[1].name"), "Wave");
    EXPECT_EQ(Eval<double>(lua, "GameHelper.GetAnimationLength(a, 'Wave')"), 1.0);
    EXPECT_EQ(Eval<double>(lua, "GameHelper.GetAnimationLength(a, 0)"), 1.0);
    // An unknown name and an index past the end each give 0 and raise no script error.
    EXPECT_EQ(Eval<double>(lua, "GameHelper.GetAnimationLength(a, 'Nope') + GameHelper.GetAnimationLength(a, 5)"), 0.0);
    EXPECT_NE(ErrorOf(lua, "a:Play(true)"), "") << "neither a name nor a hash";
}

TEST_F(AnimationScripts, TheLegacyPlayerAndItsStates) {
    EXPECT_FALSE(Eval<bool>(lua, "legacy:Play('Nope')"));
    EXPECT_TRUE(Eval<bool>(lua, "legacy:Play('Wave')"));
    engine::FrameDriver::RunFrame();
    EXPECT_TRUE(Eval<bool>(lua, "legacy.isPlaying and legacy:IsPlaying('Wave')"));
    EXPECT_EQ(Eval<double>(lua, "legacy:GetState('Wave').time"), 0.25);
    // The state handed to the script is the player's own and no copy, so the new time shows in the
    // pose. Sample applies the pose without advancing time, so the speed of 2 has no effect on x:
    // 0.5 of 1 s gives 0.5.
    lua.DoString("local s = legacy:GetStates()[1]; s.normalizedTime = 0.5; s.speed = 2; legacy:Sample()", "=t");
    EXPECT_FLOAT_EQ(go->transform()->Find("Arm")->localPosition().x, 0.5f);
    EXPECT_EQ(Eval<double>(lua, "legacy:GetState('Wave').length"), 1.0);
    // The clip itself loops, but the state reports its own wrap mode, which nobody has set.
    EXPECT_TRUE(Eval<bool>(lua, "legacy:GetState('Wave').wrapMode == WrapMode.Default"));
    lua.DoString("legacy:Stop()", "=t");
    EXPECT_FALSE(Eval<bool>(lua, "legacy.isPlaying"));
    lua.DoString("GameHelper.PlayAnimation(legacy, 'Wave', true)", "=t");
    // Asked of the C++ component, which shows that the script call reached this very player.
    EXPECT_TRUE(animation->IsPlaying("Wave"));
}

} // namespace
