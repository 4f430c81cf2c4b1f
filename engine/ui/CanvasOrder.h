#pragma once
// The order the screen-space canvases are drawn in, shared by drawing and pointer hits so
// what is seen on top is what a pointer reaches first.
#include <vector>

#include "engine/math/Vector2.h"

namespace engine {

class GameObject;
class Graphic;
class RectTransform;
struct Vector3;

// Roots of every loaded scene, scene by scene, then those kept across scene loads.
std::vector<GameObject*> LoadedSceneRoots();

// Enabled graphics on active objects of every loaded scene (then those kept across scene
// loads), first drawn first. Batches are the enabled root canvases that cover the screen and
// the nested canvases that override sorting; batches go by renderOrder (equal orders keep scene
// order), and inside a batch objects go depth first, parents before children and later siblings
// after earlier ones. A disabled canvas hides its part of the tree.
std::vector<Graphic*> GraphicsInDrawOrder();

// The corners of a RectTransform in screen pixels (bottom-left, top-left, top-right,
// bottom-right; z is depth in front of the camera, 0 on an overlay): its world corners, or,
// on a ScreenSpaceCamera canvas with a camera, where that camera shows them
// (Canvas::ViewScreenPoint).
void ScreenCorners(const RectTransform& rt, Vector3 corners[4]);

// Whether a screen point (pixels, origin bottom-left) lies in the graphic's rectangle.
// False for a graphic without a RectTransform.
bool GraphicContainsScreenPoint(const Graphic& graphic, Vector2 screenPoint);
bool RectContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);

}  // namespace engine
