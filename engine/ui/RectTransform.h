#pragma once
// The Transform of interface objects: a rectangle placed by anchors (fractions of the
// parent's rectangle), a pivot (the rectangle's own origin, as a fraction of its size),
// the pivot's offset from the anchors (anchoredPosition) and the size beyond the anchors'
// span (sizeDelta). localPosition stays the stored placement, as for every Transform;
// anchoredPosition is read from and written to it through the parent's rectangle. When a
// rectangle changes, its children keep their anchoredPosition (they follow their anchors).
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector3.h"

namespace engine {

class RectTransform : public Transform {
    ENGINE_OBJECT(RectTransform, Transform)

#define ENGINE_AXIS_VALUES(x) x(Horizontal, = 0) x(Vertical, = 1)
    ENGINE_ENUM_DECLARE(Axis, ENGINE_AXIS_VALUES);
#define ENGINE_EDGE_VALUES(x) x(Left, = 0) x(Right, = 1) x(Top, = 2) x(Bottom, = 3)
    ENGINE_ENUM_DECLARE(Edge, ENGINE_EDGE_VALUES);

    RectTransform() = default;

    Vector2 anchorMin() const noexcept { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const noexcept { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const noexcept { return pivot_; }
    void SetPivot(Vector2 v);
    Vector2 sizeDelta() const noexcept { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The rectangle in this object's own space (origin at the pivot).
    Rect rect() const;
    // Sets the size along one axis, keeping the anchors (sizeDelta absorbs the difference).
    // An axis or edge outside the enumeration is a warning and changes nothing.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` away from it, with `size` along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Corners (bottom-left, top-left, top-right, bottom-right) in local / world space.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;

    // Instantiate copies anchoredPosition before the copy has its final parent; the copied
    // localPosition is the placement that counts, except for a copy of a child, which keeps
    // the original's anchoredPosition under its new parent.
    void OnClone(const Component& original, const CloneContext& context) override;

protected:
    // Layout above or on this rectangle is rebuilt when children come and go or when this
    // object turns on or off.
    void OnTransformChildrenChanged() override;
    void OnEnable() override;
    void OnDisable() override;
    // A new parent keeps this rectangle's anchoredPosition when the local placement is kept
    // (the engines' behaviour, so a UI template lands where its anchors say), and children
    // follow when this rectangle's size changed with the parent.
    void OnBeforeParentChange() override;
    void OnAfterParentChange(bool worldPositionStays) override;

private:
    friend class Canvas;
    // The parent's rectangle (zero without a RectTransform parent).
    Rect ParentRect() const;
    // Applies a change of this rectangle, keeping this object's and the children's
    // anchoredPosition.
    template <class F>
    void ChangeLayout(F&& change);
    void RefreshChildren(Rect oldRect);
    Vector2 AnchorReference(Rect parentRect) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // Taken just before a change of parent.
    Vector2 anchoredBeforeReparent_{};
    Rect rectBeforeReparent_{};
};
ENGINE_ENUM_TABLE(RectTransform::Axis, ENGINE_AXIS_VALUES);
ENGINE_ENUM_TABLE(RectTransform::Edge, ENGINE_EDGE_VALUES);

}  // namespace engine
