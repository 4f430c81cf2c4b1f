#pragma once
// One vertex of a canvas graphic's mesh: position in the graphic's local space, colour, four
// texture coordinate sets, normal and tangent.
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Vector3 normal{0.0f, 0.0f, -1.0f};
    Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    // White, at the origin, facing the viewer.
    static UIVertex simpleVert() { return {}; }
};

}  // namespace engine
