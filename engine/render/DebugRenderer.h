#pragma once
// A debug picture of what is on the screen, for headless runs: no GPU, no meshes, just enough
// to see where things are.
//
// Layers, bottom to top:
//  1. the background colour;
//  2. the scene seen from above: every active GameObject that is not part of a Canvas is a
//     small square marker at its world x/z (x to the right, z up the picture), coloured by
//     its layer, with a faint line to its parent. The view is fitted to the markers: their
//     bounds (at least one unit each way) centred, scaled uniformly to fill 80% of the picture
//     (of its upper viewBand part); while there are few markers (maxLabels), each is labelled
//     with the object's name. Under the markers: the active nav mesh filled by area, the
//     colliders' footprints and the agents on the mesh (engine/render/WorldPaint.h), and the
//     edges of every shown mesh (MeshFilter with an enabled MeshRenderer; a
//     SkinnedMeshRenderer's current pose) seen from above; over them, line renderers' lines
//     and this frame's DebugDraw shapes (all of which the view also fits), the live particles
//     as dots (engine/render/ParticlePaint.h), then the main camera's footprint on the ground (y = 0) with lines to the camera;
//  3. the screen canvases (root canvases not in world space, plus nested canvases that
//     override sorting), in order of renderOrder (ties keep hierarchy order), each drawn
//     parents before children in sibling order, from the RectTransforms' world corners, which
//     are screen pixels for a screen canvas (its scaleFactor is already in its scale):
//     - Image with a sprite: the sprite's texture pixels stretched over the rectangle
//       (nearest texel), tinted by the colour; Filled images with horizontal or vertical fill
//       show only their filled part (radial fills draw whole);
//     - Text: the string in a built-in 5x7 block font, a line being fontSize tall, aligned,
//       word-wrapped and truncated as the Text says (rich-text tags are left out);
//     - any other Graphic (and an Image without a sprite): the rectangle filled with its colour.
//     Colours with alpha below 1 are blended over what is beneath.
// World-space canvases are not drawn, and disabled Canvas components hide their part.
#include <string>

#include "engine/math/Color.h"
#include "engine/render/RenderImage.h"

namespace engine {

class Graphic;

struct DebugRenderSettings {
    Color background{0.11f, 0.12f, 0.15f, 1.0f};
    bool drawObjects = true;
    bool drawHierarchyLines = true;
    bool drawCanvases = true;
    bool drawCameraFootprint = true;
    // Side of an object's marker in pixels; 0 picks one from the picture size.
    int markerSize = 0;
    // Markers carry their object's name while there are at most this many (0: never).
    int maxLabels = 48;
    // The top view is fitted into this upper fraction of the picture's height (1: all of it).
    float viewBand = 1.0f;
};

class DebugRenderer {
public:
    // Paints the loaded scenes at the Screen's size (canvases are fitted to it first).
    static RenderImage Paint(const DebugRenderSettings& settings = {});
    // Paint and write a PNG file; false with *error set when the file cannot be written.
    static bool PaintToPng(const std::string& path, const DebugRenderSettings& settings = {},
                           std::string* error = nullptr);

    // The parts, for tools that compose their own pictures.
    static void PaintObjects(RenderImage& image, const DebugRenderSettings& settings);
    static void PaintCanvases(RenderImage& image);
    // One graphic by its RectTransform's world corners (nothing for a plain Transform).
    static void PaintGraphic(RenderImage& image, const Graphic& graphic);
};

}  // namespace engine
