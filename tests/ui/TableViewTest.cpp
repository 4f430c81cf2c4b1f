// The fixed-cell table view over a packed cell prefab: layout, lookups, recycling, jumps,
// removal, pull reports, failing callbacks and a randomised run of mixed operations.
#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

#include "engine/log/Debug.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "script/Bindings.h"
#include "script/LuaError.h"
#include "script/LuaState.h"
#include "tests/ui/TableViewFixture.h"
#include "ui/UIBindings.h"

namespace uitest {
namespace {

TEST_F(TableViewTest, OneColumnOfAHundredLaysOutAndShowsTheFirstFive) {
    TableView* tv = MakeView();
    int updates = 0;
    std::vector<bool> reloadingSeen;
    // Records the flag at the moment of each update, since it is down again by the time ReloadData
    // returns.
    tv->cellUpdateCall.fn = [&](TableView* v, TableViewCell*) {
        ++updates;
        reloadingSeen.push_back(v->reloading);
    };
    tv->ReloadData();
    // One entry more than there are items: the last one is the end of the list, 100 * 105 = 10500,
    // which is also the content height.
    ASSERT_EQ(tv->mCellPositions.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(tv->mCellPositions[i].y, 105.0f * i) << i;
    EXPECT_FLOAT_EQ(tv->mCellPositions[100].y, 10500.0f);
    EXPECT_FLOAT_EQ(ContentHeight(*tv), 10500.0f);
    // The viewport is 500 high. Item 4 starts at 420 and is cut off at the bottom; item 5 would
    // start at 525, outside.
    EXPECT_EQ(Shown(*tv), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(tv->mIndices, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(tv->numCellsPerRow, 1);
    EXPECT_EQ(updates, 5);
    EXPECT_TRUE(std::all_of(reloadingSeen.begin(), reloadingSeen.end(), [](bool b) { return b; }));
    EXPECT_FALSE(tv->reloading);
    // Cells lie at (x, -y) in the content; the template waits far outside.
    EXPECT_EQ(tv->CellAtIndex(3)->rect()->anchoredPosition(), (Vector2{0, -315}));
    // The template stays under the viewport and not in the content, so scrolling the content does
    // not carry it along.
    EXPECT_EQ(tv->cellTemp->rect()->anchoredPosition(), (Vector2{-10000, -10000}));
    EXPECT_EQ(tv->cellTemp->transform()->parent(), tv->viewport().get());
}

TEST_F(TableViewTest, IndexLookupBeforePastAndOnABoundary) {
    TableView* tv = MakeView();
    tv->ReloadData();
    const float h = ContentHeight(*tv);
    // IndexFromOffset takes offsets from the content's bottom in a vertical view.
    struct Case {
        // Distance from the top of the list, the way a reader counts rows; the loop below turns it
        // into the offset from the bottom that the lookup expects.
        float fromTop;
        int index;
    } cases[] = {{-10, 0}, {0, 0}, {50, 0}, {105, 0}, {106, 1}, {10394, 98}, {10400, 99}, {10500, 99}, {10510, -1}};
    // An item owns the range after its start up to and including its end: 105 is still item 0 and
    // 106 is item 1. Item 99 starts at 10395, so 10394 gives 98 and 10400 gives 99. Before the
    // list the answer is clamped to 0, while past the end it is -1.
    for (const Case& c : cases) EXPECT_EQ(tv->IndexFromOffset(h - c.fromTop), c.index) << c.fromTop;
}

TEST_F(TableViewTest, ZeroItemsClearPositionsAndCallNothing) {
    TableView* tv = MakeView();
    tv->ReloadData();
    const float before = ContentHeight(*tv);
    // The first reload has left five cells in use, so this one has to clear existing state and not
    // just skip work on a fresh view.
    tv->numOfCell = 0;
    int calls = 0;
    tv->cellCreateCall.fn = [&](TableView*, TableViewCell*) { ++calls; };
    tv->cellUpdateCall.fn = [&](TableView*, TableViewCell*) { ++calls; };
    tv->getCellSizeCall.fn = [&](int, TableViewCell*) {
        ++calls;
        return Vector2{};
    };
    tv->ReloadData();
    EXPECT_TRUE(tv->mCellPositions.empty());
    // The height of the earlier layout stays; an empty list does not shrink the content to zero.
    EXPECT_FLOAT_EQ(ContentHeight(*tv), before);
    EXPECT_TRUE(tv->GetAllUsedCells().empty());
    EXPECT_EQ(calls, 0);
}

TEST_F(TableViewTest, SizeCallbackIsAskedFromIndexMinusOne) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Cell.prefab", 4);
    std::vector<int> asked;
    // Item 1 is twice as high as the others, so a size applied to the wrong item shows up in the
    // positions.
    tv->getCellSizeCall.fn = [&](int i, TableViewCell* cell) {
        asked.push_back(i);
        EXPECT_EQ(cell, tv->cellTemp.get());
        return Vector2{300, i == 1 ? 200.0f : 100.0f};
    };
    tv->ReloadData();
    // Four items lead to five calls. The extra one for -1 comes first, so a size callback must
    // accept an index that is no item.
    EXPECT_EQ(asked, (std::vector<int>{-1, 0, 1, 2, 3}));
    // Item i is placed by the size of item i - 1.
    EXPECT_FLOAT_EQ(tv->mCellPositions[2].y, 105 + 205);
    // The end entry adds up all four heights with their padding: 105 + 205 + 105 + 105 = 520.
    EXPECT_FLOAT_EQ(tv->mCellPositions[4].y, 105 + 205 + 105 + 105);
}

TEST_F(TableViewTest, GridRoundsTheFirstVisibleIndexDownToItsRow) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Small.prefab", 60);
    tv->ReloadData();
    EXPECT_EQ(tv->numCellsPerRow, 3);  // (300 + 5) / (90 + 5)
    // Item 4 is in row 1, column 1, so it lies one pitch along each axis: 90 + 5 = 95 across and
    // 50 + 5 = 55 down.
    EXPECT_FLOAT_EQ(tv->mCellPositions[4].x, 95);
    EXPECT_FLOAT_EQ(tv->mCellPositions[4].y, 55);
    // Half of row 1 scrolled away: the whole row (items 3 to 5) stays.
    tv->SetPositionByIndex(3, 30);
    const auto shown = Shown(*tv);
    ASSERT_FALSE(shown.empty());
    // The view now begins at 55 + 30 = 85, inside row 1, which runs from 55 to 110. Starting at
    // any index but the row's first would leave holes on its left.
    EXPECT_EQ(shown.front(), 3);
}

TEST_F(TableViewTest, NoRowIsNarrowerThanOneCell) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Small.prefab", 10);
    // The pitch across is the divisor of the cells-per-row calculation, so a sum of 0 has to be
    // caught before the result is used.
    tv->padding = {-90, 5};  // padding plus width across is 0
    tv->ReloadData();
    EXPECT_EQ(tv->numCellsPerRow, 1);
    // With one cell per row the layout still runs to its end: ten items and the end entry.
    EXPECT_EQ(tv->mCellPositions.size(), 11u);
}

TEST_F(TableViewTest, ScrollingReusesCellsMostRecentlyParkedFirst) {
    TableView* tv = MakeView();
    tv->ReloadData();
    TableViewCell* cell0 = tv->CellAtIndex(0);
    TableViewCell* cell1 = tv->CellAtIndex(1);
    // Taken as a baseline because the test cares about growth, not about how many cells the first
    // layout needed.
    const int created = tv->cellsCreated();
    // 300 into the list: items 2 to 7; 0 and 1 are parked in that order, so 1's cell goes first.
    tv->SetPositionByIndex(0, 300);
    EXPECT_EQ(Shown(*tv), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tv->CellAtIndex(5), cell1);
    EXPECT_EQ(tv->CellAtIndex(6), cell0);
    // Six rows are touched now against five before: 2, 3 and 4 keep their cells, 5 and 6 take the
    // two parked ones, and 7 needs a new one.
    EXPECT_EQ(tv->cellsCreated(), created + 1);
    // A jump whose top lies on a boundary shows the row ending there as well.
    tv->SetPositionByIndex(50, 0);
    // Item 50 starts at 50 * 105 = 5250, exactly where item 49 ends, and the lookup gives a
    // boundary to the item that ends there.
    EXPECT_EQ(Shown(*tv).front(), 49);
    const int afterWarmUp = tv->cellsCreated();
    const std::size_t live = tv->mCellsUsed.size() + tv->mCellsFreed.size();
    // Jumps in both directions with offsets of 13 and 40. At 40 into a row the view spans six
    // rows, as many as it has already shown, so the pool must not grow.
    for (int i = 0; i < 95; i += 7) tv->SetPositionByIndex(i, 13);
    for (int i = 95; i >= 0; i -= 3) tv->SetPositionByIndex(i, 40);
    EXPECT_EQ(tv->cellsCreated(), afterWarmUp);
    // Used and parked cells together stay constant, so no cell is lost or held twice while it
    // moves between the two lists.
    EXPECT_EQ(tv->mCellsUsed.size() + tv->mCellsFreed.size(), live);
}

TEST_F(TableViewTest, DraggingUpdatesCellsOutsideAReload) {
    TableView* tv = MakeView();
    // Without limits on the movement, the position after the drag comes from the pointer alone.
    tv->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    RunFrames(1);  // Start subscribes the scroll update
    tv->ReloadData();
    std::vector<bool> reloadingSeen;
    tv->cellUpdateCall.fn = [&](TableView* v, TableViewCell*) { reloadingSeen.push_back(v->reloading); };
    // Queued for the next frame, over 10 frames. The pointer goes 260 up and the content follows
    // it, enough to take item 0, which ends at 105, out of view. The 16 frames run below leave a
    // few to spare after the release.
    input->Drag(engine::Time::frameCount() + 1, 400, 200, 400, 460, 10);
    RunFrames(16);
    ASSERT_FALSE(reloadingSeen.empty());
    // A scroll fills cells without raising the flag, which lets an update callback tell it from a
    // reload.
    EXPECT_TRUE(std::none_of(reloadingSeen.begin(), reloadingSeen.end(), [](bool b) { return b; }));
    EXPECT_GT(Shown(*tv).front(), 0);
}

TEST_F(TableViewTest, RemovingAVisibleItemSlidesTheRestAndReusesItsCell) {
    TableView* tv = MakeView();
    tv->ReloadData();
    TableViewCell* removed = tv->CellAtIndex(2);
    TableViewCell* third = tv->CellAtIndex(3);
    int created = 0;
    // The create callback also runs for a recycled cell that takes on a new item, here the very
    // cell that was just removed.
    tv->cellCreateCall.fn = [&](TableView*, TableViewCell* c) {
        ++created;
        EXPECT_EQ(c, removed);
    };
    tv->RemoveCell(2);
    EXPECT_EQ(tv->numOfCell, 99);
    EXPECT_EQ(third->GetIndex(), 2);
    EXPECT_EQ(removed->GetIndex(), 4) << "the item entering at the bottom";
    EXPECT_EQ(created, 1);
    // It enters at the old place of its item, 5 * 105 = 525, and slides up one row with the
    // others.
    EXPECT_EQ(removed->rect()->anchoredPosition(), (Vector2{0, -525}));
    // The slide takes removeItemAnimTime (0.2 s by default).
    for (int i = 0; i < 6; ++i) engine::TweenManager::Get().Step(0.02f, 0.02f);
    EXPECT_GT(third->rect()->anchoredPosition().y, -315.0f);
    EXPECT_LT(third->rect()->anchoredPosition().y, -210.0f);
    // Ten more steps bring the total to 0.32 s, well past the end, so the exact final positions
    // can be compared.
    for (int i = 0; i < 10; ++i) engine::TweenManager::Get().Step(0.02f, 0.02f);
    EXPECT_EQ(third->rect()->anchoredPosition(), (Vector2{0, -210}));
    EXPECT_EQ(removed->rect()->anchoredPosition(), (Vector2{0, -420}));
    EXPECT_FLOAT_EQ(ContentHeight(*tv), 99 * 105.0f);
}

TEST_F(TableViewTest, RemovalEdgeCases) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Cell.prefab", 3);
    tv->RemoveCell(1);  // before any layout: only the count
    EXPECT_EQ(tv->numOfCell, 2);
    EXPECT_TRUE(tv->mCellPositions.empty());
    // With two items left the valid indices are 0 and 1; -1 and 2 lie just outside on either side
    // and must not change the count.
    tv->RemoveCell(-1);
    tv->RemoveCell(2);
    EXPECT_EQ(tv->numOfCell, 2);
    tv->ReloadData();
    TableViewCell* last = tv->CellAtIndex(1);
    tv->RemoveCell(1);  // the last item: its cell is parked
    EXPECT_EQ(Shown(*tv), (std::vector<int>{0}));
    // A parked cell goes to the back of the list, and the next cell needed is taken from there as
    // well.
    EXPECT_EQ(tv->mCellsFreed.back().get(), last);
    // There is nothing below to slide up, so the cell is moved away at once; no tween step is
    // needed before this check.
    EXPECT_EQ(last->rect()->anchoredPosition(), (Vector2{-10000, -10000}));
}

TEST_F(TableViewTest, JumpsAndPercent) {
    TableView* tv = MakeView();
    tv->ReloadData();
    tv->SetPositionByIndex(20, 0);
    // Item 20 starts at 20 * 105 = 2100. The other 500 equals the height of the view: a content
    // position of 500 puts the top of the list at the top of the view.
    EXPECT_FLOAT_EQ(tv->content()->anchoredPosition().y, 500 + 2100);
    // 100 items have 101 positions, so 101 is the first index without an entry.
    tv->SetPositionByIndex(101, 0);  // beyond the positions: nothing
    EXPECT_FLOAT_EQ(tv->content()->anchoredPosition().y, 500 + 2100);
    tv->SetOffsetPercent(0.5f);
    // Half of the content height of 10500, without the 500 that a jump by index adds.
    EXPECT_FLOAT_EQ(tv->content()->anchoredPosition().y, 5250);
    // A horizontal view puts the item one template width before the left edge.
    TableView* h = MakeView({500, 300});
    // The direction decides which axis is filled first, so both flags are set before the reload
    // that lays out the cells.
    h->SetHorizontal(true);
    h->SetVertical(false);
    h->ReloadData();
    h->SetPositionByIndex(4, 0);
    EXPECT_EQ(h->numCellsPerRow, 2);  // (300 + 5) / (100 + 5) across
    // Two cells per column put item 4 in column 2, at 2 * (300 + 5) = 610; the extra template
    // width makes it -910.
    EXPECT_FLOAT_EQ(h->content()->anchoredPosition().x, -(2 * 305.0f) - 300.0f);
}

TEST_F(TableViewTest, OffsetFromIndexOutOfRangeWarns) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Cell.prefab", 3);
    tv->ReloadData();
    // Opened after the reload, so the captured text comes from the lookups alone.
    engine::ScopedLogCapture log;
    EXPECT_EQ(tv->OffsetFromIndex(7), (Vector2{0, 0}));
    EXPECT_EQ(tv->OffsetFromIndex(-1), (Vector2{0, 0}));
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 2u);
    // Index 3 is one past the last item but still has an entry, the end of the list at 3 * 105.
    EXPECT_EQ(tv->OffsetFromIndex(3), (Vector2{0, -315})) << "the end entry";
}

TEST_F(TableViewTest, PullReportsDuringAndAtTheEndOfADrag) {
    TableView* tv = MakeView();
    tv->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    tv->ReloadData();
    std::vector<std::pair<float, bool>> header, footer;
    tv->headerRefreshing.fn = [&](float y, bool r) { header.emplace_back(y, r); };
    tv->footerRefreshing.fn = [&](float y, bool r) { footer.emplace_back(y, r); };
    engine::PointerEventData e;
    e.position = {400, 300};
    // The handlers are called directly, so no frames run and the reports come from these three
    // calls alone.
    tv->OnBeginDrag(e);
    e.position = {400, 100};  // the content follows the pointer 200 down, past the top
    tv->OnDrag(e);
    tv->OnEndDrag(e);
    // One report from the drag with the flag down and one from its end with the flag up; a
    // listener can follow the pull and start its refresh on the second.
    ASSERT_EQ(header.size(), 2u);
    EXPECT_FLOAT_EQ(header[0].first, 200);
    EXPECT_FALSE(header[0].second);
    EXPECT_FLOAT_EQ(header[1].first, 200);
    EXPECT_TRUE(header[1].second);
    // Ending a drag 100 into the content reports the header too (the threshold's sign).
    header.clear();
    // Back to the top of the list, so the second drag is measured from there.
    tv->content()->SetAnchoredPosition({0, 500});
    e.position = {400, 300};
    tv->OnBeginDrag(e);
    // The pointer goes up this time, yet the distance is reported as a positive 100, like the 200
    // of the pull downwards.
    e.position = {400, 400};
    tv->OnDrag(e);
    tv->OnEndDrag(e);
    ASSERT_FALSE(header.empty());
    EXPECT_FLOAT_EQ(header.back().first, 100);
    EXPECT_TRUE(header.back().second);
    EXPECT_TRUE(footer.empty());
}

TEST_F(TableViewTest, ARaisingCallbackLeavesTheViewCoherent) {
    TableView* tv = MakeView();
    int n = 0;
    tv->cellCreateCall.fn = [&](TableView*, TableViewCell*) {
        // Two cells are complete when the third one raises, so the reload stops with the view half
        // filled.
        if (++n == 3) throw std::runtime_error("bad row");
    };
    EXPECT_THROW(tv->ReloadData(), std::runtime_error);
    EXPECT_FALSE(tv->reloading);
    // However far it got, the index list must match the cells in use, because later scrolling
    // works from both.
    EXPECT_EQ(tv->mIndices, Shown(*tv));
    tv->cellCreateCall = {};
    // A plain reload is enough to recover; nothing has to be reset by hand.
    tv->ReloadData();
    EXPECT_EQ(Shown(*tv), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TableViewTest, ACellAssetWithoutTheComponentGetsOne) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Bare.prefab", 10);
    tv->ReloadData();
    ASSERT_TRUE(tv->cellTemp);
    // The size comes from the prefab's own rect, so the added component does not change it.
    EXPECT_EQ(tv->CellSize(), (Vector2{300, 100}));
    EXPECT_EQ(Shown(*tv).size(), 5u);
}

TEST_F(TableViewTest, RandomisedOperationsKeepTheInvariants) {
    TableView* tv = MakeView();
    tv->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    RunFrames(1);
    // A fixed seed lets a failing step be reproduced, as long as the same standard library maps
    // the numbers to ranges.
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 300; ++step) {
        switch (pick(0, 4)) {
            case 0:
                // Negative counts are drawn on purpose and have to behave like an empty list.
                tv->numOfCell = pick(-3, 400);
                tv->ReloadData(pick(0, 1) == 1);
                break;
            case 1:
                // Reaches two past each end, so removals of items that do not exist are mixed in
                // with real ones.
                tv->RemoveCell(pick(-2, std::max(tv->numOfCell, 0) + 2));
                break;
            case 2:
                tv->SetPositionByIndex(pick(-1, std::max(tv->numOfCell, 0) + 1), static_cast<float>(pick(-50, 50)));
                break;
            case 3:
                input->Drag(engine::Time::frameCount() + 1, 400, static_cast<float>(pick(100, 500)), 400, static_cast<float>(pick(100, 500)), 3);
                // The drag lasts 3 frames; running 6 finishes it before the next operation starts.
                RunFrames(6);
                break;
            default:
                ++tv->numOfCell;  // an append: takes effect at the next reload
                break;
        }
        const auto shown = Shown(*tv);
        ASSERT_EQ(tv->mIndices, shown) << "step " << step;
        // The set drops duplicates, so a smaller size means two cells show the same item.
        ASSERT_EQ(std::set<int>(shown.begin(), shown.end()).size(), shown.size()) << "step " << step;
        ASSERT_LE(shown.size(), 7u) << "step " << step;  // 500 / 105 rows, plus partial ones
        // The lower limit of 1 keeps the range from being empty when the count is zero or
        // negative.
        for (int i : shown) ASSERT_TRUE(i >= 0 && i < std::max(tv->numOfCell, 1)) << "step " << step;
    }
    // Counted over the whole run: 300 steps are served by about one screen of cells, so each
    // operation has to give its cells back.
    EXPECT_LE(tv->cellsCreated(), 8);
}

// The script face: callbacks made by CellCall and SizeCall, UserData kept per cell, fields and
// operations by their names, and the strict argument check of the callback types.
TEST_F(TableViewTest, ScriptsFillCellsAndKeepTheirData) {
    TableView* tv = MakeView({300, 500}, "Assets/UI/Cell.prefab", 0);
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    // Push leaves the view on the Lua stack and setglobal takes it off again under the name the
    // script uses.
    script::Stack<TableView*>::Push(lua.L(), tv);
    lua_setglobal(lua.L(), "view");
    lua.DoString(R"(
        created, sizes, headers = {}, {}, {}
        view.numOfCell = 20
        view.padding = Vector2.New(5, 10)
        view.cellCreateCall = UIExpand.TableView.CellCall(function(v, cell)
            created[#created + 1] = cell:GetIndex()
            if cell.UserData == nil then cell.UserData = { first = cell:GetIndex() } end
        end)
        view.getCellSizeCall = UIExpand.TableView.SizeCall(function(i, template)
            sizes[#sizes + 1] = i
            return Vector2.New(300, 90)
        end)
        view.headerRefreshing = UIExpand.TableView.OffsetCall(function(y, r) headers[#headers + 1] = r end)
        view:ReloadData()
        shown = #view:GetAllUsedCells()
        firstData = view:CellAtIndex(0).UserData.first
        view:SetPositionByIndex(10, 0)
        reused = view:CellAtIndex(12).UserData.first
    )");
    // Pops what it reads, so the stack stays level between calls. A value that is no number reads
    // as 0.
    auto global = [&](const char* name) {
        lua_getglobal(lua.L(), name);
        const double v = lua_tonumber(lua.L(), -1);
        lua_pop(lua.L(), 1);
        return v;
    };
    EXPECT_EQ(global("shown"), 5);  // 500 / (90 + 10)
    EXPECT_EQ(global("firstData"), 0);
    // The jump needs items from 9 on. The first five cells are recycled for it, and the script
    // sets UserData only where it is nil, so item 12 still carries an index from 0 to 4.
    EXPECT_LT(global("reused"), 5) << "a reused cell keeps the data its script gave it";
    EXPECT_FLOAT_EQ(tv->padding.y, 10);
    // The callback's height of 90 replaces the prefab's 100, which gives 90 + 10 with the script's
    // padding.
    EXPECT_FLOAT_EQ(tv->mCellPositions[1].y, 100);
    // One call for -1 and one for each of the 20 items. The jump does not ask for sizes again.
    lua.DoString("assert(#sizes == 21 and sizes[1] == -1)");
    lua.DoString("assert(type(view.cellCreateCall) == 'function')");
    try {
        lua.DoString("UIExpand.TableView.CellCall(42)");
        // Reached only if the constructor accepts the number, since the expected error leaves the
        // block before this.
        ADD_FAILURE() << "a number is no callback";
    } catch (const script::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("function expected, got number"), std::string::npos) << e.what();
    }
    // A raising script callback reaches the caller and the view stays coherent.
    lua.DoString("view.cellCreateCall = UIExpand.TableView.CellCall(function() error('bad row') end)");
    EXPECT_THROW(tv->ReloadData(), script::LuaError);
    EXPECT_FALSE(tv->reloading);
    EXPECT_EQ(tv->mIndices, Shown(*tv));
    // These hold functions of the local Lua state, and the view outlives it, so they are dropped
    // while the state still exists.
    tv->cellCreateCall = {};
    tv->getCellSizeCall = {};
    tv->headerRefreshing = {};
}

}  // namespace
}  // namespace uitest
