#pragma once
// Elements that act on the caster's unit: a move toward (or away from) the target, and a
// one-shot animation. Their components sit at the unit, not at the world origin.
#include <memory>

#include "skills/SkillElements.h"

class AnimController;
class BaseController;

class SEMove : public SEBase {
public:
    SEMove(Skill* owner, std::shared_ptr<EBaseDefine> define);
    bool Play(LocationPtr source, LocationPtr target) override;
    void FixedStep() override;

    bool moved = false;
    double time = 0;
    const MoveDefine& _define;
    std::shared_ptr<BaseController> roleController;
    engine::Vector3 targetPoint{};

private:
    void StartMove();
};

class SEAnimation : public SEBase {
public:
    SEAnimation(Skill* owner, std::shared_ptr<EBaseDefine> define);
    bool Play(LocationPtr source) override;
    void SetFinish(bool isFinish) override;

    const AnimationDefine& _define;
    std::shared_ptr<BaseController> roleController;
    engine::Ref<AnimController> _animController;
};
