#pragma once
// The hit-shape element: at its location it tests a rectangle, a circle, a sector or a capsule
// swept along the location's movement against the side its definition targets, at once or
// after an interval and then at that interval for a number of ticks. Every collider found goes
// to the hit callback and starts the definition's OnHit children at the object hit.
#include <memory>
#include <unordered_set>
#include <vector>

#include "skills/SkillElements.h"

namespace engine {
class Collider;
}

class SECollider : public SEBase {
public:
    SECollider(Skill* owner, std::shared_ptr<EBaseDefine> define);

    bool Play(LocationPtr source) override;
    void FixedStep() override;
    void DrawGizmos() override;

    void UpdateWithTime(double deltaTime);
    bool IsNewHit(engine::Transform* t);

    const ColliderDefine& _define;
    double currentTime = 0;
    double currentCount = 0;
    engine::Vector3 position{};
    engine::Quaternion rotation = engine::Quaternion::identity();
    engine::Vector3 lastPoint{};
    std::unique_ptr<std::unordered_set<int>> hitList;

private:
    std::vector<engine::Collider*> Query(const engine::Vector3& centre, int mask);
    engine::Vector3 Centre() const;
};
