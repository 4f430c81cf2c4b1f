/*
 * Lets components override the sizes an object reports and fit a rectangle to its contents, and
 * queues a rebuild when their settings change. The fitter's setters store a mode and mark a layout
 * root; the sizing itself happens later, when the rebuild calls back into the fitter once per
 * axis. Fitted sizes come from the layout utility, so an override on the same object also steers
 * the fitter.
 */
#include "engine/ui/LayoutElement.h"

#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
RectTransform* RectOf(const Component& c) { return dynamic_cast<RectTransform*>(c.transform()); }
RectTransform* ParentRectOf(const Component& c) {
    RectTransform* r = RectOf(c);
    return r ? dynamic_cast<RectTransform*>(r->parent()) : nullptr;
}
}  // namespace

const TypeInfo& LayoutElement::StaticType() {
    using E = LayoutElement;
    // Writes made through a property go through the setters too, so they mark the layout just as
    // direct calls do.
    static const TypeInfo& type = TypeInfo::Build<E, Behaviour>("LayoutElement")
                                      .Property("ignoreLayout", &E::ignoreLayout, &E::SetIgnoreLayout)
                                      .Property("minWidth", &E::minWidth, &E::SetMinWidth)
                                      .Property("minHeight", &E::minHeight, &E::SetMinHeight)
                                      .Property("preferredWidth", &E::preferredWidth, &E::SetPreferredWidth)
                                      .Property("preferredHeight", &E::preferredHeight, &E::SetPreferredHeight)
                                      .Property("flexibleWidth", &E::flexibleWidth, &E::SetFlexibleWidth)
                                      .Property("flexibleHeight", &E::flexibleHeight, &E::SetFlexibleHeight)
                                      .Property("layoutPriority", &E::layoutPriority, &E::SetLayoutPriority);
    return type;
}

// The element's values feed its parent's group (and a fitter on its own object).
void LayoutElement::SetDirty() {
    // Both marks are needed: the first reaches a fitter on this object or a group above it, the
    // second a parent that has a fitter but no group. When both lead to the same root, the queue
    // keeps one entry.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this));
    LayoutRebuilder::MarkLayoutForRebuild(ParentRectOf(*this));
}
void LayoutElement::OnEnable() { SetDirty(); }
void LayoutElement::OnDisable() { SetDirty(); }

const TypeInfo& ContentSizeFitter::StaticType() {
    using F = ContentSizeFitter;
    static const TypeInfo& type = TypeInfo::Build<F, Behaviour>("ContentSizeFitter")
                                      .Property("horizontalFit", &F::horizontalFit, &F::SetHorizontalFit)
                                      .Property("verticalFit", &F::verticalFit, &F::SetVerticalFit);
    return type;
}

void ContentSizeFitter::SetFit(FitMode& field, FitMode value, const char* member) {
    // The check comes before any write, so a number cast to the enum from outside leaves the old
    // mode in place.
    if (!EnumFromInt<FitMode>(static_cast<long long>(value))) {
        Debug::LogWarning(std::string("ContentSizeFitter.") + member + ": " + std::to_string(static_cast<int>(value)) +
                          " is not a valid value");
        return;
    }
    if (field == value) return;
    field = value;
    SetDirty();
}
void ContentSizeFitter::SetHorizontalFit(FitMode m) { SetFit(horizontalFit_, m, "horizontalFit"); }
void ContentSizeFitter::SetVerticalFit(FitMode m) { SetFit(verticalFit_, m, "verticalFit"); }

void ContentSizeFitter::SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this)); }
void ContentSizeFitter::OnEnable() { SetDirty(); }
// The rectangle keeps the size it was last fitted to, so the layout above is what has to respond.
void ContentSizeFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(ParentRectOf(*this)); }

void ContentSizeFitter::FitAlongAxis(int axis) {
    RectTransform* rect = RectOf(*this);
    const FitMode fit = axis == 0 ? horizontalFit_ : verticalFit_;
    if (!rect || fit == FitMode::Unconstrained) return;
    // A text preferring 120 next to an element with a minimum of 150 is fitted to 150 in preferred
    // mode, and to 150 in minimum mode as well.
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                               : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace engine
