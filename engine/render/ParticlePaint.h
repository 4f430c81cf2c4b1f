#pragma once
// The debug painter's particles: every live particle of the running systems as a small dot
// in its start colour, placed by the top view's mapping from world to picture.
#include <functional>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderImage.h"

namespace engine {

// `above` maps a world point to the picture; `unitPixels` is how many pixels a world unit
// covers there (dots follow the particles' start sizes, 2 to 6 pixels wide). Systems whose
// ParticleSystemRenderer is disabled are left out. Returns how many dots were painted.
int PaintParticleDots(RenderImage& image, const std::function<Vector2(const Vector3&)>& above, float unitPixels);

} // namespace engine
