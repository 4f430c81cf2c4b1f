#pragma once
// UIExpand.UnfixedTableView: a vertical list of cells whose heights are known only once a
// script has filled them (chat lines, mail). Cells are laid out one after another from their
// real heights as they scroll into view, and the content grows as far as cells were laid out.
// Bottom to top (the default, a chat's order) puts the last item at the bottom; items appended
// while the end is out of view are counted and inserted when the user scrolls there.
// UIExpand.NestedTableView hands a drag that starts in a scroll view inside a table view's cell
// to the outer view when it starts sideways, to the inner one otherwise.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/ui/ScrollRect.h"
#include "ui/TableView.h"

namespace UIExpand {

#define UI_CREATE_SEQUENCE_VALUES(x) x(TopToBottom, = 0) x(BottomToTop, = 1)

class UnfixedTableView : public engine::ScrollRect {
    ENGINE_OBJECT(UnfixedTableView, engine::ScrollRect)

public:
    UnfixedTableView() { SetHorizontal(false); }

    ENGINE_ENUM_DECLARE(CreateSequence, UI_CREATE_SEQUENCE_VALUES);
    using CellCall = ScriptCall<void(UnfixedTableView*, TableViewCell*)>;

    static constexpr float kParked = -10000.0f;

    engine::Ref<TableViewCell> cellTemp;
    std::string cellAssetPath;
    int numOfCell = 1;
    int resizeIndex = -1;
    engine::Ref<engine::RectTransform> _rt;
    engine::Vector2 cellsOffset{0.0f, 0.0f};
    float padding = 5.0f;
    float defaultSize = -1.0f;
    float defaultViewPortSize = -1.0f;
    bool saveHeight = false;
    bool matchCellsSize = false;
    bool forceAlignTop = false;
    std::vector<float> savedHeight;
    std::vector<engine::Ref<TableViewCell>> mCellsUsed;
    std::deque<engine::Ref<TableViewCell>> mCellsFreed;
    engine::Vector2 viewSize{0.0f, 0.0f};
    CreateSequence createSequence = CreateSequence::BottomToTop;
    float viewStart = 0.0f;
    float viewEnd = 0.0f;
    CellCall cellCreateCall;
    CellCall cellRefreshCall;

    void ReloadData();
    void ReloadCell(int index);
    void RefreshCell(int index);
    void RefreshAllCell();
    engine::Vector2 GetViewSize();
    TableViewCell* GetBottomCell() const;
    bool AddCellToEnd();
    void RemoveCell(int index);
    TableViewCell* CellAtIndex(int idx) const;
    void MoveCells(float offset);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnScoreViewValueChanged(engine::Vector2 value);
    int cellsCreated() const noexcept { return cellsCreated_; }

protected:
    void _ReloadCells();
    TableViewCell* updateCellAtIndex(int idx);
    void UpdateView();
    void CreateCellsTopToBottom();
    void CreateCellsBottomToTop();
    void RemoveOutOfViewportCells();
    void _updateContentSize(float size);

private:
    bool bottomToTop() const { return createSequence == CreateSequence::BottomToTop; }
    float ViewportHeight();
    float ContentHeight() const;
    // A cell's start from the content's start (its top or bottom, by order).
    float Start(const TableViewCell& cell) const;
    float Y(const TableViewCell& cell) const;
    void SetY(TableViewCell& cell, float y);
    void Park(TableViewCell& cell);
    TableViewCell* LowestShown() const;
    TableViewCell* HighestShown() const;

    int cellsCreated_ = 0;
    bool subscribed_ = false;
};

class NestedTableView : public engine::Behaviour,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
    ENGINE_OBJECT(NestedTableView, engine::Behaviour)

public:
    engine::Ref<TableView> tableViewRoot;
    bool thisIsUpAndDown = true;  // kept for screens; the routing decides by the drag
    engine::Ref<engine::ScrollRect> thisScrollRect;
    bool isHorizontalMove = false;

    void SetTableViewRoot(TableView* tableView) { tableViewRoot = engine::Ref<TableView>(tableView); }

    void Awake() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

private:
    bool routed_ = false;  // this drag goes to the outer view
};

}  // namespace UIExpand

namespace engine {
ENGINE_ENUM_TABLE(UIExpand::UnfixedTableView::CreateSequence, UI_CREATE_SEQUENCE_VALUES);
}  // namespace engine
