#pragma once
// The legacy animation player: named states over clips, advanced once a frame in scaled time
// in the animators stage (after every animator), posing the transforms below its object.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

class Animation;

// One clip of an Animation under its name. Time runs from 0 while the state is enabled.
class AnimationState : public Object {
    ENGINE_OBJECT(AnimationState, Object)

    AnimationClip* clip() const { return clip_.get(); }
    double time = 0.0;
    float speed = 1.0f;
    float weight = 1.0f;
    // Default: the clip's own mode (Once when that is Default too).
    WrapMode wrapMode = WrapMode::Default;
    bool enabled = false;

    float length() const { return clip_ ? clip_->length : 0.0f; }
    double normalizedTime() const { return length() > 0.0f ? time / length() : 0.0; }
    void SetNormalizedTime(double t) { time = t * length(); }
    // The mode that applies: this state's, else the clip's, else Once.
    WrapMode effectiveWrapMode() const;

private:
    friend class Animation;
    Ref<AnimationClip> clip_;
};

class Animation : public Behaviour {
    ENGINE_OBJECT(Animation, Behaviour)

    ~Animation() override;

    // Authored: the default clip and every clip the component can play (by the clip's name).
    AssetRef clip;
    std::vector<AssetRef> animations;
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    AnimationClip* defaultClip() const;
    void SetDefaultClip(AnimationClip* c);
    // True while a state is enabled.
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // Plays the default clip; false without one.
    bool Play();
    // Plays the named state and stops the others; a state already playing goes on where it is.
    // False (nothing changes) for an unknown name.
    bool Play(const std::string& name);
    void Stop();
    void Stop(const std::string& name);
    // Poses the transforms with the enabled states at their current times.
    void Sample();
    // Adds (or replaces) a state.
    void AddClip(AnimationClip* c, const std::string& name);
    void RemoveClip(const std::string& name);
    int GetClipCount() const;
    AnimationState* GetState(const std::string& name);
    // In the order the clips were listed (the default clip first when it is not in the list).
    std::vector<AnimationState*> GetStates();

    // The animators stage: advances by the frame's scaled time and poses.
    void Tick(double deltaTime);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureStates();
    AnimationState* Find(const std::string& name);
    std::vector<std::unique_ptr<AnimationState>> states_;
    bool statesBuilt_ = false;
};

} // namespace engine
