#pragma once
// Shadow and Outline: the members of a label's drop shadow and outline (colour, offset,
// whether the graphic's alpha applies). Painting them as extra mesh copies comes with the mesh
// effects; until then they only carry their settings, which controls read and change.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class Shadow : public Behaviour {
    ENGINE_OBJECT(Shadow, Behaviour)

    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{1.0f, -1.0f};
    bool useGraphicAlpha = true;
};

class Outline : public Shadow {
    ENGINE_OBJECT(Outline, Shadow)
};

}  // namespace engine
