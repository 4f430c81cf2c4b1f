#pragma once
// GameHelper's particle operations. Scripts reach them on the one GameHelper table
// (GameHelper.SetPaticaleScale, the name scripts have always called). A null object does
// nothing.
#include "engine/math/Color.h"

struct lua_State;

namespace engine {
class GameObject;
}

class GameHelperParticles {
public:
    // Every particle system under `obj`, inactive ones included: startSizeMultiplier = scale.
    static void SetPaticaleScale(engine::GameObject* obj, int scale);
    // The object's own system gets `color` as its constant start colour; with containChildren,
    // so does every active system under it.
    static void SetParticleSystemColor(engine::GameObject* obj, const engine::Color& color, bool containChildren);
    // The same with each system's start colour kept and its alpha replaced (the start colour
    // becomes that constant colour).
    static void SetParticleSystemAlpha(engine::GameObject* obj, float alpha, bool containChildren);
};

// Adds the operations above to the GameHelper table.
void BindGameHelperParticles(lua_State* L);
