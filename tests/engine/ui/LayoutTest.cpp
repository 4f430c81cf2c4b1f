/*
 * Checks the sizes and positions that layout groups, size fitters and layout elements give their
 * rectangles. A typical test builds a small tree, sets the properties, rebuilds with
 * LayoutRebuilder and compares sizes and top-left offsets with numbers worked out by hand. A
 * rebuild settles widths before heights, since a wrapped text needs its width to know its height.
 * Later tests leave out the explicit rebuild and check that a change only marks the layout until a
 * canvas update or a frame settles it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUITypes(); }

    static RectTransform* MakeRect(const std::string& name, Transform* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        // The type passed to Create makes this cast succeed. The pointer is used after the local
        // Ref has ended, so the object must live on without it.
        return dynamic_cast<RectTransform*>(go->transform());
    }
    template <class T>
    static T* Add(RectTransform* rt) {
        return rt->gameObject()->AddComponent<T>();
    }
    // A child's top-left corner measured from its parent's top-left, x right and y down.
    static Vector2 Offset(const RectTransform* child) {
        const auto* parent = dynamic_cast<const RectTransform*>(child->parent());
        const Rect p = parent->rect();
        const Rect c = child->rect();
        const Vector3 at = child->localPosition();
        // Rects are measured from each pivot with y up, so y is turned round. With centred pivots,
        // a parent 90 high has yMax 45; a child 16 high at y 32 has its top at 40, which gives an
        // offset of 5.
        return {at.x + c.xMin() - p.xMin(), p.yMax() - (at.y + c.yMax())};
    }
    static Vector2 Size(const RectTransform* rt) { return {rt->rect().width, rt->rect().height}; }
    static Text* Label(RectTransform* parent, const std::string& name, const std::string& text, int size) {
        Text* t = Add<Text>(MakeRect(name, parent));
        t->SetFontSize(size);
        t->SetText(text);
        return t;
    }

    // A member, so the engine has started before SetUp registers the types and ends after each
    // test.
    ScopedEngine engine_;
};

// The argument is evaluated once, into a_. The do/while (0) makes the macro a single statement, so
// it can stand under an if without braces.
#define EXPECT_VEC2(actual, ex, ey)         \
    do {                                    \
        const Vector2 a_ = (actual);        \
        EXPECT_NEAR(a_.x, (ex), 1e-3f);     \
        EXPECT_NEAR(a_.y, (ey), 1e-3f);     \
    } while (0)

// A column of labels under a fitter: one call sizes the column to its labels, and the
// wrapped label measures its height at the width the horizontal pass gave it.
TEST_F(LayoutTest, ColumnUnderAFitterIsRebuiltAtOnce) {
    RectTransform* column = MakeRect("Column");
    column->SetSizeDelta({200, 100});
    auto* group = Add<VerticalLayoutGroup>(column);
    group->SetPadding({10, 10, 5, 5});
    group->SetSpacing(4);
    // Without forced expansion the children keep their preferred sizes, and spare room is not
    // handed out to them.
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    auto* fitter = Add<ContentSizeFitter>(column);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Text* a = Label(column, "A", "abc", 16);                  // 17 dots of 2: 34 x 16
    Text* b = Label(column, "B", "xy", 24);                   // 11 dots of 3: 33 x 24
    Text* c = Label(column, "C", "aaaa bbbb cccc dddd", 16);  // 226 wide: wraps at 180 into 2 lines
    // Nothing has been laid out yet: setting the properties alone leaves the column at its old
    // height.
    EXPECT_FLOAT_EQ(column->rect().height, 100.0f);

    LayoutRebuilder::ForceRebuildLayoutImmediate(column);

    EXPECT_FLOAT_EQ(column->rect().width, 200.0f);  // unconstrained across
    EXPECT_FLOAT_EQ(column->rect().height, 5 + 16 + 4 + 24 + 4 + 32 + 5);
    EXPECT_VEC2(Size(a->rectTransform()), 34, 16);
    EXPECT_VEC2(Size(b->rectTransform()), 33, 24);
    // The column offers 200 - 20 = 180, less than the 226 the label would like, so it gets 180 and
    // needs two lines of 16. Measuring the height before the width was set would have given one
    // line.
    EXPECT_VEC2(Size(c->rectTransform()), 180, 32);
    EXPECT_VEC2(Offset(a->rectTransform()), 10, 5);
    // Top padding, the first label and one gap: 5 + 16 + 4 = 25. The third label follows at 25 +
    // 24 + 4 = 53.
    EXPECT_VEC2(Offset(b->rectTransform()), 10, 25);
    EXPECT_VEC2(Offset(c->rectTransform()), 10, 53);
    EXPECT_FLOAT_EQ(group->preferredHeight(), 90.0f);
    // The preferred width counts the widest label unwrapped, plus both paddings. It stays 246
    // although the column is only 200 wide.
    EXPECT_FLOAT_EQ(group->preferredWidth(), 20 + 226);
}

struct RowCase {
    const char* name;
    float width;
    bool controlWidth;
    bool forceExpand;
    TextAnchor alignment;
    float spacing;
    int padLeft, padRight;
    // Per child: min, preferred, flexible (LayoutElement values; -1: none), or with
    // controlWidth off the child's own width (preferred).
    std::vector<std::array<float, 3>> children;
    // One entry per child, in the order of `children`; positions are measured from the row's left
    // edge, padding included.
    std::vector<float> expectX, expectWidth;
};

TEST_F(LayoutTest, RowSharesItsWidthByMinPreferredAndFlexibleSizes) {
    // In the third case the minimums add up to 75 and the preferred widths to 200, so 150 lies
    // (150 - 75) / 125 = 0.6 of the way: 25 + 0.6 * 25 = 40 and 25 + 0.6 * 75 = 70. In the
    // flexible case the 150 left over is split 1 : 2 : 0, which gives 50 + 50, 50 + 100 and 50.
    const std::vector<RowCase> cases = {
        {"force expand shares equally", 300, true, true, TextAnchor::UpperLeft, 0, 0, 0,
         {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}, {0, 100, 200}, {100, 100, 100}},
        {"surplus without flexible aligns the block", 300, true, false, TextAnchor::UpperCenter, 0, 0, 0,
         {{-1, 50, -1}, {-1, 100, -1}, {-1, 50, -1}}, {50, 100, 200}, {50, 100, 50}},
        {"between min and preferred every child moves the same share", 150, true, false, TextAnchor::UpperLeft, 0, 0,
         0, {{25, 50, -1}, {25, 100, -1}, {25, 50, -1}}, {0, 40, 110}, {40, 70, 40}},
        {"below the minimum children keep their minimum", 50, true, false, TextAnchor::UpperLeft, 0, 0, 0,
         {{25, 50, -1}, {25, 100, -1}}, {0, 25}, {25, 25}},
        {"surplus goes by flexible weight", 300, true, false, TextAnchor::UpperLeft, 0, 0, 0,
         {{-1, 50, 1}, {-1, 50, 2}, {-1, 50, 0}}, {0, 100, 250}, {100, 150, 50}},
        {"padding and spacing come off first", 300, true, true, TextAnchor::UpperLeft, 10, 5, 5,
         {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}, {5, 105, 205}, {90, 90, 90}},
        {"uncontrolled children keep their width, aligned right", 300, false, false, TextAnchor::MiddleRight, 0, 0, 0,
         {{-1, 40, -1}, {-1, 40, -1}, {-1, 40, -1}}, {180, 220, 260}, {40, 40, 40}},
    };
    for (const RowCase& tc : cases) {
        // Names the case in a failure message, since the same checks run for each of them.
        SCOPED_TRACE(tc.name);
        RectTransform* row = MakeRect(std::string("Row ") + tc.name);
        row->SetSizeDelta({tc.width, 40});
        auto* group = Add<HorizontalLayoutGroup>(row);
        group->SetChildControlWidth(tc.controlWidth);
        // Height control follows the width flag, and forced expansion of heights stays at its
        // default. The two height checks at the end rest on both.
        group->SetChildControlHeight(tc.controlWidth);
        group->SetChildForceExpandWidth(tc.forceExpand);
        group->SetChildAlignment(tc.alignment);
        group->SetSpacing(tc.spacing);
        // With 5 on each side and two gaps of 10, 300 leaves 270, or 90 per child, so the second
        // starts at 5 + 90 + 10 = 105.
        group->SetPadding({tc.padLeft, tc.padRight, 0, 0});
        std::vector<RectTransform*> kids;
        for (const auto& v : tc.children) {
            RectTransform* kid = MakeRect("Cell", row);
            if (tc.controlWidth) {
                auto* e = Add<LayoutElement>(kid);
                e->SetMinWidth(v[0]);
                e->SetPreferredWidth(v[1]);
                e->SetFlexibleWidth(v[2]);
            } else {
                // Without control the group reads the child's own width, so only the middle value
                // of the case counts. Three children of 40 leave 180 free, and that is where a
                // right-aligned block starts.
                kid->SetSizeDelta({v[1], 10});
            }
            kids.push_back(kid);
        }
        LayoutRebuilder::ForceRebuildLayoutImmediate(row);
        for (std::size_t i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(Offset(kids[i]).x, tc.expectX[i], 1e-3f);
            EXPECT_NEAR(kids[i]->rect().width, tc.expectWidth[i], 1e-3f);
            // Across the row: force-expanded heights fill it; without control they stay and
            // are aligned in it.
            if (tc.controlWidth)
                EXPECT_NEAR(kids[i]->rect().height, 40.0f, 1e-3f);
            else
                EXPECT_NEAR(Offset(kids[i]).y, 15.0f, 1e-3f);  // middle of 40 for a 10 high child
        }
    }
}

// Simple and filled images ask for their sprite's size; sliced ones, and images without a
// sprite, for nothing. A new sprite marks the row.
TEST_F(LayoutTest, ImagesAskForTheirSpritesSize) {
    Texture2D texture{64, 32};
    std::unique_ptr<Sprite> sprite = Sprite::Create(&texture, {0, 0, 48, 24}, {0.5f, 0.5f});
    RectTransform* row = MakeRect("Row");
    row->SetSizeDelta({300, 40});
    auto* group = Add<HorizontalLayoutGroup>(row);
    // Forced expansion would hand the row's spare width to the children and hide what each image
    // asked for.
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    struct Case {
        Image::Type type;
        bool sprite;
        Vector2 expect;
    };
    const Case cases[] = {{Image::Type::Simple, true, {48, 24}},
                          {Image::Type::Filled, true, {48, 24}},
                          {Image::Type::Sliced, true, {0, 0}},
                          {Image::Type::Simple, false, {0, 0}}};
    std::vector<RectTransform*> kids;
    for (const Case& c : cases) {
        RectTransform* kid = MakeRect("Icon", row);
        auto* image = Add<Image>(kid);
        image->SetType(c.type);
        // The last case leaves its image without a sprite, and the step after the loop uses that
        // image again.
        if (c.sprite) image->SetSprite(AssetRef{"Assets/UI/icon.png", Ref<Object>(sprite.get())});
        kids.push_back(kid);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_VEC2(Size(kids[i]), cases[i].expect.x, cases[i].expect.y);
    }
    // This image is Simple and had no size to ask for, so the new sprite changes its preferred
    // size from 0 x 0 to 48 x 24.
    kids.back()->gameObject()->GetComponent<Image>()->SetSprite(AssetRef{"Assets/UI/icon.png", Ref<Object>(sprite.get())});
    EXPECT_TRUE(LayoutRebuilder::HasDirty());
    // Only marked layouts are rebuilt here, so the new size below also proves that the right row
    // was marked.
    LayoutRebuilder::RebuildDirty();
    EXPECT_VEC2(Size(kids.back()), 48, 24);
}

TEST_F(LayoutTest, IgnoredAndInactiveChildrenAreLeftOut) {
    RectTransform* row = MakeRect("Row");
    row->SetSizeDelta({300, 20});
    // Left at its defaults, which share out the whole width and stretch the children to the row's
    // height.
    Add<HorizontalLayoutGroup>(row);
    RectTransform* a = MakeRect("A", row);
    RectTransform* ignored = MakeRect("Ignored", row);
    RectTransform* hidden = MakeRect("Hidden", row);
    RectTransform* b = MakeRect("B", row);
    ignored->SetSizeDelta({7, 7});
    Add<LayoutElement>(ignored)->SetIgnoreLayout(true);
    hidden->gameObject()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // Only A and B take part, so each gets 300 / 2 = 150. B starts right after A, although two
    // other children stand between them in the hierarchy.
    EXPECT_VEC2(Size(a), 150, 20);
    EXPECT_VEC2(Size(b), 150, 20);
    EXPECT_NEAR(Offset(b).x, 150.0f, 1e-3f);
    EXPECT_VEC2(Size(ignored), 7, 7);  // not touched
}

// A column of rows, each row a group of its own: one rebuild of the column sizes the rows from
// their cells and the column from its rows.
TEST_F(LayoutTest, NestedGroupsAreRebuiltInsideOut) {
    RectTransform* column = MakeRect("Column");
    auto* outer = Add<VerticalLayoutGroup>(column);
    outer->SetPadding({2, 2, 2, 2});
    outer->SetSpacing(3);
    outer->SetChildForceExpandWidth(false);
    outer->SetChildForceExpandHeight(false);
    auto* fitter = Add<ContentSizeFitter>(column);
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto makeRow = [&](const char* name, Vector2 first, Vector2 second) {
        RectTransform* row = MakeRect(name, column);
        auto* g = Add<HorizontalLayoutGroup>(row);
        g->SetSpacing(5);
        g->SetChildForceExpandWidth(false);
        g->SetChildForceExpandHeight(false);
        std::vector<RectTransform*> cells;
        // Only preferred sizes are set. A row is therefore as wide as its cells and the gap, 30 +
        // 5 + 40 = 75, and as high as its tallest cell.
        for (Vector2 size : {first, second}) {
            RectTransform* cell = MakeRect("Cell", row);
            auto* e = Add<LayoutElement>(cell);
            e->SetPreferredWidth(size.x);
            e->SetPreferredHeight(size.y);
            cells.push_back(cell);
        }
        // The row comes back with its cells, so the checks can reach both levels of the nesting.
        return std::pair{row, cells};
    };
    auto [row1, cells1] = makeRow("Row1", {30, 20}, {40, 10});
    auto [row2, cells2] = makeRow("Row2", {50, 15}, {10, 25});

    LayoutRebuilder::ForceRebuildLayoutImmediate(column);

    // The wider row decides the column's width, and both row heights and the gap add up to its
    // height: 79 x 52. This needs the rows' sizes to be known before the column's.
    EXPECT_VEC2(Size(column), 2 + 75 + 2, 2 + 20 + 3 + 25 + 2);
    EXPECT_VEC2(Size(row1), 75, 20);
    // The second row keeps its own 50 + 5 + 10 = 65 and is not stretched to the 75 of the first,
    // because the column does not force expansion.
    EXPECT_VEC2(Size(row2), 65, 25);
    EXPECT_VEC2(Offset(row1), 2, 2);
    EXPECT_VEC2(Offset(row2), 2, 25);
    // After the first cell and the gap: 50 + 5 = 55, measured inside the row and not inside the
    // column.
    EXPECT_VEC2(Offset(cells2[1]), 55, 0);
    EXPECT_VEC2(Size(cells2[1]), 10, 25);
    EXPECT_VEC2(Size(cells1[1]), 40, 10);
}

struct GridCase {
    const char* name;
    GridLayoutGroup::Constraint constraint;
    int count;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    float width;  // 0: fitted to the preferred width
    Vector2 expectSize;
    // (column, row) of child 0 and of the last child.
    Vector2 first, last;
};

// Five cells in two columns need three rows: 1 + 20 + 2 + 20 + 1 = 44 wide and 1 + 3 * 10 + 2 * 3
// + 1 = 38 high. From the lower right along the vertical axis, children 0 to 2 climb the right
// column from row 2 to row 0. Child 3 starts the left column at row 2, so child 4 lands at (0, 1).
TEST_F(LayoutTest, GridPlacesCellsByConstraintCornerAndAxis) {
    using C = GridLayoutGroup::Constraint;
    using K = GridLayoutGroup::Corner;
    using A = GridLayoutGroup::Axis;
    // Cells 20 x 10, spacing 2 x 3, padding 1: a column is 22 wide, a row 13 high.
    const std::vector<GridCase> cases = {
        {"two columns", C::FixedColumnCount, 5, K::UpperLeft, A::Horizontal, 0, {44, 38}, {0, 0}, {0, 2}},
        {"two rows", C::FixedRowCount, 5, K::UpperLeft, A::Horizontal, 0, {66, 25}, {0, 0}, {1, 1}},
        {"as many columns as fit", C::Flexible, 5, K::UpperLeft, A::Horizontal, 70, {70, 25}, {0, 0}, {1, 1}},
        {"from the lower right, down first", C::FixedColumnCount, 5, K::LowerRight, A::Vertical, 0, {44, 38}, {1, 2},
         {0, 1}},
    };
    for (const GridCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        RectTransform* grid = MakeRect("Grid");
        grid->SetSizeDelta({tc.width, 0});
        auto* g = Add<GridLayoutGroup>(grid);
        g->SetCellSize({20, 10});
        g->SetSpacing({2, 3});
        g->SetPadding({1, 1, 1, 1});
        g->SetConstraint(tc.constraint);
        // Set for the flexible grid too, which must ignore it: a width of 70 holds three columns,
        // 2 + 60 + 4 = 66, and not two.
        g->SetConstraintCount(2);
        g->SetStartCorner(tc.corner);
        g->SetStartAxis(tc.axis);
        auto* fitter = Add<ContentSizeFitter>(grid);
        // The flexible case keeps its given width, since the number of columns is worked out from
        // it.
        if (tc.width == 0) fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        std::vector<RectTransform*> cells;
        for (int i = 0; i < tc.count; ++i) cells.push_back(MakeRect("Cell", grid));

        LayoutRebuilder::ForceRebuildLayoutImmediate(grid);

        EXPECT_VEC2(Size(grid), tc.expectSize.x, tc.expectSize.y);
        EXPECT_VEC2(Size(cells[0]), 20, 10);
        // Padding plus whole steps: column 1 starts at 1 + 22 = 23 and row 2 at 1 + 2 * 13 = 27.
        EXPECT_VEC2(Offset(cells[0]), 1 + 22 * tc.first.x, 1 + 13 * tc.first.y);
        EXPECT_VEC2(Offset(cells.back()), 1 + 22 * tc.last.x, 1 + 13 * tc.last.y);
    }
}

TEST_F(LayoutTest, GridWithoutRoomPerCellOrCountStaysFinite) {
    RectTransform* grid = MakeRect("Grid");
    auto* g = Add<GridLayoutGroup>(grid);
    g->SetConstraintCount(0);  // at least one column
    EXPECT_EQ(g->constraintCount(), 1);
    // The constraint is still Flexible, so the columns are counted by dividing the width by the
    // cell's step. Cells of no size must not let that division spoil the positions.
    g->SetCellSize({0, 0});
    for (int i = 0; i < 3; ++i) MakeRect("Cell", grid);
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    for (int i = 0; i < 3; ++i) {
        const Vector2 at = Offset(dynamic_cast<RectTransform*>(grid->GetChild(i)));
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    }
    // An empty grid has nothing to place.
    RectTransform* empty = MakeRect("Empty");
    Add<GridLayoutGroup>(empty);
    LayoutRebuilder::ForceRebuildLayoutImmediate(empty);
    // The rectangle keeps the size it was created with, because a group places its children and
    // does not resize itself.
    EXPECT_VEC2(Size(empty), 100, 100);
}

TEST_F(LayoutTest, FitterModesAndElementPriority) {
    struct Case {
        const char* name;
        ContentSizeFitter::FitMode fit;
        float elementMinWidth;  // -1: no LayoutElement
        float expectWidth;
    };
    using F = ContentSizeFitter::FitMode;
    const Case cases[] = {
        {"unconstrained keeps the width", F::Unconstrained, -1, 100},
        {"min size of a text is 0", F::MinSize, -1, 0},
        {"preferred size of a text is its glyph extent", F::PreferredSize, -1, 23},
        {"an element's minimum wins over the text's", F::MinSize, 30, 30},
        {"preferred is never below the minimum", F::PreferredSize, 30, 30},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        RectTransform* parent = MakeRect("Parent");
        Text* label = Label(parent, "Label", "abcd", 8);  // 23 dots of 1, 8 high
        auto* fitter = Add<ContentSizeFitter>(label->rectTransform());
        fitter->SetHorizontalFit(tc.fit);
        fitter->SetVerticalFit(tc.fit);
        // The element gives only a minimum width. A text's own minimum is 0, so MinSize yields 30,
        // and PreferredSize takes the larger of 23 and 30.
        if (tc.elementMinWidth >= 0) Add<LayoutElement>(label->rectTransform())->SetMinWidth(tc.elementMinWidth);
        // The label is rebuilt directly, since the fitter sits on it and the parent has no group.
        LayoutRebuilder::ForceRebuildLayoutImmediate(label->rectTransform());
        EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, tc.expectWidth);
        // The element sets no height, so this comes from the fit mode alone: 8 for one line, 0 as
        // the text's minimum, or the untouched default of 100.
        const float expectHeight = tc.fit == F::PreferredSize ? 8.0f : tc.fit == F::MinSize ? 0.0f : 100.0f;
        EXPECT_FLOAT_EQ(label->rectTransform()->rect().height, expectHeight);
    }
}

// Changes mark the layout; canvases settle it before anything reads the picture, and frames
// settle it after the scripts' late updates.
TEST_F(LayoutTest, ChangesAreRebuiltOnForceUpdateCanvasesAndEachFrame) {
    RectTransform* column = MakeRect("Column");
    auto* group = Add<VerticalLayoutGroup>(column);
    group->SetChildForceExpandHeight(false);
    Add<ContentSizeFitter>(column)->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Text* label = Label(column, "Label", "one", 8);
    // Settles the marks left by building the tree, so that HasDirty() further down answers for the
    // text change alone.
    LayoutRebuilder::RebuildDirty();
    EXPECT_FLOAT_EQ(column->rect().height, 8.0f);
    EXPECT_FALSE(LayoutRebuilder::HasDirty());

    label->SetText("one two three four five six seven eight nine ten eleven twelve");  // wraps in 100
    EXPECT_TRUE(LayoutRebuilder::HasDirty());
    // Still one line high: a mark alone moves nothing until the layout is settled.
    EXPECT_FLOAT_EQ(column->rect().height, 8.0f);
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(LayoutRebuilder::HasDirty());
    // Read from the label so that the test does not depend on where the lines break; the later
    // heights are all measured from it.
    const float wrapped = label->preferredHeight();
    EXPECT_GT(wrapped, 8.0f);
    EXPECT_FLOAT_EQ(column->rect().height, wrapped);

    // A new child and a hidden child change the column at the next frame.
    RectTransform* extra = MakeRect("Extra");
    Add<LayoutElement>(extra)->SetPreferredHeight(30);
    // The child is finished before it is attached, so joining the column is the change that has to
    // mark it.
    extra->SetParent(column, false);
    FrameDriver::RunFrame();
    EXPECT_FLOAT_EQ(column->rect().height, wrapped + 30);
    extra->gameObject()->SetActive(false);
    FrameDriver::RunFrame();
    // Hiding the child takes its 30 out again, which shows that deactivating a child marks the
    // parent's layout too.
    EXPECT_FLOAT_EQ(column->rect().height, wrapped);
    group->SetPadding({0, 0, 4, 0});
    FrameDriver::RunFrame();
    EXPECT_FLOAT_EQ(column->rect().height, wrapped + 4);
}

TEST_F(LayoutTest, BadEnumValuesAreRefused) {
    RectTransform* rt = MakeRect("Grid");
    auto* g = Add<GridLayoutGroup>(rt);
    auto* fitter = Add<ContentSizeFitter>(rt);
    ScopedLogCapture log;
    // The casts build values outside the enum, as bad data could. Each setter must warn with the
    // number and keep the old value.
    g->SetConstraint(static_cast<GridLayoutGroup::Constraint>(7));
    g->SetChildAlignment(static_cast<TextAnchor>(-1));
    fitter->SetVerticalFit(static_cast<ContentSizeFitter::FitMode>(3));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "GridLayoutGroup.constraint: 7 is not a valid value"));
    // The message names LayoutGroup although the call is made on a GridLayoutGroup.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "LayoutGroup.childAlignment: -1 is not a valid value"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "ContentSizeFitter.verticalFit: 3 is not a valid value"));
    EXPECT_EQ(g->constraint(), GridLayoutGroup::Constraint::Flexible);
    EXPECT_EQ(g->childAlignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(fitter->verticalFit(), ContentSizeFitter::FitMode::Unconstrained);
    LayoutRebuilder::ForceRebuildLayoutImmediate(nullptr);  // nothing, no crash
}

}  // namespace
