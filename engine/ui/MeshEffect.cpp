/*
 * Puts tinted, shifted copies of a graphic's mesh beneath it, one for a shadow and four for an
 * outline. Switching an effect on or off only marks the graphic's vertices dirty; the copies are
 * made when ModifyMesh runs on the refilled mesh.
 */
#include "engine/ui/MeshEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

const TypeInfo& BaseMeshEffect::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<BaseMeshEffect, Behaviour>("BaseMeshEffect").Abstract();
    return type;
}

Graphic* BaseMeshEffect::graphic() const { return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr; }

void BaseMeshEffect::OnEnable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    // ModifyMesh does nothing once the effect is off, so a refill is what removes the copies
    // already in the mesh.
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

const TypeInfo& Shadow::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Shadow, BaseMeshEffect>("Shadow")
                                      .Field("effectColor", &Shadow::effectColor)
                                      .Field("effectDistance", &Shadow::effectDistance)
                                      .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
    return type;
}

const TypeInfo& Outline::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Outline, Shadow>("Outline");
    return type;
}

namespace {
// Puts copies of the mesh moved by each offset in `color` before the original, so they draw
// under it. Copies keep the vertex order, so vertex 4k + c of every copy is corner c of quad k.
void AddCopies(VertexHelper& vh, Color color, bool useGraphicAlpha, std::initializer_list<Vector2> offsets) {
    // Taken before Clear empties the helper, since the copies and the final original are all built
    // from it.
    const UIMesh original{vh.vertices(), vh.indices()};
    const Color32 tint = color;
    vh.Clear();
    for (Vector2 offset : offsets) {
        std::vector<UIVertex> copy = original.vertices;
        for (UIVertex& v : copy) {
            v.position.x += offset.x;
            v.position.y += offset.y;
            Color32 c = tint;
            // Widened before multiplying, as the product can reach 65025. A tint alpha of 128 on a
            // vertex alpha of 128 gives 16384 / 255 = 64.
            if (useGraphicAlpha) c.a = static_cast<std::uint8_t>((static_cast<unsigned>(c.a) * v.color.a) / 255u);
            v.color = c;
        }
        vh.AddUIVertexStream(copy, original.indices);
    }
    vh.AddUIVertexStream(original.vertices, original.indices);
}
}  // namespace

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    AddCopies(vh, effectColor, useGraphicAlpha, {effectDistance});
}

void Outline::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    const Vector2 d = effectDistance;
    // One copy per diagonal: a distance of (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1). A
    // quad of 4 vertices leaves with 20.
    AddCopies(vh, effectColor, useGraphicAlpha, {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}});
}

}  // namespace engine
