#pragma once
// Which physics layers a skill hits, from the caster's layer and the side its definition names.
class ColliderHelper {
public:
    static constexpr int kPlayerLayer = 12;
    static constexpr int kPlayerMask = 1 << 12;
    static constexpr int kEnemyMask = 1 << 13;
    static constexpr int kWallLayer = 16;
    static constexpr int kWallMask = 1 << 16;

    // Friendly and Enemy are relative to the caster's side; None hits nothing. All (and any
    // value outside the enumeration) gives the Enemy layer alone, whatever the caster: data
    // files rely on that.
    static int GetColliderMask(int layer, int targetSelection);
};
