#pragma once
// Base of everything drawn on a canvas: a colour and whether pointer hits stop at it.
#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
    ENGINE_OBJECT(Graphic, Behaviour)

    Color color() const noexcept { return color_; }
    void SetColor(Color c);
    // Hits by pointers (and the event system's raycasts) consider this graphic.
    bool raycastTarget() const noexcept { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    // Null when the object has a plain Transform.
    RectTransform* rectTransform() const;
    // The nearest Canvas at or above this object, or null.
    Canvas* canvas() const;

    // Counts changes that need the graphic rebuilt (the canvas layer reads it).
    unsigned dirtyVersion() const noexcept { return dirtyVersion_; }
    void SetAllDirty() {
        ++dirtyVersion_;
        ++verticesVersion_;
    }
    void SetVerticesDirty() {
        ++dirtyVersion_;
        ++verticesVersion_;
    }
    // Counts only the changes that make the graphic fill its mesh again.
    unsigned verticesVersion() const noexcept { return verticesVersion_; }
    void SetMaterialDirty() { ++dirtyVersion_; }

    // Fills the graphic's mesh (by default its rectangle in its colour); mesh effects on the
    // object then rewrite it in component order.
    virtual void OnPopulateMesh(VertexHelper& vh);
    // The mesh, rebuilt first when the graphic changed, its rectangle changed or mesh effects
    // (whose fields may have been written directly) are on the object.
    const UIMesh& mesh() const;
    void Rebuild() const;
    // The rectangle in local space (the block font draws at whole units, nothing to snap).
    Rect GetPixelAdjustedRect() const;
    const AssetRef& material() const noexcept { return material_; }
    void SetMaterial(AssetRef m) {
        material_ = std::move(m);
        SetMaterialDirty();
    }
    // The texture the mesh's uv0 reads (null: white).
    virtual Object* mainTexture() const { return nullptr; }

private:
    AssetRef material_;
    mutable UIMesh mesh_;
    mutable unsigned meshVersion_ = ~0u;
    mutable Rect meshRect_;
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    unsigned dirtyVersion_ = 0;
    unsigned verticesVersion_ = 0;
};

}  // namespace engine
