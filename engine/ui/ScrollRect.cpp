/*
 * Moves a content rectangle inside a view in answer to drags, wheel turns, springs and inertia,
 * and reports where it ended up. The pointer handlers turn events into a target for the content's
 * anchoredPosition; LateUpdate applies spring or inertia while no drag is on, then tells the
 * listeners of changes. Both paths work on viewBounds_ and contentBounds_, held in the view's
 * space, so UpdateBounds has to run before CalculateOffset is asked for a correction. OnBeginDrag
 * records the start that OnDrag measures from. The normalized positions are derived from the
 * rectangles, not stored.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const TypeInfo& ScrollRect::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<ScrollRect, Behaviour>("ScrollRect")
            .Property("content", &ScrollRect::content, &ScrollRect::SetContent)
            .Property("viewport", &ScrollRect::viewport, &ScrollRect::SetViewport)
            .Property("horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal)
            .Property("vertical", &ScrollRect::vertical, &ScrollRect::SetVertical)
            .Property("movementType", &ScrollRect::movementType, &ScrollRect::SetMovementType)
            .Property("elasticity", &ScrollRect::elasticity, &ScrollRect::SetElasticity)
            .Property("inertia", &ScrollRect::inertia, &ScrollRect::SetInertia)
            .Property("decelerationRate", &ScrollRect::decelerationRate, &ScrollRect::SetDecelerationRate)
            .Property("scrollSensitivity", &ScrollRect::scrollSensitivity, &ScrollRect::SetScrollSensitivity)
            .Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity)
            .NotSerialized()
            .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
            .NotSerialized()
            .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                      &ScrollRect::SetHorizontalNormalizedPosition)
            .NotSerialized()
            .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                      &ScrollRect::SetVerticalNormalizedPosition)
            .NotSerialized();
    return type;
}

namespace {
// Returns a reference, so the loops over axis 0 (x) and 1 (y) can write a component as well as
// read it.
float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a pull of `overStretching` past the edge shows: less and less as it grows.
float RubberDelta(float overStretching, float viewSize) {
    // Keeps the division below away from a view without size. The result nears viewSize but never
    // passes it: a pull of 100 in a view of 200 gives (1 - 1/1.275) * 200, about 43.
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}
}  // namespace

// Null when no viewport is set and this object's transform is not a RectTransform; callers have to
// check for it.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport_.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

bool ScrollRect::ScreenToView(Vector2 screen, Vector2& local) const {
    // Screen-space canvases lie in the screen's plane with world units of pixels.
    const RectTransform* view = viewRect();
    if (!view) return false;
    // The screen point takes the view's own depth before it is brought into the view's space,
    // where cursor movement can be compared with the bounds.
    const Vector3 p = view->InverseTransformPoint(Vector3{screen.x, screen.y, view->position().z});
    local = {p.x, p.y};
    // A non-finite result is refused, so it can't reach the content's position through OnDrag.
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void ScrollRect::UpdateBounds() { ComputeBounds(viewBounds_, contentBounds_); }

void ScrollRect::ComputeBounds(Rect& viewBounds, Rect& contentBounds) const {
    const RectTransform* view = viewRect();
    RectTransform* content = content_.get();
    viewBounds = view ? view->rect() : Rect{};
    contentBounds = {};
    // Without a view or content, contentBounds stays the zero rectangle set above.
    if (!view || !content) return;
    Vector3 corners[4];
    // Going through world corners takes in whatever scale or rotation lies between content and
    // view; the box around the four converted corners is what counts as the content.
    content->GetWorldCorners(corners);
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vector3& c : corners) {
        const Vector3 p = view->InverseTransformPoint(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // A content smaller than the view grows to it about its pivot, so it rests where its
    // pivot says (a list shorter than its window stays at the top).
    const Vector2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float diff = Axis(viewBounds.size(), axis) - (Axis(hi, axis) - Axis(lo, axis));
        if (diff > 0.0f) {
            // The pivot splits the growth: in a view 300 high, a content 100 high with pivot y = 1
            // has diff 200, so lo.y drops by 200 and hi.y stays.
            Axis(lo, axis) -= diff * Axis(pivot, axis);
            Axis(hi, axis) += diff * (1.0f - Axis(pivot, axis));
        }
    }
    contentBounds = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

// Tests the bounds as they would be after `delta` without moving anything. With a view from 0 to
// 100 and a content from 0 to 300, a delta of +20 in x puts the left edge at 20, so the offset is
// -20. An axis that doesn't scroll gets 0, as does everything when Unrestricted.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType_ == MovementType::Unrestricted) return offset;
    const Vector2 lo = contentBounds_.min() + delta;
    const Vector2 hi = contentBounds_.max() + delta;
    const Vector2 vlo = viewBounds_.min(), vhi = viewBounds_.max();
    if (horizontal_) {
        if (lo.x > vlo.x)
            offset.x = vlo.x - lo.x;
        else if (hi.x < vhi.x)
            offset.x = vhi.x - hi.x;
    }
    if (vertical_) {
        // The top edge first: a list is read from its top.
        if (hi.y < vhi.y)
            offset.y = vhi.y - hi.y;
        else if (lo.y > vlo.y)
            offset.y = vlo.y - lo.y;
    }
    return offset;
}

// Skips the write when nothing changes on a scrolling axis. After a real move the bounds are
// measured again, so that LateUpdate compares and reports the new state.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* content = content_.get();
    if (!content) return;
    const Vector2 now = content->anchoredPosition();
    if (!horizontal_) position.x = now.x;
    if (!vertical_) position.y = now.y;
    if (position.x != now.x || position.y != now.y) {
        content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != PointerInputButton::Left) return;
    // Pressing on a coasting content stops it, even if no drag follows.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerInputButton::Left || !isActiveAndEnabled() || !content_) return;
    UpdateBounds();
    // A cursor that can't be converted starts no drag, since OnDrag would have no valid point to
    // measure from.
    if (!ScreenToView(eventData.position, pointerStartLocalCursor_)) return;
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != PointerInputButton::Left || !isActiveAndEnabled() || !content_) return;
    Vector2 cursor;
    if (!ScreenToView(eventData.position, cursor)) return;
    UpdateBounds();
    // Measured from the start of the drag, not from the last event, so the resistance applied
    // below doesn't build up from one event to the next.
    Vector2 position = contentStartPosition_ + (cursor - pointerStartLocalCursor_);
    // Past an edge the content follows less and less (Elastic) or not at all (Clamped).
    const Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    // Puts the content exactly at the edge. Elastic then gives back part of the pull: offset is
    // negative past the left edge, so subtracting the equally negative RubberDelta moves the
    // content out again, by about 43 for a pull of 100 in a view 200 wide.
    position = position + offset;
    if (movementType_ == MovementType::Elastic) {
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

// velocity_ is left as LateUpdate last blended it, which is what lets the content coast after
// release.
void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != PointerInputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !content_) return;
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // The wheel turned up shows what is above: the content moves down.
    delta.y = -delta.y;
    if (vertical_ && !horizontal_) {
        // With a single scrolling axis the stronger wheel direction drives it, so a sideways wheel
        // still scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity_;
    if (movementType_ == MovementType::Clamped) position = position + CalculateOffset(position - content_->anchoredPosition());
    // Read by the next LateUpdate, which softens the spring for that frame and clears the flag.
    scrolling_ = true;
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnDisable() {
    // Drag, wheel and speed are dropped together, so nothing resumes when the component is enabled
    // again.
    dragging_ = scrolling_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* content = content_.get();
    if (!content) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset({});
    // A frame without elapsed time moves nothing, and during a drag the pointer alone decides the
    // position.
    if (dt > 0.0f && !dragging_ && (offset.x != 0.0f || offset.y != 0.0f || velocity_.x != 0.0f || velocity_.y != 0.0f)) {
        Vector2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = Axis(velocity_, axis);
            if (movementType_ == MovementType::Elastic && Axis(offset, axis) != 0.0f) {
                // Spring back to the edge.
                float speed = v;
                // A wheel turn in this frame triples the settling time (0.1 becomes 0.3), so the
                // spring fights the wheel less.
                const float smoothTime = scrolling_ ? elasticity_ * 3.0f : elasticity_;
                // SmoothDamp updates `speed` as it goes; storing it in velocity_ carries the
                // spring's motion into the next frame. Below 1 unit per second it counts as
                // stopped.
                Axis(position, axis) = Mathf::SmoothDamp(Axis(position, axis), Axis(position, axis) + Axis(offset, axis), speed,
                                                         smoothTime, Mathf::Infinity, dt);
                v = std::fabs(speed) < 1.0f ? 0.0f : speed;
            } else if (inertia_) {
                // The power makes the slowdown independent of frame rate: at 0.135, a speed of
                // 1000 falls to about 367 after half a second, however many frames that took.
                v *= std::pow(decelerationRate_, dt);
                if (std::fabs(v) < 1.0f) v = 0.0f;
                Axis(position, axis) += v * dt;
            } else {
                v = 0.0f;
            }
        }
        if (movementType_ == MovementType::Clamped) position = position + CalculateOffset(position - content->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0.0f) {
        // prevPosition_ still holds the position from the previous LateUpdate here, so this has to
        // come before it is overwritten below.
        const Vector2 moved = (content->anchoredPosition() - prevPosition_) * (1.0f / dt);
        // Blends over several frames, so one jerky frame doesn't set the release speed: at dt =
        // 0.02 a fifth of the new speed is taken, and from 0.1 on all of it.
        const float t = std::min(dt * 10.0f, 1.0f);
        velocity_ = velocity_ + (moved - velocity_) * t;
    }
    scrolling_ = false;
    const Vector2 now = content->anchoredPosition();
    if (!havePrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ || now != prevPosition_) {
        const bool first = !havePrev_;
        havePrev_ = true;
        // Recorded before the listeners run, so a listener that moves the content causes another
        // report in the next frame.
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        prevPosition_ = now;
        // The first frame only records where things start.
        if (!first) {
            const Vector2 value = normalizedPosition();
            InvokeEach(onValueChanged_, value);
        }
    }
}

float ScrollRect::Normalized(int axis) const {
    // Local rectangles keep this getter from touching the bounds that dragging and LateUpdate
    // share.
    Rect viewBounds, contentBounds;
    ComputeBounds(viewBounds, contentBounds);
    const float contentSize = Axis(contentBounds.size(), axis);
    const float viewSize = Axis(viewBounds.size(), axis);
    const float contentMin = Axis(contentBounds.min(), axis);
    const float viewMin = Axis(viewBounds.min(), axis);
    // With nothing hidden the division would be by zero, so the answer is one end or the other.
    if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
    // A view from 0 to 100 over a content from -50 to 250 gives 50 / 200 = 0.25.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* content = content_.get();
    if (!content || !std::isfinite(value)) return;
    UpdateBounds();
    const float hidden = Axis(contentBounds_.size(), axis) - Axis(viewBounds_.size(), axis);
    // The inverse of Normalized: 0.25 with 200 hidden puts the content's lower edge 50 below the
    // view's. Values outside 0 to 1 are not clamped here.
    const float targetMin = Axis(viewBounds_.min(), axis) - value * hidden;
    Vector2 position = content->anchoredPosition();
    const float move = targetMin - Axis(contentBounds_.min(), axis);
    if (std::fabs(move) > 0.01f) {
        Axis(position, axis) += move;
        // Written straight to the content, so this also works on an axis switched off for
        // scrolling.
        content->SetAnchoredPosition(position);
    }
    Axis(velocity_, axis) = 0.0f;
    UpdateBounds();
}

Vector2 ScrollRect::normalizedPosition() const { return {Normalized(0), Normalized(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalized(v.x, 0);
    SetNormalized(v.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() const { return Normalized(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
float ScrollRect::verticalNormalizedPosition() const { return Normalized(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

}  // namespace engine
