/*
 * Tallies one hit, runs the element's hit callback, then starts the definition's OnHit children at
 * the transform that was hit.
 */
#include "skills/SkillHits.h"

#include "engine/core/Ref.h"
#include "skills/Skill.h"
#include "skills/SkillManager.h"

namespace skillhits {

void Report(SEBase& element, const EBaseDefine& define, engine::Transform* t) {
    if (!t) return;
    SkillManager::GetInstance()->CountHit(*element._baseDefine);
    // Taken before the callback runs: if that destroys t, keep.get() gives null below and no child
    // starts there.
    const engine::Ref<engine::Transform> keep(t);
    if (element.onHitCall) {
        const engine::Vector3 p = t->position();
        SkillSafeCall([&] { element.onHitCall.Invoke(t, p); });
    }
    // Most hit shapes have no OnHit children: no location is made for them.
    bool children = false;
    for (const auto& child : define.subDefine) children = children || child->bornType == BornType::OnHit;
    if (!children) return;
    if (engine::Transform* alive = keep.get()) element.OnHit(define, std::make_shared<TransformLocation>(alive), nullptr);
}

}  // namespace skillhits
