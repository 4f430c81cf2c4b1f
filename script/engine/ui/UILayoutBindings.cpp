// The layout classes as scripts see them. Their fields (padding, spacing, childAlignment,
// cellSize, horizontalFit, ...) are described members; this names the classes, their enums
// and the rebuild and measuring statics.
#include "script/engine/ui/UIBindingParts.h"

#include "engine/ui/Layout.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "script/Binding.h"

namespace script {

namespace {
// Measuring a missing rectangle gives 0, as an object without layout elements does.
template <float (*F)(const engine::RectTransform&, int)>
float Measure(engine::RectTransform* rect, int axis) {
    // F takes a reference, so the null test has to come before the dereference; a missing
    // rectangle measures 0 on either axis.
    return rect ? F(*rect, axis) : 0.0f;
}
}  // namespace

// Scripts reach the types by the quoted names, so renaming one here breaks the scripts that use
// it. Nested enums carry their owner's name and a dot, as in GridLayoutGroup.Corner.
void BindUILayout(lua_State* L) {
    using namespace engine;
    Class<LayoutGroup>(L, "LayoutGroup");
    Class<HorizontalOrVerticalLayoutGroup>(L, "HorizontalOrVerticalLayoutGroup");
    Class<HorizontalLayoutGroup>(L, "HorizontalLayoutGroup");
    Class<VerticalLayoutGroup>(L, "VerticalLayoutGroup");
    Class<GridLayoutGroup>(L, "GridLayoutGroup");
    Class<LayoutElement>(L, "LayoutElement");
    Class<ContentSizeFitter>(L, "ContentSizeFitter");
    Enum<GridLayoutGroup::Corner>(L, "GridLayoutGroup.Corner");
    Enum<GridLayoutGroup::Axis>(L, "GridLayoutGroup.Axis");
    Enum<GridLayoutGroup::Constraint>(L, "GridLayoutGroup.Constraint");
    Enum<ContentSizeFitter::FitMode>(L, "ContentSizeFitter.FitMode");

    // Unlike Measure, these two pass the pointer on as it comes, so LayoutRebuilder decides what a
    // null rectangle means.
    Class<LayoutRebuilder>(L, "LayoutRebuilder")
        .StaticMethod("ForceRebuildLayoutImmediate", [](RectTransform* rect) { LayoutRebuilder::ForceRebuildLayoutImmediate(rect); })
        .StaticMethod("MarkLayoutForRebuild", [](RectTransform* rect) { LayoutRebuilder::MarkLayoutForRebuild(rect); });
    // Axis 0 is the width and 1 the height: GetMinHeight(r) gives the same as GetMinSize(r, 1).
    // Each Measure instance is a plain function taking a pointer, so its address can be registered
    // directly. The Width and Height statics go through the same instances and so share their
    // answer for a missing rectangle.
    Class<LayoutUtility>(L, "LayoutUtility")
        .StaticMethod("GetMinSize", &Measure<&LayoutUtility::GetMinSize>)
        .StaticMethod("GetPreferredSize", &Measure<&LayoutUtility::GetPreferredSize>)
        .StaticMethod("GetFlexibleSize", &Measure<&LayoutUtility::GetFlexibleSize>)
        .StaticMethod("GetMinWidth", [](RectTransform* r) { return Measure<&LayoutUtility::GetMinSize>(r, 0); })
        .StaticMethod("GetPreferredWidth", [](RectTransform* r) { return Measure<&LayoutUtility::GetPreferredSize>(r, 0); })
        .StaticMethod("GetFlexibleWidth", [](RectTransform* r) { return Measure<&LayoutUtility::GetFlexibleSize>(r, 0); })
        .StaticMethod("GetMinHeight", [](RectTransform* r) { return Measure<&LayoutUtility::GetMinSize>(r, 1); })
        .StaticMethod("GetPreferredHeight", [](RectTransform* r) { return Measure<&LayoutUtility::GetPreferredSize>(r, 1); })
        .StaticMethod("GetFlexibleHeight", [](RectTransform* r) { return Measure<&LayoutUtility::GetFlexibleSize>(r, 1); });
}

}  // namespace script
