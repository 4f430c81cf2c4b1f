#pragma once
// What decides whether a pointer reaches a graphic beyond its rectangle: the canvas's
// GraphicRaycaster (a canvas whose raycaster is disabled is not hit; one without any
// raycaster stays hittable, as scenes made before raycasters existed expect), and the raycast
// filters on the graphic and its parents, every one of which must accept the point.
// RectMask2D and Mask are filters that accept only points inside their own rectangle; both
// also clip what their descendants paint.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {

class Graphic;
class RectTransform;

class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;
};

class GraphicRaycaster : public Behaviour {
    ENGINE_OBJECT(GraphicRaycaster, Behaviour)

    // Graphics facing away from the screen (turned more than a quarter round) are not hit.
    bool ignoreReversedGraphics() const noexcept { return ignoreReversedGraphics_; }
    void SetIgnoreReversedGraphics(bool v) { ignoreReversedGraphics_ = v; }

private:
    bool ignoreReversedGraphics_ = true;
};

// Clips descendants to this rectangle (no graphic needed).
class RectMask2D : public Behaviour, public ICanvasRaycastFilter {
    ENGINE_OBJECT(RectMask2D, Behaviour)

    bool IsRaycastLocationValid(Vector2 screenPoint) const override;
};

// Clips descendants to this object's graphic; showMaskGraphic says whether the graphic
// itself is painted.
class Mask : public Behaviour, public ICanvasRaycastFilter {
    ENGINE_OBJECT(Mask, Behaviour)

    bool showMaskGraphic() const noexcept { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool v) { showMaskGraphic_ = v; }
    // Only with a graphic on the same object, enabled.
    bool MaskEnabled() const;
    bool IsRaycastLocationValid(Vector2 screenPoint) const override;

private:
    bool showMaskGraphic_ = true;
};

// Whether a hit on `graphic` at `screenPoint` passes its canvas's raycaster and every raycast
// filter on the graphic and its parents.
bool RaycastAccepts(const Graphic& graphic, Vector2 screenPoint);

}  // namespace engine
