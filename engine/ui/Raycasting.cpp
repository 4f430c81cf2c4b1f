/*
 * Decides whether a point on a graphic counts as a hit. RaycastAccepts consults the raycaster
 * first, then climbs from the graphic's object to the root and stops at the first filter that
 * refuses. Both masks are such filters, and accept any point while they are off.
 */
#include "engine/ui/Raycasting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const TypeInfo& GraphicRaycaster::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<GraphicRaycaster, Behaviour>("GraphicRaycaster")
                                      .Property("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics,
                                                &GraphicRaycaster::SetIgnoreReversedGraphics);
    return type;
}

const TypeInfo& RectMask2D::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<RectMask2D, Behaviour>("RectMask2D");
    return type;
}

bool RectMask2D::IsRaycastLocationValid(Vector2 p) const {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    // Without a RectTransform there is no rectangle to test, so the point passes; this term must
    // stay first because the last one dereferences rt.
    return !rt || !isActiveAndEnabled() || RectContainsScreenPoint(*rt, p);
}

const TypeInfo& Mask::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Mask, Behaviour>("Mask").Property(
        "showMaskGraphic", &Mask::showMaskGraphic, &Mask::SetShowMaskGraphic);
    return type;
}

bool Mask::MaskEnabled() const {
    if (!isActiveAndEnabled()) return false;
    const Graphic* g = gameObject()->GetComponent<Graphic>();
    return g && g->isActiveAndEnabled();
}

bool Mask::IsRaycastLocationValid(Vector2 p) const {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    // Uses MaskEnabled, so a mask whose graphic is missing or disabled stops filtering too.
    return !rt || !MaskEnabled() || RectContainsScreenPoint(*rt, p);
}

namespace {
// Turned to show its back to the screen (the screen looks along +z); mirroring by scale is not.
bool FacesAway(const Graphic& g) { return g.transform()->forward().z < 0.0f; }
}  // namespace

bool RaycastAccepts(const Graphic& graphic, Vector2 p) {
    const GameObject* go = graphic.gameObject();
    if (!go) return false;
    if (const auto* raycaster = go->GetComponentInParent<GraphicRaycaster>(true)) {
        if (!raycaster->isActiveAndEnabled()) return false;
        // The facing test is a strict z < 0, so a graphic turned exactly edge-on is not refused
        // here.
        if (raycaster->ignoreReversedGraphics() && FacesAway(graphic)) return false;
    }
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        // The filter interface is not a Component, so all components are fetched and cast; several
        // filters on one object are each asked.
        for (Component* c : t->gameObject()->GetComponents<Component>()) {
            const auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c);
            if (!filter) continue;
            // Disabled filters have no say. A filter that is not a Behaviour has no enabled state
            // and is asked regardless.
            if (const auto* b = dynamic_cast<const Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
            if (!filter->IsRaycastLocationValid(p)) return false;
        }
    }
    return true;
}

}  // namespace engine
