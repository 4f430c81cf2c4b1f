/*
 * Maps a caster's layer and a target side to a physics layer mask; any caster layer other than 12
 * counts as the enemy side.
 */
#include "skills/ColliderHelper.h"

#include "skills/SkillEnums.h"

int ColliderHelper::GetColliderMask(int layer, int targetSelection) {
    const bool player = layer == kPlayerLayer;
    switch (targetSelection) {
    case static_cast<int>(TargetSelectoin::None): return 0;
    case static_cast<int>(TargetSelectoin::Friendly): return player ? kPlayerMask : kEnemyMask;
    case static_cast<int>(TargetSelectoin::Enemy): return player ? kEnemyMask : kPlayerMask;
    default: return kEnemyMask;
    }
}
