#pragma once
// Shadow and Outline: a graphic's drop shadow and outline, drawn as copies of its mesh in the
// effect colour under the graphic (one copy moved by effectDistance; four for an outline).
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/MeshEffect.h"

namespace engine {

class Shadow : public BaseMeshEffect {
    ENGINE_OBJECT(Shadow, BaseMeshEffect)

    void ModifyMesh(VertexHelper& vh) override;

    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{1.0f, -1.0f};
    bool useGraphicAlpha = true;
};

class Outline : public Shadow {
    ENGINE_OBJECT(Outline, Shadow)

    void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine
