/*
 * Reports clip lengths and plays clips, driving a clip from real time when it must ignore the
 * game's time scale. PlayAnimation supplies the GameMain component as owner, and PlayAnimationOn
 * either leaves the clip to ordinary playback or starts a routine on that owner. The routine keeps
 * its own elapsed seconds and ends by returning false.
 */
#include "core/GameHelperAnimation.h"

#include <memory>

#include "core/GameHelper.h"
#include "core/GameMain.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/time/Time.h"
#include "script/Binding.h"

using engine::Animation;
using engine::Animator;

float GameHelperAnimation::GetAnimationLength(Animator* animator, const std::string& name) {
    engine::RuntimeAnimatorController* c = animator ? animator->controller() : nullptr;
    if (!c) return 0.0f;
    for (engine::AnimationClip* clip : c->animationClips())
        if (clip && clip->name() == name) return clip->length;
    return 0.0f;
}

float GameHelperAnimation::GetAnimationLength(Animator* animator, int index) {
    engine::RuntimeAnimatorController* c = animator ? animator->controller() : nullptr;
    if (!c || index < 0 || index >= static_cast<int>(c->clipPaths().size())) return 0.0f;
    engine::AnimationClip* clip = c->clip(index);
    return clip ? clip->length : 0.0f;
}

void GameHelperAnimation::PlayAnimation(Animation* animation, const std::string& clipName, bool useTimeScale) {
    PlayAnimationOn(GameMain::Get(), animation, clipName, useTimeScale);
}

void GameHelperAnimation::PlayAnimationOn(engine::Behaviour* main, Animation* animation, const std::string& clipName,
                                          bool useTimeScale) {
    if (!animation) return;
    if (useTimeScale || engine::Time::timeScale() == 1.0f || !main) {
        animation->Play(clipName);
        return;
    }
    if (!animation->Play(clipName)) return;
    engine::Ref<Animation> target(animation);
    // Held by shared pointer so the elapsed seconds outlive this call and carry over from one
    // routine step to the next.
    auto progress = std::make_shared<double>(0.0);
    engine::AnimationSystem::Get().StartRoutine(main, [target, clipName, progress](double realDelta) {
        if (!target) return false;
        engine::AnimationState* state = target->GetState(clipName);
        // Written as a negation so that a NaN length stops the routine too; a zero length would
        // otherwise be a divisor below.
        if (!state || !(state->length() > 0.0f)) return false;
        *progress += realDelta;
        state->enabled = true;
        // 0.5 s into a 2 s clip gives 0.25. The last step may pass 1, as 2.1 s gives 1.05, and is
        // still sampled before the end is handled.
        state->SetNormalizedTime(*progress / state->length());
        target->Sample();
        if (*progress < state->length()) return true;
        if (state->effectiveWrapMode() != engine::WrapMode::Loop) return false;
        *progress = 0.0;
        return true;
    });
}

void BindGameHelperAnimation(lua_State* L) {
    using G = GameHelperAnimation;
    // The two GetAnimationLength overloads go through lambdas because the address of an overloaded
    // name is ambiguous here.
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("GetAnimationLength", [](Animator* a, int index) { return G::GetAnimationLength(a, index); })
        .StaticMethod("GetAnimationLength",
                      [](Animator* a, const std::string& name) { return G::GetAnimationLength(a, name); })
        .StaticMethod("PlayAnimation", &G::PlayAnimation);
}
