/*
 * Works out a rectangle and a position from anchors, pivot and size against the parent's
 * rectangle. Only the local position is stored; anchoredPosition is computed from it on demand. A
 * local position therefore goes stale when the parent's rectangle changes, so changes to anchors,
 * pivot or size go through ChangeLayout, which restores anchoredPosition, moves the children along
 * and requests a rebuild. Reparenting does similar work in a before and after pair.
 */
#include "engine/ui/RectTransform.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

namespace engine {

const TypeInfo& RectTransform::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<RectTransform, Transform>("RectTransform")
            .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
            .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
            .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
            .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
            .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
            .Property("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D)
            .NotSerialized()
            .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
            .NotSerialized()
            .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
            .NotSerialized()
            .ReadOnlyProperty("rect", &RectTransform::rect);
    return type;
}

Rect RectTransform::ParentRect() const {
    const auto* p = dynamic_cast<const RectTransform*>(parent());
    // With no parent, or a plain Transform as parent, the rectangle is empty: anchors then have no
    // effect and the size is sizeDelta alone.
    return p ? p->rect() : Rect{};
}

Vector2 RectTransform::AnchorReference(Rect parentRect) const {
    // The reference lies between the anchors at the pivot's fraction. For anchors 0.25 and 0.75
    // and pivot 0.5 it is 0.5, which in a parent starting at -50 and 100 wide is 0.
    Vector2 anchor{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
              anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {parentRect.x + parentRect.width * anchor.x, parentRect.y + parentRect.height * anchor.y};
}

Rect RectTransform::rect() const {
    // A root canvas covers the screen.
    if (const GameObject* go = gameObject()) {
        if (const Canvas* c = go->GetComponent<Canvas>(); c && c->CoversScreen()) {
            Vector2 size = c->ScreenSize();
            return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
        }
    }
    // Nothing is cached: each call climbs the parents until a screen-covering canvas or a parent
    // without a rectangle ends it.
    Rect pr = ParentRect();
    // Parent width 200, anchors 0 to 1 and sizeDelta.x -20 give 180. The origin is the pivot, so
    // with pivot 0.5 the rectangle starts at -90.
    Vector2 size{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::anchoredPosition() const {
    Vector3 local = localPosition();
    Vector2 ref = AnchorReference(ParentRect());
    return {local.x - ref.x, local.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Vector2 ref = AnchorReference(ParentRect());
    Vector3 local = localPosition();
    SetLocalPosition({ref.x + v.x, ref.y + v.y, local.z});
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Vector2 ref = AnchorReference(ParentRect());
    SetLocalPosition({ref.x + v.x, ref.y + v.y, v.z});
}

template <class F>
void RectTransform::ChangeLayout(F&& change) {
    // Both values must be read before the change, which moves the anchor reference. In a parent
    // spanning -100 to 100, moving both anchors from 0 to 1 at anchored x 10 takes local x from
    // -90 to 110.
    Vector2 anchored = anchoredPosition();
    Rect before = rect();
    change();
    SetAnchoredPosition(anchored);
    RefreshChildren(before);
    if (rect() != before) LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::OnTransformChildrenChanged() { LayoutRebuilder::MarkLayoutForRebuild(this); }
// Enabling or disabling changes what the parent arranges, so the parent is marked rather than this
// object. The argument is null when the parent has no RectTransform.
void RectTransform::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(parent())); }
void RectTransform::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(parent())); }

void RectTransform::RefreshChildren(Rect oldRect) {
    Rect now = rect();
    // Also ends the recursion: a child whose size does not follow its parent leaves its own
    // children where they are.
    if (now == oldRect) return;
    // Children were placed against the old rectangle: put them back at the same
    // anchoredPosition against the new one (and so on down, as their rectangles follow).
    for (int i = 0; i < childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(GetChild(i));
        if (!child) continue;
        Vector3 local = child->localPosition();
        Vector2 oldRef = child->AnchorReference(oldRect);
        Vector2 newRef = child->AnchorReference(now);
        // The child's old size is rebuilt by hand because child->rect() would already use the new
        // parent rectangle.
        Vector2 oldSize{oldRect.width * (child->anchorMax_.x - child->anchorMin_.x) + child->sizeDelta_.x,
                        oldRect.height * (child->anchorMax_.y - child->anchorMin_.y) + child->sizeDelta_.y};
        Rect childOld{-child->pivot_.x * oldSize.x, -child->pivot_.y * oldSize.y, oldSize.x, oldSize.y};
        // Shifts by the movement of the reference. If a centred parent grows from 100 to 200, a
        // child anchored at its right edge goes from local x 40 to 90, still 10 inside.
        child->SetLocalPosition({local.x - oldRef.x + newRef.x, local.y - oldRef.y + newRef.y, local.z});
        child->RefreshChildren(childOld);
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    ChangeLayout([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
    ChangeLayout([&] { anchorMax_ = v; });
}
void RectTransform::SetPivot(Vector2 v) {
    ChangeLayout([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vector2 v) {
    ChangeLayout([&] { sizeDelta_ = v; });
}

// For anchored x 10, sizeDelta 100 and pivot 0.5, offsetMin is -40 and offsetMax is 60.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    Vector2 anchored = anchoredPosition();
    ChangeLayout([&] { sizeDelta_ -= offset; });
    // Moves the pivot by the share that keeps offsetMax fixed. Raising offsetMin from -40 to -20
    // in that case gives sizeDelta 80 and anchored x 20, so offsetMax stays 60.
    SetAnchoredPosition(anchored + Vector2::Scale(offset, Vector2::one() - pivot_));
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    Vector2 anchored = anchoredPosition();
    ChangeLayout([&] { sizeDelta_ += offset; });
    // The mirror case uses the pivot itself as the share, which keeps offsetMin fixed.
    SetAnchoredPosition(anchored + Vector2::Scale(offset, pivot_));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // Scripts pass any integer; only the two axes index the vectors.
    if (axis != Axis::Horizontal && axis != Axis::Vertical) {
        Debug::LogWarning("RectTransform.SetSizeWithCurrentAnchors: " + std::to_string(static_cast<int>(axis)) +
                          " is not a valid axis");
        return;
    }
    int i = static_cast<int>(axis);
    Rect pr = ParentRect();
    float parentSize = i == 0 ? pr.width : pr.height;
    Vector2 sd = sizeDelta_;
    // Inverts the size formula of rect(): for size 150 in a parent of 200 with anchors 0.25 and
    // 0.75, 150 - 100 leaves a sizeDelta of 50.
    sd[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    if (edge < Edge::Left || edge > Edge::Bottom) {
        Debug::LogWarning("RectTransform.SetInsetAndSizeFromParentEdge: " + std::to_string(static_cast<int>(edge)) +
                          " is not a valid edge");
        return;
    }
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchorValue = end ? 1.0f : 0.0f;
    ChangeLayout([&] {
        // Both anchors meet on the edge, so the parent contributes no length and sizeDelta is the
        // full size. The other axis is untouched.
        anchorMin_[axis] = anchorValue;
        anchorMax_[axis] = anchorValue;
        sizeDelta_[axis] = size;
    });
    Vector2 anchored = anchoredPosition();
    // Inward is negative from the top or right. Right with inset 10, size 100 and pivot 0.25 gives
    // -85, putting the right side at -10; Left gives 35, putting the left side at 10.
    anchored[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    SetAnchoredPosition(anchored);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    Rect r = rect();
    // Clockwise from the bottom left, with y pointing up.
    corners[0] = {r.xMin(), r.yMin(), 0.0f};
    corners[1] = {r.xMin(), r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i) corners[i] = TransformPoint(corners[i]);
}

void RectTransform::OnBeforeParentChange() {
    // Must be read while the old parent is still attached, since both depend on its rectangle.
    anchoredBeforeReparent_ = anchoredPosition();
    rectBeforeReparent_ = rect();
}

void RectTransform::OnAfterParentChange(bool worldPositionStays) {
    if (!worldPositionStays) SetAnchoredPosition(anchoredBeforeReparent_);
    // Needed in both cases, as stretched anchors can give a new size under the new parent.
    RefreshChildren(rectBeforeReparent_);
}

void RectTransform::OnClone(const Component& original, const CloneContext& context) {
    Transform::OnClone(original, context);
    const auto* o = dynamic_cast<const RectTransform*>(&original);
    if (!o) return;
    if (!parent() && o->parent()) {
        // The copy of a child goes wherever the caller puts it: carry the anchoredPosition
        // (what the object's layout says), not a placement measured in the old parent.
        Vector2 a = o->anchoredPosition();
        // Without a parent the anchor reference is zero, so these x and y read back as the same
        // anchoredPosition.
        SetLocalPosition({a.x, a.y, o->localPosition().z});
    } else {
        SetLocalPosition(o->localPosition());
    }
}

}  // namespace engine
