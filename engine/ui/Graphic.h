#pragma once
// Base of everything drawn on a canvas: a colour and whether pointer hits stop at it.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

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
    void SetAllDirty() { ++dirtyVersion_; }

private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    unsigned dirtyVersion_ = 0;
};

}  // namespace engine
