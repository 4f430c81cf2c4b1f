#pragma once
// A scroll view: the content rectangle moves inside the viewport when dragged or scrolled.
// Elastic movement lets the content be pulled past its edges against a growing resistance
// and springs it back (elasticity: seconds to settle, about); Clamped keeps it inside;
// Unrestricted lets it go anywhere. Released with inertia, the content keeps its speed,
// slowed by decelerationRate per second. Springs and inertia run in LateUpdate on unscaled
// time, so a paused game still scrolls. onValueChanged runs in LateUpdate, once, in each
// frame in which the content moved or either rectangle changed, whatever moved it.
#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

#define ENGINE_MOVEMENT_TYPE_VALUES(x) x(Unrestricted, = 0) x(Elastic, = 1) x(Clamped, = 2)

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENGINE_OBJECT(ScrollRect, Behaviour)

    ENGINE_ENUM_DECLARE(MovementType, ENGINE_MOVEMENT_TYPE_VALUES);

    const Ref<RectTransform>& content() const noexcept { return content_; }
    void SetContent(Ref<RectTransform> content) { content_ = std::move(content); }
    // The visible window (this object's rectangle when not set).
    const Ref<RectTransform>& viewport() const noexcept { return viewport_; }
    void SetViewport(Ref<RectTransform> viewport) { viewport_ = std::move(viewport); }
    RectTransform* viewRect() const;

    bool horizontal() const noexcept { return horizontal_; }
    void SetHorizontal(bool v) { horizontal_ = v; }
    bool vertical() const noexcept { return vertical_; }
    void SetVertical(bool v) { vertical_ = v; }
    MovementType movementType() const noexcept { return movementType_; }
    void SetMovementType(MovementType t) { movementType_ = t; }
    float elasticity() const noexcept { return elasticity_; }
    void SetElasticity(float v) { elasticity_ = v; }
    bool inertia() const noexcept { return inertia_; }
    void SetInertia(bool v) { inertia_ = v; }
    float decelerationRate() const noexcept { return decelerationRate_; }
    void SetDecelerationRate(float v) { decelerationRate_ = v; }
    float scrollSensitivity() const noexcept { return scrollSensitivity_; }
    void SetScrollSensitivity(float v) { scrollSensitivity_ = v; }
    // Content units per second.
    Vector2 velocity() const noexcept { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }

    // 0 at the left / bottom end, 1 at the right / top end; setting one moves the content
    // there at once and stops that axis.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const noexcept { return dragging_; }

    // Not a described member: listeners belong to the object they were added on.
    Callback<Vector2>& onValueChanged() noexcept { return onValueChanged_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    // Moves the content's anchored position on the scrolling axes only.
    virtual void SetContentAnchoredPosition(Vector2 position);
    // Rectangles in the viewport's space; a content smaller than the view counts as the view's
    // size, grown about the content's pivot.
    void UpdateBounds();
    void ComputeBounds(Rect& viewBounds, Rect& contentBounds) const;
    // How far the content, moved by `delta`, would have to move back to lie inside the view.
    Vector2 CalculateOffset(Vector2 delta) const;
    Rect viewBounds_;
    Rect contentBounds_;

private:
    bool ScreenToView(Vector2 screen, Vector2& local) const;
    void SetNormalized(float value, int axis);
    float Normalized(int axis) const;

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 1.0f;
    Vector2 velocity_;
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    Vector2 prevPosition_;
    Rect prevViewBounds_;
    Rect prevContentBounds_;
    bool havePrev_ = false;
    Callback<Vector2> onValueChanged_;
};

ENGINE_ENUM_TABLE(ScrollRect::MovementType, ENGINE_MOVEMENT_TYPE_VALUES);

}  // namespace engine
