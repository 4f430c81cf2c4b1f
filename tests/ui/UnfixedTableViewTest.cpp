// The variable-cell view: both fill orders, appends in and out of view, removal, the trim, and
// nested drag routing; prefabs with a bad member value load with a warning.
#include "engine/log/Debug.h"
#include "engine/time/Time.h"
#include "tests/ui/TableViewFixture.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/UIBindings.h"
#include "ui/UnfixedTableView.h"

namespace uitest {
namespace {

using UIExpand::NestedTableView;
using UIExpand::UnfixedTableView;
using Seq = UnfixedTableView::CreateSequence;

// Checks a scroll view whose rows may differ in height by building it in code, reloading it and
// reading back which rows are shown and where they sit. WriteContent supplies the prefabs,
// MakeUnfixed builds the view without loading it, and a test sets its options before ReloadData
// lays out rows. MoveContent then scrolls synchronously, while ShownIndices, Y and ScreenY read
// the result. Most expected numbers follow from 50-high rows with a padding of 5, a pitch of 55,
// in a 300-high viewport. The nested-drag tests instead send pointer input through whole frames.
class UnfixedTableViewTest : public TableViewTest {
protected:
    void WriteContent(const fs::path& content) override {
        testcontent::WriteFile(content / "Assets/UI/Line.prefab", CellPrefab("Line", 300, 50));
        testcontent::WriteFile(content / "Assets/UI/Cell.prefab", CellPrefab("Cell", 300, 100));
        // The number 7 and the text "wide" are values their members must refuse. The valid
        // numOfCell stands after them, so the test can tell that one bad member does not stop the
        // rest from loading.
        testcontent::WriteFile(content / "Assets/UI/BadView.prefab",
                               R"({"name": "BadView", "rect": {"sizeDelta": [300, 300]},
                                   "components": [{"type": "UnfixedTableView", "createSequence": 7, "padding": "wide",
                                                   "numOfCell": 4}]})");
        testcontent::WriteFile(content / "bundles.json", R"({"bundles": {"ui/cells": ["Assets/UI/*.prefab"]}})");
    }
    UnfixedTableView* MakeUnfixed(int count, Seq order, float height = 300) {
        Ref<GameObject> view = GameObject::Create("Chat", canvasGo->transform(), &RectTransform::StaticType());
        Rect(view.get())->SetSizeDelta({300, height});
        Ref<GameObject> viewport = GameObject::Create("Viewport", view->transform(), &RectTransform::StaticType());
        RectTransform* vp = Rect(viewport.get());
        // Anchors at opposite corners with a zero sizeDelta make the viewport exactly as large as
        // the view, so the height argument is also the visible height.
        vp->SetAnchorMin({0, 0});
        vp->SetAnchorMax({1, 1});
        vp->SetSizeDelta({0, 0});
        Ref<GameObject> content = GameObject::Create("Content", viewport->transform(), &RectTransform::StaticType());
        auto* v = view->AddComponent<UnfixedTableView>();
        v->SetViewport(Ref<RectTransform>(vp));
        v->SetContent(Ref<RectTransform>(Rect(content.get())));
        v->cellAssetPath = "Assets/UI/Line.prefab";
        v->numOfCell = count;
        v->createSequence = order;
        return v;
    }
    static std::vector<int> ShownIndices(const UnfixedTableView& v) {
        std::vector<int> out;
        // mCellsUsed is not assumed to be in index order. After the sort, front() is the lowest
        // shown index and back() the highest.
        for (const auto& c : v.mCellsUsed) out.push_back(c->GetIndex());
        std::sort(out.begin(), out.end());
        return out;
    }
    static float Y(const UnfixedTableView& v, int index) {
        TableViewCell* c = v.CellAtIndex(index);
        // A row that is not shown gives NAN, which equals no number, so a float expectation fails
        // instead of the test dereferencing null.
        return c ? c->rect()->anchoredPosition().y : NAN;
    }
    // Where a cell is on the screen (its bottom edge, pixels).
    static float ScreenY(const UnfixedTableView& v, int index) {
        engine::Vector3 corners[4];
        // There is no null check here, so the caller must know that the row is shown.
        v.CellAtIndex(index)->rect()->GetWorldCorners(corners);
        return corners[0].y;
    }
    static void MoveContent(UnfixedTableView& v, float dy) {
        const Vector2 p = v.content()->anchoredPosition();
        v.content()->SetAnchoredPosition({p.x, p.y + dy});
        // Setting the position alone would leave the update to a later frame. Calling the handler
        // directly lets the view add and drop cells before this returns.
        v.OnScoreViewValueChanged({});
    }
};

TEST_F(UnfixedTableViewTest, AShortBottomToTopListHangsFromTheTop) {
    UnfixedTableView* v = MakeUnfixed(3, Seq::BottomToTop);
    v->ReloadData();
    EXPECT_EQ(ShownIndices(*v), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(v->forceAlignTop);
    // 0, 55, 110 from the bottom, all moved up by 300 - 165.
    EXPECT_FLOAT_EQ(Y(*v, 2), 135);
    // Row 1 lies one pitch above row 2: 55 + 135 = 190. Row 0 follows at 110 + 135 = 245, so its
    // top edge, 50 higher, is 5 short of the viewport's top.
    EXPECT_FLOAT_EQ(Y(*v, 1), 190);
    EXPECT_FLOAT_EQ(Y(*v, 0), 245);
    EXPECT_EQ(v->cellsCreated(), 2) << "the loaded asset is itself the first cell";
}

TEST_F(UnfixedTableViewTest, TopToBottomFillsTheViewportAndScrollsOn) {
    UnfixedTableView* v = MakeUnfixed(20, Seq::TopToBottom);
    v->ReloadData();
    // Five rows cover 5 * 55 = 275 of the 300 units, so a sixth is needed to fill the viewport.
    EXPECT_EQ(ShownIndices(*v), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(Y(*v, 3), -165);
    // Ten steps, each shorter than one pitch, scroll by 500 in total. Row 8 ends at 8 * 55 + 50 =
    // 490 and is just out of view, so the bound of 8 below leaves room for one row not yet
    // trimmed.
    for (int i = 0; i < 10; ++i) MoveContent(*v, 50);
    const auto shown = ShownIndices(*v);
    ASSERT_FALSE(shown.empty());
    EXPECT_GE(shown.front(), 8);
    EXPECT_LE(shown.size(), 8u);
    // The content has to reach at least from its start to the bottom of the viewport, which is now
    // 500 + 300 down.
    EXPECT_GE(v->content()->rect().height, 500 + 300);
}

TEST_F(UnfixedTableViewTest, AppendsInViewScrollAndOutOfViewWaitForTheScroll) {
    UnfixedTableView* v = MakeUnfixed(20, Seq::BottomToTop);
    v->ReloadData();
    EXPECT_FALSE(v->forceAlignTop);
    // The result tells whether the new row was placed at once. It is true here because the list
    // still rests at its end, where the row is visible.
    EXPECT_TRUE(v->AddCellToEnd());
    EXPECT_EQ(v->numOfCell, 21);
    EXPECT_FLOAT_EQ(Y(*v, 20), 0) << "the new item at the bottom, in view";
    EXPECT_FLOAT_EQ(v->content()->anchoredPosition().y, 0);
    // Scrolled up, away from the end.
    for (int i = 0; i < 12; ++i) MoveContent(*v, -50);
    // This precondition matters: with the last row still shown, the appends below would take the
    // in-view path.
    ASSERT_EQ(v->CellAtIndex(20), nullptr);
    const int created = v->cellsCreated();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(v->AddCellToEnd());
    EXPECT_EQ(v->numOfCell, 24);
    // resizeIndex keeps the first waiting row, 21, while rows 22 and 23 queue behind it. It goes
    // back to -1 once all of them have been laid out.
    EXPECT_EQ(v->resizeIndex, 21);
    EXPECT_EQ(v->cellsCreated(), created);
    // Back down: the appended items come in without moving what is shown.
    for (int i = 0; i < 30 && !v->CellAtIndex(23); ++i) {
        // The highest shown index is the row nearest the insertion point, where a wrong
        // compensation between cells and content would show as a jump.
        const int anchor = ShownIndices(*v).back();
        const float before = ScreenY(*v, anchor);
        MoveContent(*v, 50);
        // Each step scrolls by 50; an insertion moves cells and content against each other.
        if (v->CellAtIndex(anchor)) {
            EXPECT_NEAR(ScreenY(*v, anchor), before + 50, 1e-3) << "step " << i;
        }
    }
    EXPECT_NE(v->CellAtIndex(23), nullptr);
    EXPECT_EQ(v->resizeIndex, -1);
}

TEST_F(UnfixedTableViewTest, RemovalMovesAndRenumbersOrOnlyCounts) {
    UnfixedTableView* v = MakeUnfixed(20, Seq::TopToBottom);
    v->ReloadData();
    // The pointer is taken before the removal to prove that the same cell object is renumbered and
    // moved up one pitch, from -165 to -110, rather than replaced.
    TableViewCell* third = v->CellAtIndex(3);
    v->RemoveCell(2);
    EXPECT_EQ(v->numOfCell, 19);
    EXPECT_EQ(third->GetIndex(), 2);
    EXPECT_FLOAT_EQ(third->rect()->anchoredPosition().y, -110);
    // An item whose cell is not shown, heights not saved: only the count.
    const auto shown = ShownIndices(*v);
    v->RemoveCell(15);
    EXPECT_EQ(v->numOfCell, 18);
    EXPECT_EQ(ShownIndices(*v), shown);
    // With 18 items the valid indices are 0 to 17, so -1 and 18 lie just outside either end and
    // must change nothing.
    v->RemoveCell(-1);
    v->RemoveCell(18);
    EXPECT_EQ(v->numOfCell, 18);
}

TEST_F(UnfixedTableViewTest, TheTrimKeepsTheLastShownCell) {
    UnfixedTableView* v = MakeUnfixed(5, Seq::TopToBottom);
    v->ReloadData();
    // Far past everything: every cell is out of view, one stays.
    v->content()->SetAnchoredPosition({0, 5000});
    v->OnScoreViewValueChanged({});
    EXPECT_GE(v->mCellsUsed.size(), 1u);
}

TEST_F(UnfixedTableViewTest, SavedHeightsGrowWithZerosAndSurviveReloads) {
    UnfixedTableView* v = MakeUnfixed(4, Seq::TopToBottom);
    // The flag has to be set before the reload, since that is what fills savedHeight.
    v->saveHeight = true;
    v->ReloadData();
    ASSERT_EQ(v->savedHeight.size(), 4u);
    EXPECT_FLOAT_EQ(v->savedHeight[0], 50);
    v->ReloadData();
    EXPECT_EQ(v->savedHeight.size(), 8u) << "every reload appends the count in zeros";
    // The measured heights stay at the front and the new zeros go behind them, so row 1 still
    // reads 50 and not 0.
    EXPECT_FLOAT_EQ(v->savedHeight[1], 50);
}

TEST_F(UnfixedTableViewTest, ABadEnumOrTypeInAPrefabIsAWarningAndTheDefaultStays) {
    // The capture must be in place before the prefab loads, because the warnings are issued during
    // the load.
    engine::ScopedLogCapture log;
    GameObject* go = helper->LoadSceneObject("Assets/UI/BadView.prefab");
    ASSERT_NE(go, nullptr);
    auto* v = go->GetComponent<UnfixedTableView>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->createSequence, Seq::BottomToTop);
    EXPECT_FLOAT_EQ(v->padding, 5);
    EXPECT_EQ(v->numOfCell, 4);
    const auto warnings = log->Texts(engine::LogLevel::Warning);
    // One warning must name both the member and the prefab file; two separate messages holding one
    // part each do not count.
    auto has = [&](const std::string& part) {
        for (const auto& w : warnings)
            if (w.find(part) != std::string::npos && w.find("BadView.prefab") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("member \"createSequence\"")) << testing::PrintToString(warnings);
    EXPECT_TRUE(has("member \"padding\"")) << testing::PrintToString(warnings);
}

TEST_F(UnfixedTableViewTest, NestedDragsGoToTheOuterViewSidewaysAndInnerOtherwise) {
    TableView* outer = MakeView({300, 500}, "Assets/UI/Cell.prefab", 0);
    outer->SetHorizontal(true);
    outer->SetVertical(false);
    outer->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    // A wide content whose top-left is the view's, as a reload places it.
    RectTransform* oc = outer->content().get();
    oc->SetAnchorMin({0, 0});
    oc->SetAnchorMax({0, 0});
    oc->SetPivot({0, 1});
    oc->SetSizeDelta({3000, 500});
    oc->SetAnchoredPosition({0, 500});
    // An inner vertical scroll view inside the outer view's content.
    Ref<GameObject> innerGo = GameObject::Create("Inner", outer->content()->transform(), &RectTransform::StaticType());
    RectTransform* irt = Rect(innerGo.get());
    irt->SetSizeDelta({300, 500});
    irt->SetAnchorMin({0, 1});
    irt->SetAnchorMax({0, 1});
    irt->SetPivot({0, 1});
    irt->SetAnchoredPosition({0, 0});
    innerGo->AddComponent<engine::Image>();
    Ref<GameObject> innerContent = GameObject::Create("InnerContent", innerGo->transform(), &RectTransform::StaticType());
    Rect(innerContent.get())->SetSizeDelta({300, 2000});
    auto* inner = innerGo->AddComponent<engine::ScrollRect>();
    inner->SetContent(Ref<RectTransform>(Rect(innerContent.get())));
    inner->SetHorizontal(false);
    inner->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    // The nested component goes on last. Its references are checked before any frame runs, so the
    // outer view and the scroll rect must already be there to be found.
    auto* nested = innerGo->AddComponent<NestedTableView>();
    EXPECT_EQ(nested->tableViewRoot.get(), outer);
    EXPECT_EQ(nested->thisScrollRect.get(), inner);
    RunFrames(2);

    const float outerX = outer->content()->anchoredPosition().x;
    const float innerY = inner->content()->anchoredPosition().y;
    // The pointer moves 100 sideways and 5 upwards, so the horizontal part decides. The drag
    // starts on the next frame and does nothing until RunFrames. The check asks for more than 50
    // of the 100, leaving slack for movement that does not reach the content.
    input->Drag(engine::Time::frameCount() + 1, 400, 300, 300, 305, 5);  // sideways
    RunFrames(8);
    EXPECT_TRUE(nested->isHorizontalMove);
    EXPECT_LT(outer->content()->anchoredPosition().x, outerX - 50);
    EXPECT_FLOAT_EQ(inner->content()->anchoredPosition().y, innerY);
    // Whichever view took the drag, both must be enabled afterwards, or the next drag the other
    // way would find its view switched off.
    EXPECT_TRUE(outer->enabled());
    EXPECT_TRUE(inner->enabled());
    // Leftover inertia from the first drag would carry the outer content on and break the check
    // that the upward drag leaves it within 1 unit.
    outer->StopMovement();
    const float outerX2 = outer->content()->anchoredPosition().x;
    input->Drag(engine::Time::frameCount() + 1, 400, 300, 402, 400, 5);  // upwards
    RunFrames(8);
    EXPECT_FALSE(nested->isHorizontalMove);
    EXPECT_GT(inner->content()->anchoredPosition().y, innerY + 50);
    EXPECT_NEAR(outer->content()->anchoredPosition().x, outerX2, 1);
}

TEST_F(UnfixedTableViewTest, WithoutAnOuterViewTheInnerKeepsEveryDrag) {
    Ref<GameObject> innerGo = GameObject::Create("Lonely", canvasGo->transform(), &RectTransform::StaticType());
    Rect(innerGo.get())->SetSizeDelta({300, 300});
    innerGo->AddComponent<engine::Image>();
    Ref<GameObject> innerContent = GameObject::Create("C", innerGo->transform(), &RectTransform::StaticType());
    Rect(innerContent.get())->SetSizeDelta({600, 600});
    auto* inner = innerGo->AddComponent<engine::ScrollRect>();
    inner->SetContent(Ref<RectTransform>(Rect(innerContent.get())));
    inner->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    auto* nested = innerGo->AddComponent<NestedTableView>();
    EXPECT_FALSE(nested->tableViewRoot);
    RunFrames(1);
    const float x = inner->content()->anchoredPosition().x;
    // This is the sideways kind of drag that would go to an outer view if there were one; here the
    // inner content has to follow it.
    input->Drag(engine::Time::frameCount() + 1, 400, 300, 300, 302, 5);
    RunFrames(8);
    EXPECT_LT(inner->content()->anchoredPosition().x, x - 50);
    EXPECT_TRUE(inner->enabled());
}

// Scripts fill cells and set their heights; the next cell goes under the height the script set.
TEST_F(UnfixedTableViewTest, ScriptsSetTheHeightsTheLayoutReads) {
    // The count of 0 and the opposite fill order differ from what the script assigns, so the
    // checks pass only if its assignments reach the view.
    UnfixedTableView* v = MakeUnfixed(0, Seq::BottomToTop);
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    script::Stack<UnfixedTableView*>::Push(lua.L(), v);
    lua_setglobal(lua.L(), "chat");
    lua.DoString(R"(
        chat.createSequence = UIExpand.UnfixedTableView.CreateSequence.TopToBottom
        chat.numOfCell = 10
        chat.cellCreateCall = UIExpand.UnfixedTableView.CellCall(function(view, cell)
            cell:SetHeight(20 + 10 * cell:GetIndex())
        end)
        chat:ReloadData()
        assert(chat:GetBottomCell():GetIndex() == 5, "rows 0..5 fill 300: 25 + 35 + ... + 75")
        assert(chat:CellAtIndex(2):GetHeight() == 40)
    )");
    EXPECT_EQ(v->createSequence, Seq::TopToBottom);
    // 20 + 5, 30 + 5: the third cell starts 60 down.
    EXPECT_FLOAT_EQ(v->CellAtIndex(2)->rect()->anchoredPosition().y, -60);
    // The callback refers to a function inside lua, which is destroyed at the end of this test
    // while the view lives on in the fixture. Clearing it here releases the function while its
    // state still exists.
    v->cellCreateCall = {};
}

}  // namespace
}  // namespace uitest
