#pragma once
// Automatic layout: components that size and place rectangles from what their contents ask for.
//
// A layout element reports, per axis, a minimum, a preferred and a flexible size (-1: no say);
// the element with the highest layoutPriority on an object decides each value. Layout
// controllers (groups place their children, fitters size their own rectangle) act on those
// values. A rebuild runs four passes over a tree: widths are measured bottom-up, then set
// top-down; heights are measured next (so a text measures its height at the width it was just
// given), then set.
//
// Changes mark the topmost layout root above them dirty; dirty roots are rebuilt once, before
// the canvases are painted, on Canvas.ForceUpdateCanvases, by the frame's layout stage, or at
// once by LayoutRebuilder::ForceRebuildLayoutImmediate.
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class RectTransform;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// Places the children of its object.
class ILayoutGroup : public ILayoutController {};
// Sizes its own object's rectangle; runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};
// An element that can ask its group to leave it out.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

class LayoutUtility {
public:
    // Axis 0: horizontal, 1: vertical. Without any element on the object every value is 0.
    static float GetMinSize(const RectTransform& rect, int axis);
    // Never below the minimum.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
};

class LayoutRebuilder {
public:
    // Runs the four passes over `rect` and its layout children now (null: nothing).
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Marks the layout root of `rect` (the topmost of an unbroken chain of groups above it, or
    // `rect` itself when it holds a layout controller) for the next rebuild. Changes made by a
    // rebuild itself mark nothing.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Rebuilds every marked root still alive, parents before children.
    static void RebuildDirty();
    static bool HasDirty();

    // Whether a component takes part in layout (an enabled element, controller or ignorer).
    static bool IsLayoutComponent(const Component& c);
};

}  // namespace engine
