#pragma once
// The world services in the debug picture's top view (x to the right, z up the picture):
// the active nav mesh's polygons filled by area, the running colliders' footprints and the
// agents on the mesh as rings. Used by DebugRenderer::PaintObjects, under the markers.
#include <functional>

#include "engine/math/Vector2.h"
#include "engine/render/RenderImage.h"

namespace engine {

// Grows the box [min, max] (x, z) to take in what PaintWorld draws; false when there is nothing.
bool WorldPaintExtent(Vector2& min, Vector2& max);
// Draws it through `toScreen` (world x, z to picture pixels).
void PaintWorld(RenderImage& image, const std::function<Vector2(Vector2)>& toScreen);

}  // namespace engine
