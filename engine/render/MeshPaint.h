#pragma once
// Painting canvas graphics from their own meshes: a text's quads as block glyphs, any other
// graphic's triangles in vertex colour times its main texture.
#include <functional>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Graphic;
class Object;
struct UIMesh;
class RenderImage;
class Text;

// Screen pixel of a point in the graphic's local space.
using LocalToScreen = std::function<Vector2(Vector3)>;

// Quad k of the mesh shows the glyph of code point k of the text the label laid out (mesh effect
// copies repeat the text); quads with all-zero uv and quad placeholders show nothing.
// `tint` (the canvas renderer's colour) multiplies every colour painted.
void PaintTextMesh(RenderImage& image, const Text& text, const LocalToScreen& toScreen, Color tint = Color::white());
void PaintGraphicMesh(RenderImage& image, const Graphic& graphic, const LocalToScreen& toScreen,
                      Color tint = Color::white());
// Triangles in vertex colour times the texture at uv0 (null: white).
void PaintMesh(RenderImage& image, const UIMesh& mesh, const Object* mainTexture, const LocalToScreen& toScreen,
               Color tint = Color::white());

}  // namespace engine
