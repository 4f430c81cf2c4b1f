/*
 * Draws straight from the particle data of the current world's ParticleWorld, without advancing
 * anything. Systems that are gone or not running are passed over, and one without a renderer
 * component still shows.
 */
#include "engine/render/ParticlePaint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

int PaintParticleDots(RenderImage& image, const std::function<Vector2(const Vector3&)>& above, float unitPixels) {
    const ParticleWorld* world = World::Current().Find<ParticleWorld>();
    if (!world || image.empty()) return 0;
    int painted = 0;
    for (const Ref<ParticleSystem>& ps : world->systems()) {
        if (!ps || !ps->isRunning()) continue;
        if (const auto* r = ps->GetComponent<ParticleSystemRenderer>(); r && !r->enabled()) continue;
        for (const Particle& p : ps->particles()) {
            const Vector2 s = above(ps->WorldPosition(p));
            if (!std::isfinite(s.x) || !std::isfinite(s.y)) continue;
            // Half the dot's width: size 0.2 at 20 pixels a unit is 4 pixels wide, so 2 to each
            // side. The absolute value lets negative sizes show too.
            const float half = std::clamp(std::abs(p.startSize) * unitPixels, 2.0f, 6.0f) * 0.5f;
            Color c = p.startColor;
            c.a = std::max(c.a, 0.6f);  // faint particles still show where they are
            image.FillRect(s.x - half, s.y - half, s.x + half, s.y + half, c);
            ++painted;
        }
    }
    return painted;
}

} // namespace engine
