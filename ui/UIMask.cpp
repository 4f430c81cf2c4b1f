/*
 * Draws an overlay as four bands around a rectangular hole and lets touches through that hole.
 * Update calls Track, which turns the target's place into the mask's local space, stores it as
 * centre and size, and marks the vertices dirty; OnPopulateMesh later builds the bands from those
 * stored values. The touch test does not use the stored hole but asks the target rectangle
 * directly. A missing target clears _isValid, which leaves the mesh empty.
 */
#include "ui/UIMask.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/RectTransformUtility.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace UIExpand {

const TypeInfo& UIMask::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<UIMask, MaskableGraphic>("UIExpand.UIMask")
                                      .Field("orignCamera", &UIMask::orignCamera)
                                      .Field("uiCamera", &UIMask::uiCamera)
                                      .Field("targetRectTransform", &UIMask::targetRectTransform)
                                      .Field("_targetPosition", &UIMask::_targetPosition)
                                      .NotSerialized()
                                      .Field("_targetCenter", &UIMask::_targetCenter)
                                      .NotSerialized()
                                      .Field("_targetSize", &UIMask::_targetSize)
                                      .NotSerialized()
                                      .Field("_isValid", &UIMask::_isValid)
                                      .NotSerialized();
    return type;
}

// Only uiCamera is required; orignCamera may be empty, and its users then fall back to another
// camera.
bool UIMask::TargetMissing() const {
    const Camera* cam = uiCamera.get();
    const RectTransform* target = targetRectTransform.get();
    if (!cam || !cam->gameObject() || !target) return true;
    const GameObject* go = target->gameObject();
    return !go || !go->activeInHierarchy();
}

void UIMask::Track() {
    if (TargetMissing()) {
        // The flag makes this a single change: while the target stays missing, later frames mark
        // nothing dirty.
        if (_isValid) {
            _isValid = false;
            SetAllDirty();
        }
        return;
    }
    // A target that comes back at its old place and size leaves through the equality test below,
    // so the redraw has to be asked for here or the mesh would stay empty.
    if (!_isValid) {
        _isValid = true;
        SetVerticesDirty();
    }
    RectTransform* target = targetRectTransform.get();
    const Vector3 position = target->position();
    const Rect r = target->rect();
    const Vector2 size{r.width, r.height};
    if (position == _targetPosition && size == _targetSize) return;
    _targetPosition = position;
    // The target is projected with the camera that draws it, then the screen point is brought back
    // through the UI camera into this mask's own space.
    const Camera* projector = orignCamera ? orignCamera.get() : uiCamera.get();
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(projector, position);
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screen, uiCamera.get(), local);
    _targetCenter = local;
    _targetSize = size;
    SetVerticesDirty();
}

void UIMask::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    if (!_isValid) return;
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Vector2 pivot = rt->pivot();
    // Vertices are relative to the pivot: an 800 x 600 mask with pivot (0.5, 0.5) spans -400 to
    // 400 and -300 to 300.
    const float x0 = -pivot.x * r.width, y0 = -pivot.y * r.height;
    const float x1 = (1.0f - pivot.x) * r.width, y1 = (1.0f - pivot.y) * r.height;
    const float hx0 = _targetCenter.x - _targetSize.x / 2, hy0 = _targetCenter.y - _targetSize.y / 2;
    const float hx1 = _targetCenter.x + _targetSize.x / 2, hy1 = _targetCenter.y + _targetSize.y / 2;
    const Color32 c = color();
    // The side bands take the full height and the other two only the hole's width, so no two
    // overlap and a translucent colour is not drawn twice. A hole centred at (100, 50) of size 200
    // x 100 has its edges at x 0 and 200, y 0 and 100.
    const Vector2 bands[4][4] = {
        {{x0, y0}, {x0, y1}, {hx0, y1}, {hx0, y0}},      // left
        {{hx0, hy1}, {hx0, y1}, {hx1, y1}, {hx1, hy1}},  // above the hole
        {{hx1, y0}, {hx1, y1}, {x1, y1}, {x1, y0}},      // right
        {{hx0, y0}, {hx0, hy0}, {hx1, hy0}, {hx1, y0}},  // below the hole
    };
    for (int q = 0; q < 4; ++q) {
        for (const Vector2& p : bands[q]) {
            UIVertex v = UIVertex::simpleVert();
            v.position = {p.x, p.y, 0.0f};
            v.color = c;
            vh.AddVert(v);
        }
        // Every band adds four vertices of its own, so band 2 uses indices 8 to 11.
        vh.AddTriangle(4 * q, 4 * q + 1, 4 * q + 2);
        vh.AddTriangle(4 * q + 2, 4 * q + 3, 4 * q);
    }
}

bool UIMask::IsRaycastLocationValid(Vector2 sp, const Camera* eventCamera) {
    if (TargetMissing()) return false;
    // Without a separate target camera, the camera of the touch event is used here, not uiCamera.
    const Camera* seenBy = orignCamera ? orignCamera.get() : eventCamera;
    const bool isRaycast = RectTransformUtility::RectangleContainsScreenPoint(targetRectTransform.get(), sp, seenBy);
    if (!clickEventFun.empty()) clickEventFun.Invoke(isRaycast);
    return !isRaycast;
}

bool UIMask::IsRaycastLocationValid(Vector2 screenPoint) const {
    const Canvas* c = canvas();
    // Without a canvas, or when its view camera is not a Camera, the test runs with a null event
    // camera unless orignCamera is set.
    const auto* eventCamera = c ? dynamic_cast<const Camera*>(c->viewCamera()) : nullptr;
    // The report is the filter's only effect; the mask's own state is left as it is.
    return const_cast<UIMask*>(this)->IsRaycastLocationValid(screenPoint, eventCamera);
}

}  // namespace UIExpand
