#pragma once
// UIExpand.UIMask: a coloured overlay with one rectangular hole that follows a target
// rectangle on screen (a guided-tour highlight). Touches inside the hole pass through to what
// lies under it; every touch test is reported to the scripts with whether it fell inside.
#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/Raycasting.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace UIExpand {

class UIMask : public engine::MaskableGraphic, public engine::ICanvasRaycastFilter {
    ENGINE_OBJECT(UIMask, engine::MaskableGraphic)

    // isRaycast: the touch point lies inside the target.
    using eventFun = engine::Callback<bool>;

    // The camera that renders the target, when it is not the UI's own.
    engine::Ref<engine::Camera> orignCamera;
    // The camera of the mask's canvas.
    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::RectTransform> targetRectTransform;
    eventFun clickEventFun;

    engine::Vector3 _targetPosition;
    engine::Vector2 _targetCenter;
    engine::Vector2 _targetSize;
    bool _isValid = false;

    // Gone cameras or target, or a target not active in the hierarchy.
    bool TargetMissing() const;
    // Follows the target: the hole is placed again only when the target moved or resized.
    void Track();
    // False when the target is missing (the overlay takes nothing, nothing is reported);
    // otherwise reports whether the target holds `sp` and answers the opposite.
    bool IsRaycastLocationValid(engine::Vector2 sp, const engine::Camera* eventCamera);
    // The canvas's question: the event camera is the one the mask's canvas is seen through.
    bool IsRaycastLocationValid(engine::Vector2 screenPoint) const override;

    void OnPopulateMesh(engine::VertexHelper& vh) override;
    void Update() override { Track(); }
};

}  // namespace UIExpand
