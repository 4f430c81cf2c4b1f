/*
 * Draws a sprite's own triangles scaled to the component's rectangle. PolygonOf decides whether
 * the sprite has a usable mesh; OnPopulateMesh draws it, or leaves the fill to GrayImage when
 * there is none. Positions are scaled by the mesh's bounds from BoundsSize, while texture
 * coordinates come from the sprite's rectangle on its texture.
 */
#include "ui/PolygonSprite.h"

#include <algorithm>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

const TypeInfo& PolygonSprite::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<PolygonSprite, UIExpand::GrayImage>("PolygonSprite");
    return type;
}

namespace {

// Size of the box around a sprite's mesh, in canvas units (the sprite's bounds).
Vector2 BoundsSize(const Sprite& s) {
    const auto& v = s.vertices();
    if (v.empty()) return {};
    // Starting from the first vertex rather than zero keeps the origin out of a box that does not
    // contain it.
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (const Vector2& p : v) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {(x1 - x0) / s.pixelsPerUnit(), (y1 - y0) / s.pixelsPerUnit()};
}

}  // namespace

const Sprite* PolygonSprite::PolygonOf() const {
    const auto* s = sprite().As<Sprite>();
    if (!s || s->vertices().empty() || s->triangles().size() < 3) return nullptr;
    const Vector2 b = BoundsSize(*s);
    if (!(b.x > 0) || !(b.y > 0)) return nullptr;  // a line or a point: nothing to divide by
    return s;
}

Object* PolygonSprite::mainTexture() const {
    const auto* s = sprite().As<Sprite>();
    Texture2D* t = s ? s->texture() : nullptr;
    return t && t->width() > 0 && t->height() > 0 ? t : nullptr;  // a zero-size texture is white
}

void PolygonSprite::OnPopulateMesh(VertexHelper& vh) {
    const Sprite* s = PolygonOf();
    if (!s) {
        GrayImage::OnPopulateMesh(vh);
        return;
    }
    const Vector2 size0{s->rect().width, s->rect().height};
    // The pivot becomes a fraction of the sprite's size, to be comparable with the rectangle's
    // pivot; a zero size gives 0 instead of a division by zero.
    const Vector2 p{size0.x > 0 ? s->pivot().x / size0.x : 0, size0.y > 0 ? s->pivot().y / size0.y : 0};
    Rect r = GetPixelAdjustedRect();
    const RectTransform* rt = rectTransform();
    const Vector2 rectPivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    if (preserveAspect() && size0.x > 0 && size0.y > 0 && r.width > 0 && r.height > 0) {
        const float spriteRatio = size0.x / size0.y, rectRatio = r.width / r.height;
        // A sprite relatively wider than the rectangle keeps the width and loses height, shifted
        // so that the pivot stays put. A 200 x 100 sprite in a 100 x 100 rectangle gets height 50,
        // and with pivot 0.5 its y grows by 25.
        if (spriteRatio > rectRatio) {
            const float old = r.height;
            r.height = r.width * size0.y / size0.x;
            r.y += (old - r.height) * rectPivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * size0.x / size0.y;
            r.x += (old - r.width) * rectPivot.x;
        }
    }
    const Vector2 size{r.width, r.height};
    const Vector2 b = BoundsSize(*s);
    const Vector2 offset{(rectPivot.x - p.x) * size.x, (rectPivot.y - p.y) * size.y};
    const float ppu = s->pixelsPerUnit();
    // mainTexture gives null for a zero-size texture, so the divisions by tw and th run only with
    // sizes above zero.
    const Texture2D* tex = dynamic_cast<const Texture2D*>(mainTexture());
    const float tw = tex ? static_cast<float>(tex->width()) : 0, th = tex ? static_cast<float>(tex->height()) : 0;
    const Color32 c = color();
    vh.Clear();
    for (const Vector2& px : s->vertices()) {
        // The mesh's vertex about the sprite's pivot, in units, as the bounds are.
        const Vector2 v{(px.x - s->pivot().x) / ppu, (px.y - s->pivot().y) / ppu};
        // The scale ppu cancels out, since v and b are both divided by it. For a 100 pixel wide
        // sprite filled by its mesh, both pivots central and a 200 wide rectangle, a vertex at
        // pixel 75 lands at 25 / 100 x 200 = 50.
        const Vector3 pos{v.x / b.x * size.x - offset.x, v.y / b.y * size.y - offset.y, 0};
        const Vector2 uv = tex ? Vector2{(s->rect().x + px.x) / tw, (s->rect().y + px.y) / th} : Vector2{};
        vh.AddVert(pos, c, uv);
    }
    const auto& t = s->triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) vh.AddTriangle(t[i], t[i + 1], t[i + 2]);
}
