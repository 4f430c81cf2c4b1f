/*
 * Declares a base that gathers children and keeps the computed sizes, and the row, column and grid
 * groups built on it. Sizes are kept per axis, with 0 for width and 1 for height: the calculate
 * passes supply them, the size getters hand them out, and the set passes are there to place the
 * children. The setters that go through SetProperty ask for a rebuild only when a value really
 * changes.
 */
#pragma once
// Layout groups: place the active children of their object in a row, a column or a grid,
// and report the size that arrangement needs (so a fitter or an outer group can size them).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextEnums.h"

namespace engine {

// Padding inside a group's rectangle.
struct RectOffset {
    // Whole units for each side, with no lower limit enforced here. horizontal() adds the two
    // sides, so left 4 and right 6 take 10 from the width.
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const noexcept { return left + right; }
    int vertical() const noexcept { return top + bottom; }
    // Compares member by member, which a template such as SetProperty needs to tell two paddings
    // apart.
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
    static const RecordInfo& StaticRecord();
};

// Being both an element with sizes and a group that arranges others is what lets groups nest. Only
// the horizontal calculate pass is overridden here; the vertical one and both set passes are left
// to the derived groups.
class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutGroup {
    ENGINE_OBJECT(LayoutGroup, Behaviour)

    const RectOffset& padding() const noexcept { return padding_; }
    void SetPadding(RectOffset p);
    TextAnchor childAlignment() const noexcept { return childAlignment_; }
    void SetChildAlignment(TextAnchor a);

    // Collects the children laid out: active, with a RectTransform, not ignoring layout.
    void CalculateLayoutInputHorizontal() override;
    // These six getters compute nothing: they return whatever was last stored for the axis, so
    // they are only as fresh as the last calculate pass.
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    // Refers to the group's own vector, not a copy, so its contents change when the group collects
    // its children again.
    const std::vector<RectTransform*>& rectChildren() const noexcept { return rectChildren_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    RectTransform* rect() const;
    // The totals are private, so a derived group has to hand over its sizes through this call, one
    // axis at a time.
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // Where content `requiredSpaceWithoutPadding` long starts along the axis, by childAlignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    // Anchors the child to the group's top-left on that axis, `pos` in, `size` long.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    // Marks this group's layout for the next rebuild.
    void SetDirty();

    // T is deduced from both arguments, so the field and the value must have exactly the same
    // type, with == and assignment.
    template <class T>
    void SetProperty(T& field, T value) {
        // Leaving early spares a rebuild when nothing changed. A NaN float never equals itself, so
        // setting one marks the layout every time.
        if (field == value) return;
        field = value;
        SetDirty();
    }

private:
    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> rectChildren_;
    // One vector per quantity, indexed by axis, so code with an `axis` argument can pick width or
    // height without branching.
    Vector2 totalMin_{};
    Vector2 totalPreferred_{};
    Vector2 totalFlexible_{};
};

// `axis` and `isVertical` are separate arguments because both kinds of group are handled on both
// axes: axis 1 is the stacking direction of a column but the cross direction of a row.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    ENGINE_OBJECT(HorizontalOrVerticalLayoutGroup, LayoutGroup)

    float spacing() const noexcept { return spacing_; }
    void SetSpacing(float v) { SetProperty(spacing_, v); }
    bool childForceExpandWidth() const noexcept { return childForceExpandWidth_; }
    void SetChildForceExpandWidth(bool v) { SetProperty(childForceExpandWidth_, v); }
    bool childForceExpandHeight() const noexcept { return childForceExpandHeight_; }
    void SetChildForceExpandHeight(bool v) { SetProperty(childForceExpandHeight_, v); }
    bool childControlWidth() const noexcept { return childControlWidth_; }
    void SetChildControlWidth(bool v) { SetProperty(childControlWidth_, v); }
    bool childControlHeight() const noexcept { return childControlHeight_; }
    void SetChildControlHeight(bool v) { SetProperty(childControlHeight_, v); }

protected:
    // Totals along `axis` for a row (isVertical false) or a column.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    // Results come back through the three references. controlSize and forceExpand are passed in
    // because the class keeps separate flags for width and height.
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;

    float spacing_ = 0.0f;
    bool childForceExpandWidth_ = true;
    bool childForceExpandHeight_ = true;
    bool childControlWidth_ = true;
    bool childControlHeight_ = true;
};

// Has no fields of its own; its settings live in the base, and it only overrides the four layout
// passes.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_OBJECT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_OBJECT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// Derives straight from LayoutGroup, so it has none of the row and column flags for controlling or
// expanding children. Its spacing is a vector because a grid has gaps on both axes.
class GridLayoutGroup : public LayoutGroup {
    ENGINE_OBJECT(GridLayoutGroup, LayoutGroup)

#define ENGINE_GRID_CORNER_VALUES(x) x(UpperLeft, = 0) x(UpperRight, = 1) x(LowerLeft, = 2) x(LowerRight, = 3)
    ENGINE_ENUM_DECLARE(Corner, ENGINE_GRID_CORNER_VALUES);
// The value lists are macros because each is expanded twice, here to declare the enum and after
// the class for its table, so a new value is added in one place.
#define ENGINE_GRID_AXIS_VALUES(x) x(Horizontal, = 0) x(Vertical, = 1)
    ENGINE_ENUM_DECLARE(Axis, ENGINE_GRID_AXIS_VALUES);
#define ENGINE_GRID_CONSTRAINT_VALUES(x) x(Flexible, = 0) x(FixedColumnCount, = 1) x(FixedRowCount, = 2)
    ENGINE_ENUM_DECLARE(Constraint, ENGINE_GRID_CONSTRAINT_VALUES);

    Corner startCorner() const noexcept { return startCorner_; }
    void SetStartCorner(Corner c);
    Axis startAxis() const noexcept { return startAxis_; }
    void SetStartAxis(Axis a);
    Vector2 cellSize() const noexcept { return cellSize_; }
    void SetCellSize(Vector2 v) { SetProperty(cellSize_, v); }
    Vector2 spacing() const noexcept { return spacing_; }
    void SetSpacing(Vector2 v) { SetProperty(spacing_, v); }
    Constraint constraint() const noexcept { return constraint_; }
    void SetConstraint(Constraint c);
    // At least 1.
    int constraintCount() const noexcept { return constraintCount_; }
    // The clamp comes before the comparison: 0 or -5 becomes 1, and counts as no change if 1 is
    // already stored. The count is kept whatever the constraint is, even Flexible.
    void SetConstraintCount(int n) { SetProperty(constraintCount_, n < 1 ? 1 : n); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);

    // Corner numbers split into two parts: value % 2 is 1 on the right and value / 2 is 1 at the
    // bottom, so LowerRight (3) gives 1 and 1.
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Vector2 cellSize_{100.0f, 100.0f};
    Vector2 spacing_{};
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};
ENGINE_ENUM_TABLE(GridLayoutGroup::Corner, ENGINE_GRID_CORNER_VALUES);
ENGINE_ENUM_TABLE(GridLayoutGroup::Axis, ENGINE_GRID_AXIS_VALUES);
ENGINE_ENUM_TABLE(GridLayoutGroup::Constraint, ENGINE_GRID_CONSTRAINT_VALUES);

}  // namespace engine
