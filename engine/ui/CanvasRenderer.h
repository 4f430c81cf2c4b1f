#pragma once
// What a canvas graphic hands to drawing: the mesh shown, a colour and alpha multiplied into
// everything it paints, and whether it is culled. A mesh set from outside (SetMesh) is shown in place of the
// graphic's own until the graphic on the object fills its mesh again (its vertices marked dirty
// or its rectangle resized; a material change keeps it).
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Graphic;

class CanvasRenderer : public Component {
    ENGINE_OBJECT(CanvasRenderer, Component)

    // The one on the graphic's object, added when missing (null without an object).
    static CanvasRenderer* Of(const Graphic& graphic);

    void SetMesh(UIMesh mesh);
    // Drops a mesh set from outside; the graphic's own shows again.
    void Clear();
    // The mesh set from outside while it is still current for `graphic`, else null.
    const UIMesh* ShownMesh(const Graphic& graphic) const;

    Color GetColor() const noexcept { return color_; }
    void SetColor(Color c) { color_ = c; }
    float GetAlpha() const noexcept { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    bool cull() const noexcept { return cull_; }
    void SetCull(bool v) { cull_ = v; }

private:
    UIMesh mesh_;
    bool hasMesh_ = false;
    unsigned graphicVersion_ = 0;
    Rect graphicRect_;
    Color color_ = Color::white();
    bool cull_ = false;
};

}  // namespace engine
