/*
 * Paints canvas meshes into a RenderImage on the CPU, along two paths. Text never samples a glyph
 * texture: three corners of each quad set up a grid of cells, and the dots of the matching
 * PixelFont glyph are filled into it. Other graphics go triangle by triangle, with colour and uv
 * blended across each one and the texture read per pixel. Both paths send positions through the
 * caller's toScreen and multiply by the tint, and neither keeps anything between calls.
 */
#include "engine/render/MeshPaint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/render/PixelFont.h"
#include "engine/render/RenderImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {
// Reads four consecutive vertices, so `q` must start a whole quad. The comparison is exact: one
// nonzero component is enough to make the quad visible.
bool ZeroUv(const UIVertex* q) {
    for (int c = 0; c < 4; ++c)
        if (q[c].uv0.x != 0.0f || q[c].uv0.y != 0.0f) return false;
    return true;
}

Color Sample(const Texture2D* tex, Vector2 uv) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return Color::white();
    // Nearest texel, clamped at the borders instead of wrapping: with a width of 4, uv.x 0.6 gives
    // column 2, while 1.0 gives 4 and is pulled back to 3.
    const int x = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(tex->width()))), 0, tex->width() - 1);
    const int y = std::clamp(static_cast<int>(std::floor(uv.y * static_cast<float>(tex->height()))), 0, tex->height() - 1);
    return tex->GetPixel(x, y);
}
}  // namespace

void PaintTextMesh(RenderImage& image, const Text& text, const LocalToScreen& toScreen, Color tint) {
    const UIMesh& mesh = text.mesh();
    const TextGenerator& gen = text.cachedTextGenerator();
    // The generator's list ends with one quad that stands for no glyph, so 12 vertices mean 2
    // glyphs. The size test keeps the unsigned subtraction from wrapping on an empty list.
    const std::size_t quads = gen.verts().size() >= 4 ? gen.verts().size() / 4 - 1 : 0;
    if (quads == 0 || mesh.vertices.size() % 4 != 0) return;
    const std::u32string cps = DecodeUtf8(gen.text());
    for (std::size_t j = 0; j * 4 < mesh.vertices.size(); ++j) {
        const UIVertex* v = &mesh.vertices[4 * j];
        // With 2 glyph quads, mesh quad 5 belongs to the third copy and shows code point 1.
        const std::size_t k = j % quads;
        // uv1.y marks a quad placeholder: the picture over it is another graphic's.
        if (k >= cps.size() || ZeroUv(v) || v[0].uv1.y != 0.0f) continue;
        const char32_t cp = cps[k];
        // Three corners fix the cell, so a rotated or sheared label keeps its slant; v[1] is never
        // read.
        const Vector2 tl = toScreen(v[0].position), br = toScreen(v[2].position), bl = toScreen(v[3].position);
        const Vector2 du = (br - bl) / static_cast<float>(PixelFont::kColumns);
        const Vector2 dv = (tl - bl) / static_cast<float>(PixelFont::kRows);
        const Color color = Color(v[0].color) * tint;
        const bool bold = v[0].uv1.x != 0.0f;
        const PixelFont::Glyph& g = PixelFont::Get(cp);
        const int descent = PixelFont::Descent(cp);
        for (int gy = 0; gy < PixelFont::kRows; ++gy)
            for (int gx = 0; gx < PixelFont::kColumns; ++gx)
                if (PixelFont::Dot(g, gx, gy)) {
                    // Glyph rows count from the top but the grid grows upwards from `bl`, hence
                    // the flip. A descent moves the glyph down by whole rows, possibly below the
                    // quad.
                    const Vector2 at = bl + du * static_cast<float>(gx) +
                                       dv * static_cast<float>(PixelFont::kRows - 1 - gy - descent);
                    image.FillParallelogram(at, du, dv, color);
                    // The second dot lies half a column further along, making bold strokes one and
                    // a half columns wide.
                    if (bold) image.FillParallelogram(at + du * 0.5f, du, dv, color);
                }
    }
}

void PaintGraphicMesh(RenderImage& image, const Graphic& graphic, const LocalToScreen& toScreen, Color tint) {
    PaintMesh(image, graphic.mesh(), graphic.mainTexture(), toScreen, tint);
}

void PaintMesh(RenderImage& image, const UIMesh& mesh, const Object* mainTexture, const LocalToScreen& toScreen,
               Color tint) {
    const auto* tex = dynamic_cast<const Texture2D*>(mainTexture);
    const std::size_t n = mesh.vertices.size();
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const int ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        // Negatives are ruled out before the cast to size_t, where they would turn into huge
        // values. A bad triangle is skipped and the rest still paint.
        if (ia < 0 || ib < 0 || ic < 0 || static_cast<std::size_t>(std::max({ia, ib, ic})) >= n) continue;
        const UIVertex& a = mesh.vertices[static_cast<std::size_t>(ia)];
        const UIVertex& b = mesh.vertices[static_cast<std::size_t>(ib)];
        const UIVertex& c = mesh.vertices[static_cast<std::size_t>(ic)];
        const Vector2 pa = toScreen(a.position);
        // Of two triangles sharing their first-to-last edge (a quad's diagonal) only the first
        // owns it, so a pixel on it is not painted twice.
        const bool ownsFirstEdge = (t / 3) % 2 == 0;
        const Color ca = a.color, cb = b.color, cc = c.color;
        // The parallelogram spans the edges a-b and a-c, so u and v are the weights of b and c.
        // Points with u + v above 1 lie in the half beyond the triangle, and u = 0 is the edge
        // a-c.
        image.FillParallelogram(pa, toScreen(b.position) - pa, toScreen(c.position) - pa,
                                [&](float u, float v, Color& out) {
                                    if (u + v > 1.0f || (!ownsFirstEdge && u <= 0.0f)) return false;
                                    const float w = 1.0f - u - v;
                                    const Vector2 uv = a.uv0 * w + b.uv0 * u + c.uv0 * v;
                                    out = (ca * w + cb * u + cc * v) * Sample(tex, uv) * tint;
                                    return true;
                                });
    }
}

}  // namespace engine
