/*
 * Builds a graphic's mesh lazily. Setters only raise the dirty counters; mesh() compares the
 * counter and the current rectangle with those stored at the last Rebuild, and rebuilds when
 * either differs. Rebuild lets the virtual OnPopulateMesh fill a helper, passes it through the
 * enabled mesh effects, then stores the result in mutable fields so that const readers can trigger
 * it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const TypeInfo& Graphic::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Graphic, Behaviour>("Graphic")
                                      .Abstract()
                                      .Property("color", &Graphic::color, &Graphic::SetColor)
                                      .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
                                      .Property("material", &Graphic::material, &Graphic::SetMaterial)
                                      .AssetType("Material");
    return type;
}

void Graphic::SetColor(Color c) {
    // An equal colour leaves the counters alone, so setting the same value every frame costs no
    // rebuild.
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    SetAllDirty();
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const {
    const GameObject* go = gameObject();
    return go ? go->GetComponentInParent<Canvas>(true) : nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    const Color32 c = color();
    // The triangles below name vertices 0 to 3, which holds only if the helper starts empty.
    vh.Clear();
    vh.AddVert({r.xMin(), r.yMin(), 0.0f}, c, {0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0.0f}, c, {0, 1});
    vh.AddVert({r.xMax(), r.yMax(), 0.0f}, c, {1, 1});
    vh.AddVert({r.xMax(), r.yMin(), 0.0f}, c, {1, 0});
    // The two triangles share the diagonal from vertex 0 (xMin, yMin) to vertex 2 (xMax, yMax).
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::Rebuild() const {
    // OnPopulateMesh is not const, yet const readers reach this through mesh().
    auto* self = const_cast<Graphic*>(this);
    VertexHelper vh;
    self->OnPopulateMesh(vh);
    if (const GameObject* go = gameObject())
        for (BaseMeshEffect* effect : go->GetComponents<BaseMeshEffect>())
            if (effect->isActiveAndEnabled()) effect->ModifyMesh(vh);
    vh.FillMesh(mesh_);
    // Recorded after filling, so a counter raised by OnPopulateMesh or an effect does not force
    // another rebuild next time.
    meshVersion_ = dirtyVersion_;
    meshRect_ = GetPixelAdjustedRect();
}

const UIMesh& Graphic::mesh() const {
    const Rect r = GetPixelAdjustedRect();
    // Compared by value, so a resize is noticed even when nothing raised dirtyVersion_.
    const bool rectChanged = r.x != meshRect_.x || r.y != meshRect_.y || r.width != meshRect_.width ||
                             r.height != meshRect_.height;
    const GameObject* go = gameObject();
    const bool effects = go && go->GetComponent<BaseMeshEffect>() != nullptr;
    // meshVersion_ starts at ~0u and dirtyVersion_ at 0, so the first call builds the mesh.
    if (meshVersion_ != dirtyVersion_ || rectChanged || effects) Rebuild();
    return mesh_;
}

}  // namespace engine
