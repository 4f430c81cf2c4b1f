/*
 * Paints the loaded scenes in software, without a GPU. Paint brings the canvases up to date, then
 * lays down the top view of the objects and finally the canvases over it. PaintObjects gathers
 * markers and strokes first, because one centre and one scale are fitted to all their bounds, and
 * everything in that view is then drawn through the same mapping. PaintCanvases hands each graphic
 * to PaintGraphic, which limits drawing to the masks' box and picks the painter that suits the
 * graphic. The two parts share only the image, so their order decides what covers what.
 */
#include "engine/render/DebugRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <string_view>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/MeshPaint.h"
#include "engine/render/ParticlePaint.h"
#include "engine/render/Renderer.h"
#include "engine/render/PixelFont.h"
#include "engine/render/WorldPaint.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/Raycasting.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

struct Marker {
    Vector2 world;  // x, z
    int parent;     // index of the parent's marker, or -1
    int layer;
    // Borrowed from the GameObject, so a marker must not outlive it; the lists are rebuilt for
    // each PaintObjects call.
    const std::string* name;
};

// Markers for the objects outside canvases, parents before children.
void Collect(GameObject* go, bool underCanvas, int parentMarker, std::vector<Marker>& markers) {
    // Stopping here leaves out the whole subtree, not just this object.
    if (!go || !go->activeInHierarchy()) return;
    // The flag is passed down the recursion, so nothing below a canvas gets a marker at any depth.
    // The component's enabled state plays no part.
    if (go->GetComponent<Canvas>()) underCanvas = true;
    int self = -1;
    if (!underCanvas) {
        Vector3 p = go->transform()->position();
        // The size before push_back is the index the new marker will get. Children receive it as
        // their parent index, which is why it stays valid while the vector grows, unlike a
        // pointer.
        self = static_cast<int>(markers.size());
        markers.push_back({{p.x, p.z}, parentMarker, go->layer(), &go->name()});
    }
    Transform* t = go->transform();
    for (int i = 0, n = t->childCount(); i < n; ++i) Collect(t->GetChild(i)->gameObject(), underCanvas, self, markers);
}

std::vector<Marker> CollectMarkers() {
    std::vector<Marker> markers;
    for (GameObject* go : LoadedSceneRoots()) Collect(go, false, -1, markers);
    return markers;
}

Color LayerColor(int layer) {
    // Steps of the golden ratio's fraction keep the hues of neighbouring layers far apart. Layer 0
    // gives 0.13, layer 1 gives 0.748, and layer 2 gives 1.366, which the floor below wraps to
    // 0.366.
    float h = 0.13f + 0.618034f * static_cast<float>(layer);
    h -= std::floor(h);
    return Color::HSVToRGB(h, 0.6f, 0.95f);
}

// ----- the top view's strokes -----

// A world-space segment of the top view: mesh edges, line renderers, debug shapes.
struct Stroke {
    // The kind settles the painting order: Mesh strokes go under the markers, Line and Debug
    // strokes over them.
    enum Kind { Mesh, Line, Debug } kind;
    Vector3 from, to;
    Color color;
};

void MeshStrokes(const engine::Mesh& mesh, const Matrix4x4& m, std::vector<Stroke>& out, Color color) {
    const std::vector<Vector3>& v = mesh.vertices();
    const std::vector<int>& tri = mesh.triangles();
    const std::vector<engine::Color>& colors = mesh.colors();
    // A triangle whose three corners are fully transparent draws nothing (a grid's hidden cell).
    auto clear = [&](std::size_t i) {
        // A mesh without vertex colours hides no triangle.
        if (colors.empty()) return false;
        for (std::size_t e = 0; e < 3; ++e) {
            const auto k = static_cast<std::size_t>(tri[i + e]);
            // One corner with some alpha, or one without a colour entry, is enough to keep the
            // triangle.
            if (k >= colors.size() || colors[k].a > 0.0f) return false;
        }
        return true;
    };
    // The bound i + 2 leaves out an incomplete triangle at the end of the list.
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (clear(i)) continue;
        for (std::size_t e = 0; e < 3; ++e) {
            // A negative index turns into a huge unsigned value here, so the single size check
            // below drops it as well.
            const auto a = static_cast<std::size_t>(tri[i + e]);
            // The modulo closes the triangle: the edges run 0-1, 1-2 and 2-0. An edge shared by
            // two triangles is stored twice.
            const auto b = static_cast<std::size_t>(tri[i + (e + 1) % 3]);
            if (a < v.size() && b < v.size()) out.push_back({Stroke::Mesh, m.MultiplyPoint3x4(v[a]), m.MultiplyPoint3x4(v[b]), color});
        }
    }
}

void CollectStrokes(GameObject* go, std::vector<Stroke>& out) {
    // A canvas ends the walk for its whole subtree, so strokes come from the same part of the
    // hierarchy as markers do.
    if (!go || !go->activeInHierarchy() || go->GetComponent<Canvas>()) return;
    const Color meshColor{0.55f, 0.65f, 0.8f, 0.6f};
    if (const auto* r = go->GetComponent<MeshRenderer>(); r && r->enabled())
        if (const auto* f = go->GetComponent<MeshFilter>(); f && f->sharedMesh())
            MeshStrokes(*f->sharedMesh(), go->transform()->localToWorldMatrix(), out, meshColor);
    if (const auto* r = go->GetComponent<SkinnedMeshRenderer>(); r && r->enabled()) {
        // The current pose, as BakeMesh gives it in the renderer's unscaled space.
        engine::Mesh baked;
        if (r->BakeMesh(&baked)) {
            const Transform* t = go->transform();
            MeshStrokes(baked, Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()), out, meshColor);
        }
    }
    if (const auto* l = go->GetComponent<LineRenderer>(); l && l->enabled()) {
        const std::vector<Vector3> p = l->WorldPositions();
        const std::size_t n = p.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Each piece gets one flat colour, taken at its starting point. With 3 points the
            // pieces use f = 0 and f = 0.5, so the full endColor appears only on the closing piece
            // of a loop.
            const float f = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            out.push_back({Stroke::Line, p[i], p[i + 1], Color::Lerp(l->startColor, l->endColor, f)});
        }
        // With two points the closing piece would only retrace the single line.
        if (l->loop && n > 2) out.push_back({Stroke::Line, p[n - 1], p[0], l->endColor});
    }
    Transform* t = go->transform();
    for (int i = 0, n = t->childCount(); i < n; ++i) CollectStrokes(t->GetChild(i)->gameObject(), out);
}

std::vector<Stroke> CollectStrokes() {
    std::vector<Stroke> out;
    for (GameObject* go : LoadedSceneRoots()) CollectStrokes(go, out);
    // Appended after the scene's own strokes, so debug shapes are drawn over line renderers.
    for (const DebugSegment& d : DebugDraw::Segments()) out.push_back({Stroke::Debug, d.from, d.to, d.color});
    return out;
}

// ----- canvases -----

// The rectangle of a RectTransform in screen pixels: corner, and the two edges.
struct Quad {
    Vector2 origin, u, v;
    // Fractions 0..1 span the rectangle: At(0, 0) is the bottom-left corner, At(1, 1) the
    // top-right one.
    Vector2 At(float fu, float fv) const { return origin + u * fu + v * fv; }
};

bool QuadOf(const RectTransform& rt, Quad& q) {
    Vector3 c[4];
    ScreenCorners(rt, c);  // bottom-left, top-left, top-right, bottom-right
    q.origin = {c[0].x, c[0].y};
    // Two edge vectors instead of a width and a height keep a rotated rectangle correct. The
    // top-right corner is not read, as it follows from the other three.
    q.u = {c[3].x - c[0].x, c[3].y - c[0].y};
    q.v = {c[1].x - c[0].x, c[1].y - c[0].y};
    return true;
}

// The part of a filled image that shows, by its place (u, v) in the rectangle.
bool InFill(const Image& image, float u, float v) {
    if (image.type() != Image::Type::Filled) return true;
    const float amount = image.fillAmount();
    switch (image.fillMethod()) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the right edge, other values from the left. An amount of 0.25
            // shows u >= 0.75 in the first case and u < 0.25 in the second.
            return image.fillOrigin() == 1 ? u >= 1.0f - amount : u < amount;
        case Image::FillMethod::Vertical:
            return image.fillOrigin() == 1 ? v >= 1.0f - amount : v < amount;
        default:
            return true;
    }
}

void PaintImage(RenderImage& image, const Image& img, const Quad& q, Color rendererTint) {
    const Color tint = img.color() * rendererTint;
    const Sprite* sprite = img.sprite().As<Sprite>();
    const Texture2D* tex = sprite ? sprite->texture() : nullptr;
    const bool filled = img.type() == Image::Type::Filled;
    // Without a texture that has pixels, the rectangle is filled with the plain tint, cut to the
    // filled part where needed.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) {
        if (!filled) {
            image.FillParallelogram(q.origin, q.u, q.v, tint);
            return;
        }
        // The callback gets the pixel's place in the rectangle and returns false for pixels that
        // must stay as they are.
        image.FillParallelogram(q.origin, q.u, q.v, [&](float u, float v, Color& out) {
            out = tint;
            return InFill(img, u, v);
        });
        return;
    }
    const Rect r = sprite->rect();
    const int tw = tex->width(), th = tex->height();
    const std::vector<std::uint8_t>& px = tex->rawData();  // bottom row first
    const bool bytes = tex->format() == TextureFormat::RGBA32;
    image.FillParallelogram(q.origin, q.u, q.v, [&](float u, float v, Color& out) {
        if (filled && !InFill(img, u, v)) return false;
        // The fraction is spread over the sprite's own part of the texture: with r.x = 32 and
        // r.width = 16, u = 0.5 reads column 40.
        int x = static_cast<int>(std::floor(r.x + u * r.width));
        int y = static_cast<int>(std::floor(r.y + v * r.height));
        // At u = 1 a sprite that touches the texture's right edge lands one column past the end;
        // in a texture 64 wide, 64 becomes 63. The clamp is to the texture, not to the sprite's
        // rectangle.
        x = std::clamp(x, 0, tw - 1);
        y = std::clamp(y, 0, th - 1);
        // Half-float textures are read through GetPixel (8 bytes a texel).
        const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * tw + x) * 4;
        // p is read only for RGBA32, where a texel takes 4 bytes; its offset does not fit other
        // formats.
        const Color texel = bytes ? Color(Color32{p[0], p[1], p[2], p[3]}) : tex->GetPixel(x, y);
        out = texel * tint;
        return true;
    });
}

// A line of text in screen pixels, `dot` pixels a font dot, from its upper-left corner.
void DrawLabel(RenderImage& image, Vector2 topLeft, float dot, const std::string& text, Color color) {
    float x = topLeft.x;
    for (char32_t cp : DecodeUtf8(text)) {
        // Text runs on one line, so nothing after the right edge can show and the loop may end.
        if (x >= static_cast<float>(image.width())) break;
        const PixelFont::Glyph& g = PixelFont::Get(cp);
        const int descent = PixelFont::Descent(cp);
        for (int gy = 0; gy < PixelFont::kRows; ++gy)
            for (int gx = 0; gx < PixelFont::kColumns; ++gx)
                if (PixelFont::Dot(g, gx, gy)) {
                    const float px = x + static_cast<float>(gx) * dot;
                    // Screen y grows upwards while glyph rows count downwards. With topLeft.y =
                    // 100, dot = 2 and no descent, row 0 covers y 98 to 100 and row 1 covers 96 to
                    // 98.
                    const float py = topLeft.y - static_cast<float>(gy + descent + 1) * dot;
                    image.FillRect(px, py, px + dot, py + dot, color);
                }
        x += dot * PixelFont::kAdvance;
    }
}

}  // namespace

namespace {
// The screen box every mask above the graphic leaves to it (RectMask2D and enabled Masks of its
// parents; a RectMask2D also clips the graphic on its own object). False when nothing clips.
bool MaskClip(const Graphic& graphic, float& x0, float& y0, float& x1, float& y1) {
    bool any = false;
    // Walks from the graphic up to the root and intersects the boxes of all clipping ancestors.
    for (const Transform* t = graphic.transform(); t; t = t->parent()) {
        const GameObject* go = t->gameObject();
        const bool own = t == graphic.transform();
        const auto* rect = go->GetComponent<RectMask2D>();
        const auto* mask = own ? nullptr : go->GetComponent<Mask>();
        const bool clips = (rect && rect->isActiveAndEnabled()) || (mask && mask->MaskEnabled());
        const auto* box = dynamic_cast<const RectTransform*>(t);
        if (!clips || !box) continue;
        Quad q;
        if (!QuadOf(*box, q)) continue;
        const Vector2 a = q.origin, b = q.At(1, 1), c = q.At(1, 0), d = q.At(0, 1);
        // The box is the axis-aligned bounds of the four corners, so a rotated mask clips to a box
        // larger than its own shape.
        const float lx = std::min({a.x, b.x, c.x, d.x}), hx = std::max({a.x, b.x, c.x, d.x});
        const float ly = std::min({a.y, b.y, c.y, d.y}), hy = std::max({a.y, b.y, c.y, d.y});
        // The first box is taken whole because the outputs hold nothing usable yet. Later ones
        // narrow it: 0..100 met by 50..200 leaves 50..100.
        if (!any) {
            x0 = lx, y0 = ly, x1 = hx, y1 = hy;
            any = true;
        } else {
            x0 = std::max(x0, lx), y0 = std::max(y0, ly), x1 = std::min(x1, hx), y1 = std::min(y1, hy);
        }
    }
    // Masks that don't overlap give an inverted box: 0..100 and 150..200 end as x0 = 150, x1 =
    // 100. It is collapsed to zero size, and the result stays true so that the graphic is clipped
    // away instead of drawn unclipped.
    if (any && (x1 < x0 || y1 < y0)) x1 = x0, y1 = y0;  // nothing left to show
    return any;
}
}  // namespace

void DebugRenderer::PaintGraphic(RenderImage& image, const Graphic& graphic) {
    const RectTransform* rt = graphic.rectTransform();
    if (!rt) return;
    Quad q;
    if (!QuadOf(*rt, q)) return;
    // A mask's own graphic shows only when it is asked to.
    if (const auto* mask = graphic.GetComponent<Mask>(); mask && mask->MaskEnabled() && !mask->showMaskGraphic()) return;
    const CanvasRenderer* renderer = graphic.GetComponent<CanvasRenderer>();
    if (renderer && renderer->cull()) return;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // When either test fails, the box values are not used.
    const bool clipped = ClippedByMasks(graphic) && MaskClip(graphic, x0, y0, x1, y1);
    if (clipped) image.SetClip(x0, y0, x1, y1);
    // The destructor removes the clip on each way out, including the early return for an empty
    // rectangle. Without it the clip would carry over to the next graphic painted on this image.
    struct Unclip {
        RenderImage& image;
        bool on;
        ~Unclip() {
            if (on) image.ClearClip();
        }
    } unclip{image, clipped};
    const Rect r = rt->rect();
    // Written as negated comparisons so that NaN sizes are refused too; toScreen below divides by
    // both.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) return;
    // Turns a point in the graphic's local space into a fraction of its rectangle, then into
    // pixels. With r.x = -50 and r.width = 100, a local x of 0 gives 0.5, the middle. It captures
    // q and r by reference, so it must not be kept after this call.
    const LocalToScreen toScreen = [&](Vector3 p) { return q.At((p.x - r.x) / r.width, (p.y - r.y) / r.height); };
    const Color tint = renderer ? renderer->GetColor() : Color::white();
    // The order of these cases matters: a mesh shown by the renderer wins over the graphic's type,
    // and an Image reaches PaintImage only when it does not fill its own mesh. What remains goes
    // to PaintGraphicMesh.
    if (const UIMesh* set = renderer ? renderer->ShownMesh(graphic) : nullptr)
        PaintMesh(image, *set, graphic.mainTexture(), toScreen, tint);
    else if (const auto* text = dynamic_cast<const Text*>(&graphic))
        PaintTextMesh(image, *text, toScreen, tint);
    else if (const auto* img = dynamic_cast<const Image*>(&graphic); img && !img->FillsOwnMesh())
        PaintImage(image, *img, q, tint);
    else
        PaintGraphicMesh(image, graphic, toScreen, tint);
}

void DebugRenderer::PaintCanvases(RenderImage& image) {
    // The same order pointer hits use, so what is drawn on top is what a click reaches first.
    for (Graphic* g : GraphicsInDrawOrder()) PaintGraphic(image, *g);
}

void DebugRenderer::PaintObjects(RenderImage& image, const DebugRenderSettings& settings) {
    const std::vector<Marker> markers = CollectMarkers();
    const std::vector<Stroke> strokes = CollectStrokes();
    // With no marker and no stroke the whole top view is skipped, including the nav mesh, the
    // particles and the camera footprint.
    if ((markers.empty() && strokes.empty()) || image.empty()) return;
    // The view holds every marker and stroke; the camera's footprint may reach past it.
    float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    // The running bound is the first argument of min and max on purpose: a NaN coordinate compares
    // false and leaves the bound unchanged. An infinite coordinate does widen it.
    auto grow = [&](Vector2 p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    };
    for (const Marker& m : markers) grow(m.world);
    for (const Stroke& st : strokes) {
        // Height is dropped for the view from above, and from here on the y of a Vector2 holds
        // world z.
        grow({st.from.x, st.from.z});
        grow({st.to.x, st.to.z});
    }
    // The nav mesh and the colliders are part of the view.
    Vector2 worldMin, worldMax;
    if (WorldPaintExtent(worldMin, worldMax)) {
        minX = std::min(minX, worldMin.x);
        maxX = std::max(maxX, worldMax.x);
        minZ = std::min(minZ, worldMin.y);
        maxZ = std::max(maxZ, worldMax.y);
    }
    // The minimum of one unit avoids a division by zero when everything sits on one spot.
    const float spanX = std::max(maxX - minX, 1.0f), spanZ = std::max(maxZ - minZ, 1.0f);
    const float w = static_cast<float>(image.width());
    const float band = std::clamp(settings.viewBand, 0.05f, 1.0f);
    const float h = static_cast<float>(image.height()) * band;
    // Screen y grows upwards, so the upper band hangs from the image's height: 1000 pixels with a
    // band of 0.5 give h = 500 and a centre at 750.
    const float bandCentreY = static_cast<float>(image.height()) - h * 0.5f;
    // The smaller ratio makes both directions fit without distortion. For w = 1000, h = 500 and
    // spans of 10 by 10 it is min(80, 40) = 40 pixels a unit.
    const float scale = std::min(w * 0.8f / spanX, h * 0.8f / spanZ);
    const Vector2 centre{(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f};
    auto toScreen = [&](Vector2 p) { return Vector2{w * 0.5f + (p.x - centre.x) * scale, bandCentreY + (p.y - centre.y) * scale}; };
    auto above = [&](const Vector3& p) { return toScreen({p.x, p.z}); };

    // Comes before all strokes and markers, so the filled areas don't cover them.
    PaintWorld(image, toScreen);

    // Meshes first, under everything that moves.
    for (const Stroke& st : strokes)
        if (st.kind == Stroke::Mesh) image.DrawLine(above(st.from), above(st.to), st.color);
    if (settings.drawHierarchyLines) {
        const Color line{1.0f, 1.0f, 1.0f, 0.25f};
        for (const Marker& m : markers)
            if (m.parent >= 0) image.DrawLine(toScreen(markers[static_cast<std::size_t>(m.parent)].world), toScreen(m.world), line);
    }
    // The automatic side follows the shorter edge: 800 by 600 gives 600 / 80 = 7 pixels, and tiny
    // images still get 4.
    const int side = settings.markerSize > 0 ? settings.markerSize
                                             : std::max(4, std::min(image.width(), image.height()) / 80);
    const float half = static_cast<float>(side) * 0.5f;
    for (const Marker& m : markers) {
        const Vector2 s = toScreen(m.world);
        image.FillRect(s.x - half, s.y - half, s.x + half, s.y + half, LayerColor(m.layer));
    }
    // Lines and this frame's debug shapes over the markers they point at.
    for (const Stroke& st : strokes)
        if (st.kind != Stroke::Mesh) image.DrawLine(above(st.from), above(st.to), st.color);
    PaintParticleDots(image, above, scale);
    if (settings.drawCameraFootprint) {
        if (const Camera* cam = Camera::main()) {
            Vector3 ground[4];
            if (cam->GroundFootprint(0.0f, ground)) {
                const Color edge{1.0f, 0.85f, 0.3f, 0.9f};
                // The modulo joins the last corner to the first, closing the outline.
                for (int i = 0; i < 4; ++i) image.DrawLine(above(ground[i]), above(ground[(i + 1) % 4]), edge);
                const Vector2 eye = above(cam->transform()->position());
                for (int i = 0; i < 4; ++i) image.DrawLine(eye, above(ground[i]), Color{1.0f, 0.85f, 0.3f, 0.3f});
            }
        }
    }
    // Past the limit no marker is labelled at all: 49 markers with a limit of 48 show no names.
    // The return also ends the method, so any drawing added after the labels would be skipped with
    // them.
    if (settings.maxLabels <= 0 || markers.size() > static_cast<std::size_t>(settings.maxLabels)) return;
    // Names to the right of their markers; objects on one spot list their names downwards.
    const float dot = static_cast<float>(std::max(1, std::min(image.width(), image.height()) / 400));
    // Counts the labels already placed in each screen cell, a cell being one marker side wide and
    // high.
    std::map<std::pair<int, int>, int> stacked;
    for (const Marker& m : markers) {
        const Vector2 s = toScreen(m.world);
        // Converting a non-finite float to int is undefined, so this must come before the cell is
        // computed.
        if (!std::isfinite(s.x + s.y)) continue;  // a view fitted to infinite bounds
        const int line = stacked[{static_cast<int>(std::floor(s.x / side)), static_cast<int>(std::floor(s.y / side))}]++;
        DrawLabel(image, {s.x + half + 2.0f * dot, s.y + half - static_cast<float>(line * (PixelFont::kLineHeight + 1)) * dot},
                  dot, *m.name, LayerColor(m.layer));
    }
}

RenderImage DebugRenderer::Paint(const DebugRenderSettings& settings) {
    // Must come before any painting, which reads the canvases' laid-out rectangles. PaintObjects
    // and PaintCanvases don't do this themselves, so a tool that calls them directly has to.
    Canvas::ForceUpdateCanvases();
    RenderImage image(Screen::width(), Screen::height(), settings.background);
    if (settings.drawObjects) PaintObjects(image, settings);
    if (settings.drawCanvases) PaintCanvases(image);
    return image;
}

bool DebugRenderer::PaintToPng(const std::string& path, const DebugRenderSettings& settings, std::string* error) {
    return Paint(settings).WritePng(path, error);
}

}  // namespace engine
