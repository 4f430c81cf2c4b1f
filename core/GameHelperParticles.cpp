/*
 * Sets the start size multiplier and start colour of the particle systems on an object and below
 * it. The colour and alpha operations share one walk that takes the object's own system first and
 * active descendants on request, while the size operation walks inactive ones as well.
 */
#include "core/GameHelperParticles.h"

#include "core/GameHelper.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "script/Binding.h"

using engine::GameObject;
using engine::ParticleSystem;

namespace {

// The object's own system, then (with children) the active ones below it, each once.
template <class F>
void EachColoured(GameObject* obj, bool containChildren, F&& f) {
    if (!obj) return;
    ParticleSystem* own = obj->GetComponent<ParticleSystem>();
    if (own) f(*own);
    if (!containChildren) return;
    for (ParticleSystem* ps : obj->GetComponentsInChildren<ParticleSystem>(false))
        if (ps != own) f(*ps);
}

} // namespace

void GameHelperParticles::SetPaticaleScale(GameObject* obj, int scale) {
    // The multiplier is set, not accumulated, so calling twice with 2 leaves it at 2.
    if (!obj) return;
    for (ParticleSystem* ps : obj->GetComponentsInChildren<ParticleSystem>(true))
        ps->main.startSize.SetMultiplier(static_cast<float>(scale));
}

void GameHelperParticles::SetParticleSystemColor(GameObject* obj, const engine::Color& color, bool containChildren) {
    EachColoured(obj, containChildren, [&](ParticleSystem& ps) { ps.main.startColor = engine::MinMaxGradient(color); });
}

void GameHelperParticles::SetParticleSystemAlpha(GameObject* obj, float alpha, bool containChildren) {
    EachColoured(obj, containChildren, [&](ParticleSystem& ps) {
        // The colour is read at time 0, so a gradient is reduced to its first colour: (1, 0.5, 0,
        // 1) with alpha 0.25 becomes the constant (1, 0.5, 0, 0.25).
        engine::Color c = ps.main.startColor.Evaluate(0.0f);
        c.a = alpha;
        ps.main.startColor = engine::MinMaxGradient(c);
    });
}

void BindGameHelperParticles(lua_State* L) {
    using G = GameHelperParticles;
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("SetPaticaleScale", &G::SetPaticaleScale)
        .StaticMethod("SetParticleSystemColor", &G::SetParticleSystemColor)
        .StaticMethod("SetParticleSystemAlpha", &G::SetParticleSystemAlpha);
}
