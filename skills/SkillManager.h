#pragma once
// Steps every playing skill and every flying bullet once per fixed step. One per world.
#include <map>
#include <memory>
#include <string>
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
    // Every playing skill's gizmos, and the flying bullets' boxes, into the frame's debug lines.
    void DrawSkillGizmos();
    void FixedStep();
    // Draws the gizmos once a frame, just before the frame's picture is taken. Idempotent.
    static void AddGizmoStage();

    // Elements started and hits reported in this world, by kind ("Bullet", "LineRenderer",
    // ...; hit shapes by shape: "Collide/Circle"), for reports.
    static std::string TallyKey(const EBaseDefine& define);
    void CountPlayed(const EBaseDefine& define) { ++played_[TallySlot(define)]; }
    void CountHit(const EBaseDefine& define) { ++hits_[TallySlot(define)]; }
    int PlayedCount(const std::string& key) const;
    int HitCount(const std::string& key) const;

    std::vector<std::shared_ptr<Skill>> skillList;
    std::vector<std::shared_ptr<SEBase>> bulletList;

private:
    unsigned epoch_ = 0;
    // Counted by a number per kind (and shape), named only when asked: hits are counted often.
    static int TallySlot(const EBaseDefine& define);
    std::map<int, int> played_, hits_;
};
