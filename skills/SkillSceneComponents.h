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

void RegisterSkillTypes();
