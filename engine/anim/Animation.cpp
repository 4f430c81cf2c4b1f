/*
 * Plays clips by name on one object. The authored clip references become states on first need,
 * Play enables one state and rewinds the rest, and the per-frame Tick moves the time of enabled
 * states, gathers their weighted values in one pose and writes it to the transforms. Times are
 * stored unwrapped; the wrap mode is applied only when a clip is sampled. The component is ticked
 * through AnimationSystem, which it joins when enabled and leaves when disabled.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace engine {

const TypeInfo& AnimationState::StaticType() {
    // The clip is read-only here because only Animation, a friend, assigns it. Setting
    // normalizedTime writes time: 0.5 on a clip of length 4 stores 2.
    static const TypeInfo& t =
        TypeInfo::Build<AnimationState, Object>("AnimationState")
            .ReadOnlyProperty("clip", [](const AnimationState& s) { return Ref<AnimationClip>(s.clip()); })
            .Field("time", &AnimationState::time)
            .Property("normalizedTime", &AnimationState::normalizedTime, &AnimationState::SetNormalizedTime)
            .Field("speed", &AnimationState::speed)
            .Field("weight", &AnimationState::weight)
            .Field("wrapMode", &AnimationState::wrapMode)
            .Field("enabled", &AnimationState::enabled)
            .ReadOnlyProperty("length", &AnimationState::length);
    return t;
}

WrapMode AnimationState::effectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    if (clip_ && clip_->wrapMode != WrapMode::Default) return clip_->wrapMode;
    return WrapMode::Once;
}

const TypeInfo& Animation::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Animation, Behaviour>("Animation")
                                   .Field("clip", &Animation::clip)
                                   .AssetType("AnimationClip")
                                   .Field("animations", &Animation::animations)
                                   .AssetType("AnimationClip")
                                   .Field("playAutomatically", &Animation::playAutomatically)
                                   .Field("wrapMode", &Animation::wrapMode)
                                   .ReadOnlyProperty("isPlaying", &Animation::isPlaying);
    return t;
}

Animation::~Animation() = default;

// Null when the reference is empty and also when it holds an object that is not an AnimationClip.
AnimationClip* Animation::defaultClip() const { return dynamic_cast<AnimationClip*>(clip.object.get()); }

void Animation::SetDefaultClip(AnimationClip* c) {
    clip = AssetRef{c ? c->name() : std::string(), Ref<Object>(c)};
    if (c && !Find(c->name())) AddClip(c, c->name());
}

// Builds the states once, on the first call that needs them. Names are unique: a clip whose name
// is already taken is passed over, so the first one listed wins.
void Animation::EnsureStates() {
    if (statesBuilt_) return;
    statesBuilt_ = true;
    auto add = [&](const AssetRef& ref) {
        auto* c = dynamic_cast<AnimationClip*>(ref.object.get());
        if (c && !Find(c->name())) AddClip(c, c->name());
    };
    // Listed clips come first, in list order; the default clip is appended after them unless its
    // name is already there.
    for (const AssetRef& ref : animations) add(ref);
    add(clip);
}

AnimationState* Animation::Find(const std::string& name) {
    for (auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

void Animation::AddClip(AnimationClip* c, const std::string& name) {
    if (!c) return;
    statesBuilt_ = true;
    if (AnimationState* s = Find(name)) {
        // The state object is kept and only its clip changes, so time, speed, weight and pointers
        // held by callers survive.
        s->clip_ = Ref<AnimationClip>(c);
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->SetName(name);
    s->clip_ = Ref<AnimationClip>(c);
    states_.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& name) {
    // Building first makes the removal last: otherwise a later build would bring the authored clip
    // back. Pointers to the removed state dangle afterwards.
    EnsureStates();
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name() == name; });
}

int Animation::GetClipCount() const {
    const_cast<Animation*>(this)->EnsureStates();
    return static_cast<int>(states_.size());
}

AnimationState* Animation::GetState(const std::string& name) {
    EnsureStates();
    return Find(name);
}

std::vector<AnimationState*> Animation::GetStates() {
    // The pointers stay owned by states_. Adding clips does not move the states themselves, but
    // RemoveClip destroys them.
    EnsureStates();
    std::vector<AnimationState*> out;
    for (auto& s : states_) out.push_back(s.get());
    return out;
}

bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s->name() == name) return s->enabled;
    return false;
}

bool Animation::Play() {
    AnimationClip* c = defaultClip();
    if (!c) return false;
    EnsureStates();
    // Goes by name, so this returns false when the default clip's state has been removed.
    return Play(c->name());
}

bool Animation::Play(const std::string& name) {
    EnsureStates();
    AnimationState* target = Find(name);
    if (!target) return false;
    for (auto& s : states_)
        if (s.get() != target) {
            // The others are cut at once, with no fade, and will start from 0 when played again.
            s->enabled = false;
            s->time = 0.0;
        }
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0.0;
        // The component's mode is copied into the state, where it outranks the clip's own. If it
        // is Default too, the clip decides. A mode copied once stays, so changing the component's
        // wrapMode later does not affect this state.
        if (target->wrapMode == WrapMode::Default) target->wrapMode = wrapMode;
    }
    return true;
}

// Only the states change: the transforms keep the pose they were last given. States not built yet
// cannot be playing, so there is nothing to build here.
void Animation::Stop() {
    for (auto& s : states_) {
        s->enabled = false;
        s->time = 0.0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = Find(name)) {
        s->enabled = false;
        s->time = 0.0;
    }
}

void Animation::Sample() {
    if (!gameObject()) return;
    AnimationPose pose;
    for (auto& s : states_) {
        if (!s->enabled || !s->clip()) continue;
        s->clip()->SampleInto(pose, WrapClipTime(s->time, s->length(), s->effectiveWrapMode()), s->weight);
    }
    pose.Apply(*transform());
}

void Animation::Tick(double deltaTime) {
    if (!isPlaying() || !gameObject()) return;
    AnimationPose pose;
    for (auto& s : states_) {
        if (!s->enabled || !s->clip()) continue;
        // Looping time keeps growing past length and is folded only for sampling, so
        // normalizedTime can exceed 1.
        s->time += deltaTime * s->speed;
        const WrapMode mode = s->effectiveWrapMode();
        const double length = s->length();
        s->clip()->SampleInto(pose, WrapClipTime(s->time, length, mode), s->weight);
        // A one-shot ends on its last pose.
        if ((mode == WrapMode::Once || mode == WrapMode::Default) && (s->time >= length || s->time < 0.0)) {
            // Sampling came first, so the end pose is still applied below. With length 1, time
            // 0.95 and a step of 0.1, time is 1.05, the clip is sampled at 1.0, and then the state
            // stops and rewinds. ClampForever skips this and holds the pose while enabled.
            s->enabled = false;
            s->time = 0.0;
        }
    }
    pose.Apply(*transform());
}

void Animation::Start() {
    if (playAutomatically) Play();
}

void Animation::OnEnable() { AnimationSystem::Get().Add(this); }

void Animation::OnDisable() {
    // Looked up and checked for null, so disabling also works when the world has no
    // AnimationSystem.
    if (auto* s = World::Current().Find<AnimationSystem>()) s->Remove(this);
}

} // namespace engine
