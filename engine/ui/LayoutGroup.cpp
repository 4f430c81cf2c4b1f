/*
 * Places the children of an object in a row, a column or a grid and reports how much room they
 * need. The horizontal measuring pass gathers the children that take part into a list the three
 * later passes reuse, so it has to run first. Measuring stores totals per axis, padding included;
 * setting turns the rectangle's actual size into positions and sizes. Rows and columns share one
 * algorithm, steered by an axis and a direction flag, while the grid sizes its cells in the
 * horizontal pass and places them in the vertical one.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Unlike std::clamp, this is defined when `lo` exceeds `hi`, and then `lo` wins: Clamp(90, 60, 50)
// is 60. A child whose minimum is larger than its upper limit therefore keeps its minimum.
float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

template <class E>
bool Known(E value, const char* member) {
    if (EnumFromInt<E>(static_cast<long long>(value))) return true;
    Debug::LogWarning(std::string(member) + ": " + std::to_string(static_cast<int>(value)) + " is not a valid value");
    return false;
}
}  // namespace

const RecordInfo& RectOffset::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<RectOffset>("RectOffset")
                                     .Field("left", &RectOffset::left)
                                     .Field("right", &RectOffset::right)
                                     .Field("top", &RectOffset::top)
                                     .Field("bottom", &RectOffset::bottom);
    return r;
}

const TypeInfo& LayoutGroup::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<LayoutGroup, Behaviour>("LayoutGroup")
                                      .Abstract()
                                      .Property("padding", &LayoutGroup::padding, &LayoutGroup::SetPadding)
                                      .Property("childAlignment", &LayoutGroup::childAlignment,
                                                &LayoutGroup::SetChildAlignment)
                                      .ReadOnlyProperty("minWidth", &LayoutGroup::minWidth)
                                      .ReadOnlyProperty("preferredWidth", &LayoutGroup::preferredWidth)
                                      .ReadOnlyProperty("flexibleWidth", &LayoutGroup::flexibleWidth)
                                      .ReadOnlyProperty("minHeight", &LayoutGroup::minHeight)
                                      .ReadOnlyProperty("preferredHeight", &LayoutGroup::preferredHeight)
                                      .ReadOnlyProperty("flexibleHeight", &LayoutGroup::flexibleHeight);
    return type;
}

void LayoutGroup::SetPadding(RectOffset p) { SetProperty(padding_, p); }

void LayoutGroup::SetChildAlignment(TextAnchor a) {
    if (Known(a, "LayoutGroup.childAlignment")) SetProperty(childAlignment_, a);
}

RectTransform* LayoutGroup::rect() const { return dynamic_cast<RectTransform*>(transform()); }

void LayoutGroup::SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(rect()); }

void LayoutGroup::OnEnable() { SetDirty(); }

void LayoutGroup::OnDisable() {
    // The parent's layout may have depended on this group's sizes.
    if (RectTransform* r = rect()) LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(r->parent()));
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    rectChildren_.clear();
    const RectTransform* r = rect();
    if (!r) return;
    for (int i = 0; i < r->childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(r->GetChild(i));
        // Inactive children take no slot, so hiding one closes the gap at the next rebuild.
        if (!child || !child->gameObject() || !child->gameObject()->activeInHierarchy()) continue;
        bool ignored = false;
        const GameObject& go = *child->gameObject();
        for (std::size_t k = 0; k < go.componentCount() && !ignored; ++k) {
            Component* c = go.GetComponentAtIndex(k);
            const auto* ignorer = dynamic_cast<const ILayoutIgnorer*>(c);
            const auto* b = dynamic_cast<const Behaviour*>(c);
            // A disabled ignorer has no effect, and one true answer is enough to leave the child
            // out, which also ends the loop. A null component is harmless here, since both casts
            // then give null.
            ignored = ignorer && (!b || b->enabled()) && ignorer->ignoreLayout();
        }
        if (!ignored) rectChildren_.push_back(child);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment_);
    // Anchors are numbered row by row, three to a row: value 5 gives 5 % 3 = 2, so 1.0 across, and
    // 5 / 3 = 1, so 0.5 down.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    const RectTransform* r = rect();
    const float available = r ? (axis == 0 ? r->rect().width : r->rect().height) : 0.0f;
    // The surplus is shared out by alignment: a width of 100 with 10 of padding on each side and
    // 40 of content leaves 40, so centred content starts at 10 + 20 = 30. Content that is too
    // large makes the surplus negative, which moves the start back instead, except at alignment 0.
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, child.sizeDelta()[axis]);
}

// ---------------------------------------------------------------------------------------------

const TypeInfo& HorizontalOrVerticalLayoutGroup::StaticType() {
    using G = HorizontalOrVerticalLayoutGroup;
    static const TypeInfo& type = TypeInfo::Build<G, LayoutGroup>("HorizontalOrVerticalLayoutGroup")
                                      .Abstract()
                                      .Property("spacing", &G::spacing, &G::SetSpacing)
                                      .Property("childForceExpandWidth", &G::childForceExpandWidth,
                                                &G::SetChildForceExpandWidth)
                                      .Property("childForceExpandHeight", &G::childForceExpandHeight,
                                                &G::SetChildForceExpandHeight)
                                      .Property("childControlWidth", &G::childControlWidth, &G::SetChildControlWidth)
                                      .Property("childControlHeight", &G::childControlHeight, &G::SetChildControlHeight);
    return type;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // An uncontrolled child counts with its current size as both minimum and preferred, so it can
    // be neither squeezed nor stretched.
    if (!controlSize) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force-expand also reaches uncontrolled children: their slot grows while they keep their own
    // size. A child that already asks for more than 1 keeps its larger share.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    const bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0.0f;
    // Across a row (heights of a horizontal group) the largest child counts; along it they add up.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (const RectTransform* child : rectChildren()) {
        float min = 0, preferred = 0, flexible = 0;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            // The padding is the starting value, so an empty group asks for that alone. Heights of
            // 30 and 50 with 10 of padding in total give 40 and then 60.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !rectChildren().empty()) {
        // Each child added one spacing, but n children have n - 1 gaps: 30 and 50 with spacing 10
        // add up to 100, and the last gap comes off to leave 90. An empty group added none, so
        // there is nothing to take back.
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // SetChildrenAlongAxis divides by preferred minus minimum and relies on it not being negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const RectTransform* r = rect();
    if (!r) return;
    const float size = axis == 0 ? r->rect().width : r->rect().height;
    const bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    const float alignment = GetAlignmentOnAxis(axis);
    const float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    if (alongOtherAxis) {
        // With a size of 100 and padding of 20, a child with minimum 30 and preferred size 50 gets
        // 50, or the full 80 once it is flexible. A minimum of 95 would win over both and run into
        // the padding.
        const float inner = size - combinedPadding;
        for (RectTransform* child : rectChildren()) {
            float min = 0, preferred = 0, flexible = 0;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            // A flexible child takes the whole cross size; others stay between min and preferred.
            const float required = Clamp(inner, min, flexible > 0.0f ? size : preferred);
            const float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // The slot may be larger than the child, which is then aligned inside it: a slot
                // of 80 holding a child of 50 at alignment 0.5 shifts it by 15.
                const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - GetTotalPreferredSize(axis);
    // Spare room is used in one of two ways. Without flexible children the whole line is moved by
    // the alignment; otherwise the line starts at the padding and the room is split by flexible
    // weight. With 40 to spare and weights 1 and 3, one unit of weight is worth 10, so the
    // children gain 10 and 30.
    if (surplus > 0.0f) {
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    // Between the total minimum and the total preferred size, every child gets the same share of
    // the way from its minimum to its preferred size.
    float minMaxLerp = 0.0f;
    // Equal totals would mean dividing by zero, and the factor can stay 0 because no child then
    // has anything between minimum and preferred. With totals of 50 and 90 and a size of 70 the
    // factor is 0.5. In a rectangle below the total minimum it is clamped to 0, so children keep
    // their minimum and run over the edge.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)),
                           0.0f, 1.0f);
    for (RectTransform* child : rectChildren()) {
        float min = 0, preferred = 0, flexible = 0;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Blending and growth do not compete: the flexible part counts just when there is a
        // surplus, and by then the blend has already reached the preferred size.
        const float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child does not
        // pull its neighbours in.
        pos += childSize + spacing_;
    }
}

const TypeInfo& HorizontalLayoutGroup::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>("HorizontalLayoutGroup");
    return type;
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
// Reads the child list left by the horizontal pass; called on its own, it would measure an old
// list.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

const TypeInfo& VerticalLayoutGroup::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>("VerticalLayoutGroup");
    return type;
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------------------------------------

const TypeInfo& GridLayoutGroup::StaticType() {
    using G = GridLayoutGroup;
    static const TypeInfo& type = TypeInfo::Build<G, LayoutGroup>("GridLayoutGroup")
                                      .Property("startCorner", &G::startCorner, &G::SetStartCorner)
                                      .Property("startAxis", &G::startAxis, &G::SetStartAxis)
                                      .Property("cellSize", &G::cellSize, &G::SetCellSize)
                                      .Property("spacing", &G::spacing, &G::SetSpacing)
                                      .Property("constraint", &G::constraint, &G::SetConstraint)
                                      .Property("constraintCount", &G::constraintCount, &G::SetConstraintCount);
    return type;
}

void GridLayoutGroup::SetStartCorner(Corner c) {
    if (Known(c, "GridLayoutGroup.startCorner")) SetProperty(startCorner_, c);
}
void GridLayoutGroup::SetStartAxis(Axis a) {
    if (Known(a, "GridLayoutGroup.startAxis")) SetProperty(startAxis_, a);
}
void GridLayoutGroup::SetConstraint(Constraint c) {
    if (Known(c, "GridLayoutGroup.constraint")) SetProperty(constraint_, c);
}

namespace {
int CeilCount(float v) { return static_cast<int>(std::ceil(v)); }

// How many cells of `cell` with `spacing` fit in `space` (at least 1; no limit when a cell
// takes no room).
int CellsThatFit(float space, float cell, float spacing) {
    // Negative spacing can cancel out the cell size, and dividing by 0 or less would give a
    // meaningless count. The negated test also catches NaN.
    if (!(cell + spacing > 0.0f)) return INT_MAX;
    // The last cell needs no spacing after it, so one spacing is added to the space: 320 with
    // cells of 100 and spacing 10 gives 330 / 110 = 3, where 320 / 110 would give 2. The 0.001
    // absorbs rounding when the cells fit exactly.
    const float n = std::floor((space + spacing + 0.001f) / (cell + spacing));
    // The limit is tested before the cast, since converting an out-of-range float to int is
    // undefined. A result of at least 1 keeps callers from dividing by zero.
    return n >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(n));
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        // 7 children in 3 rows need ceil(2.333 - 0.001) = 3 columns, and 6 need ceil(1.999) = 2.
        // Taking off 0.001 stops a quotient rounded slightly up from costing an extra column.
        minColumns = preferredColumns = CeilCount(static_cast<float>(count) / static_cast<float>(constraintCount_) - 0.001f);
    } else {
        // One column is the least the grid can work with; the preferred shape is a roughly square
        // block, so 10 children give ceil(3.16) = 4 columns.
        minColumns = 1;
        preferredColumns = CeilCount(std::sqrt(static_cast<float>(count)));
    }
    const float pad = static_cast<float>(padding().horizontal());
    // One spacing too many is taken off: padding 20, cell 100, spacing 10 and 3 columns give 20 +
    // 330 - 10 = 340. Flexible is -1, so the grid has no say on growth and another element can
    // decide it.
    SetLayoutInputForAxis(pad + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
                          pad + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilCount(static_cast<float>(count) / static_cast<float>(constraintCount_) - 0.001f);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        // Rows depend on how many columns fit the width now set, which is why the horizontal
        // setting pass has to come before this one.
        const float width = rect() ? rect()->rect().width : 0.0f;
        const int columns =
            CellsThatFit(width - static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
        minRows = CeilCount(static_cast<float>(count) / static_cast<float>(columns));
    }
    const float space = static_cast<float>(padding().vertical()) + (cellSize_.y + spacing_.y) * static_cast<float>(minRows) -
                        spacing_.y;
    // Minimum and preferred are the same because the row count leaves nothing to choose.
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const std::vector<RectTransform*>& children = rectChildren();
    // Placing waits for the vertical pass because, in flexible mode, the number of rows that fit
    // depends on the final height.
    if (axis == 0) {
        // Cells are anchored to the top-left and sized first; the vertical pass places them.
        for (RectTransform* child : children) {
            child->SetAnchorMin({0.0f, 1.0f});
            child->SetAnchorMax({0.0f, 1.0f});
            child->SetSizeDelta(cellSize_);
        }
        return;
    }
    const RectTransform* r = rect();
    const int count = static_cast<int>(children.size());
    // The clamps below need an upper bound of at least 1, so an empty grid leaves here.
    if (!r || count == 0) return;
    const float width = r->rect().width, height = r->rect().height;
    int cellsX = 1, cellsY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellsX = constraintCount_;
        if (count > cellsX) cellsY = count / cellsX + (count % cellsX > 0 ? 1 : 0);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellsY = constraintCount_;
        if (count > cellsY) cellsX = count / cellsY + (count % cellsY > 0 ? 1 : 0);
    } else {
        cellsX = CellsThatFit(width - static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
        cellsY = CellsThatFit(height - static_cast<float>(padding().vertical()), cellSize_.y, spacing_.y);
    }
    // The corner's value works as two bits: the low one starts from the right, the high one from
    // the bottom, so 3 fills from the bottom right.
    const int cornerX = static_cast<int>(startCorner_) % 2;
    const int cornerY = static_cast<int>(startCorner_) / 2;
    int perMainAxis = 0, actualX = 0, actualY = 0;
    if (startAxis_ == Axis::Horizontal) {
        perMainAxis = cellsX;
        // The block is cut down to the cells in use, so alignment works on what is occupied: room
        // for 5 columns with 3 children counts as 3 columns and 1 row.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, std::max(1, CeilCount(static_cast<float>(count) / static_cast<float>(perMainAxis))));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, std::max(1, CeilCount(static_cast<float>(count) / static_cast<float>(perMainAxis))));
    }
    const Vector2 required{static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
                           static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (startAxis_ == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirroring runs within the used block: with 3 columns, column 0 becomes 2 and column 2
        // becomes 0.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0,
                          start.x + (cellSize_.x + spacing_.x) * static_cast<float>(x), cellSize_.x);
        SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1,
                          start.y + (cellSize_.y + spacing_.y) * static_cast<float>(y), cellSize_.y);
    }
}

}  // namespace engine
