#pragma once
// Scene components of the skills folder: the bone names of actor models and a curve holder
// for scripts.
#include <vector>

#include "core/LocaltionType.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

// Placed on actor models: their named bones and the transform that turns when they aim.
class RoleSkeleton : public engine::Component {
    ENGINE_OBJECT(RoleSkeleton, engine::Component)
public:
    engine::Ref<engine::Transform> rootBone, leftHand, rightHand, hurt, back, head, weapon1, wepaon2;
    std::vector<engine::Ref<engine::RuntimeAnimatorController>> controllers;
    engine::Ref<engine::Transform> aimRoot;

    // rootBone for Original, the component's own transform otherwise.
    engine::Transform* GetBone(LocaltionType localtoinType) const;
    // Null for a negative or out-of-range index.
    engine::RuntimeAnimatorController* GetController(int index) const;
};

class CustomCurveCfg : public engine::Component {
    ENGINE_OBJECT(CustomCurveCfg, engine::Component)
public:
    std::vector<engine::AnimationCurve> curves;
    // Null for an index outside the array.
    const engine::AnimationCurve* GetCurve(int index) const;
};


#include "core/Callback.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

// Previews one effect object: its particles start after a delay, its legacy animations and
// child animators restart on Play, and with `loop` it restarts when its root animation ends.
class EffectPreview : public engine::Behaviour {
    ENGINE_OBJECT(EffectPreview, engine::Behaviour)
public:
    float effectDelay = 0;
    std::vector<engine::Ref<engine::Animation>> _animations;
    std::vector<engine::Ref<engine::Animator>> _animators;
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    engine::Ref<engine::Animator> rootAnimator;
    float currentTime = 0;
    bool played = false;
    bool loop = false;
    bool pause = false;
    std::string rootAnimationName;

    void Awake() override { Collect(); }
    void FixedUpdate() override;
    void Play(bool loop);
    void Pause();
    void Resume();
    void SetRootAnimationName(const std::string& newName);
    // The root animator's state (the next one during a transition) is the named one, does not
    // loop and has not reached its end.
    bool IsRootAnimationPlaying() const;

private:
    void Collect();
};

// Drives the skill authoring scene in place of the main loop: keys and clicks for its
// scripts, the skill, audio and unit steps each fixed step, the camera put back on demand.
class SkillEditorHelper : public engine::Behaviour {
    ENGINE_OBJECT(SkillEditorHelper, engine::Behaviour)
public:
    engine::Ref<engine::Camera> _camera;
    Callback<engine::RaycastHit> hitDelegate;
    Callback<engine::KeyCode> keyDownDegate;
    engine::Vector3 oriPoint{};
    engine::Quaternion oriRotation = engine::Quaternion::identity();
    engine::Ref<engine::Transform> _camTrans;
    int numOfRunningSkill = 0;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void ResetToOriginal();
};

void RegisterSkillTypes();
