#pragma once
// LayoutElement overrides the sizes an object reports to its group (or leaves it out of the
// group); ContentSizeFitter sizes its own rectangle to the minimum or preferred size of what
// is on it (a text's, a group's).
#include "engine/core/Component.h"
#include "engine/log/EnumTable.h"
#include "engine/ui/Layout.h"

namespace engine {

class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
    ENGINE_OBJECT(LayoutElement, Behaviour)

    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool v) { Set(ignoreLayout_, v); }
    // -1: this element has no say on that value.
    float minWidth() const override { return minWidth_; }
    void SetMinWidth(float v) { Set(minWidth_, v); }
    float minHeight() const override { return minHeight_; }
    void SetMinHeight(float v) { Set(minHeight_, v); }
    float preferredWidth() const override { return preferredWidth_; }
    void SetPreferredWidth(float v) { Set(preferredWidth_, v); }
    float preferredHeight() const override { return preferredHeight_; }
    void SetPreferredHeight(float v) { Set(preferredHeight_, v); }
    float flexibleWidth() const override { return flexibleWidth_; }
    void SetFlexibleWidth(float v) { Set(flexibleWidth_, v); }
    float flexibleHeight() const override { return flexibleHeight_; }
    void SetFlexibleHeight(float v) { Set(flexibleHeight_, v); }
    // Above a text's or a group's own 0, so its values win.
    int layoutPriority() const override { return layoutPriority_; }
    void SetLayoutPriority(int v) { Set(layoutPriority_, v); }

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }
    void SetDirty();

    bool ignoreLayout_ = false;
    float minWidth_ = -1.0f;
    float minHeight_ = -1.0f;
    float preferredWidth_ = -1.0f;
    float preferredHeight_ = -1.0f;
    float flexibleWidth_ = -1.0f;
    float flexibleHeight_ = -1.0f;
    int layoutPriority_ = 1;
};

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
    ENGINE_OBJECT(ContentSizeFitter, Behaviour)

#define ENGINE_FIT_MODE_VALUES(x) x(Unconstrained, = 0) x(MinSize, = 1) x(PreferredSize, = 2)
    ENGINE_ENUM_DECLARE(FitMode, ENGINE_FIT_MODE_VALUES);

    FitMode horizontalFit() const noexcept { return horizontalFit_; }
    void SetHorizontalFit(FitMode m);
    FitMode verticalFit() const noexcept { return verticalFit_; }
    void SetVerticalFit(FitMode m);

    void SetLayoutHorizontal() override { FitAlongAxis(0); }
    void SetLayoutVertical() override { FitAlongAxis(1); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void FitAlongAxis(int axis);
    void SetFit(FitMode& field, FitMode value, const char* member);
    void SetDirty();

    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};
ENGINE_ENUM_TABLE(ContentSizeFitter::FitMode, ENGINE_FIT_MODE_VALUES);

}  // namespace engine
