#pragma once
// Steps every playing skill and every flying bullet once per fixed step. One per world.
#include <memory>
#include <vector>

#include "skills/Skill.h"

class SkillManager {
public:
    static SkillManager* GetInstance();

    // Joins the main loop's fixed step; a second call adds no second subscription.
    void Init();
    // Appends, unless the skill is listed already.
    void AddSkill(const std::shared_ptr<Skill>& instance);
    void AddBullet(const std::shared_ptr<SEBase>& bullet);
    // Stops every skill at once and empties the list; bullets fly on.
    void Clear();
    int RunningCount() const { return static_cast<int>(skillList.size()); }
    int FlyingBulletCount() const { return static_cast<int>(bulletList.size()); }
    void DrawSkillGizmos();
    void FixedStep();

    std::vector<std::shared_ptr<Skill>> skillList;
    std::vector<std::shared_ptr<SEBase>> bulletList;

private:
    unsigned epoch_ = 0;
};
