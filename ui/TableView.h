#pragma once
// UIExpand.TableView: a scroll view over numOfCell items that keeps only the cells that fit
// in view alive. Cells leaving the view are parked at (-10000, -10000) on a free stack and
// reused, last parked first, for the items coming in; what a cell shows is up to the script
// callbacks. Positions are computed once per reload, so a scroll step is two binary searches
// and work in proportion to the visible cells. Several cells share a row when the view is wide
// enough (numCellsPerRow); a vertical list also reports pulls past its ends.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/ScrollRect.h"
#include "script/LuaFunction.h"
#include "script/LuaRef.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace UIExpand {

// A callback a script (or C++) hands to a view. `origin` keeps what the script passed, so a
// script reading the field back gets its own function.
template <class Sig>
struct ScriptCall {
    std::function<Sig> fn;
    script::LuaFunction origin;
    explicit operator bool() const { return static_cast<bool>(fn); }
    template <class... A>
    decltype(auto) operator()(A&&... args) const { return fn(std::forward<A>(args)...); }
};

// Runs `view->OnScoreViewValueChanged` on every value change of its scroll view, subscribed
// once (when the view starts); the subscription ends with the view.
template <class View>
void SubscribeScrollUpdate(View* view, bool& subscribed) {
    if (subscribed) return;
    subscribed = true;
    engine::Ref<View> self(view);
    view->onValueChanged().Add(
        [self](engine::Vector2 v) {
            if (View* t = self.get()) t->OnScoreViewValueChanged(v);
        },
        engine::CallbackKey::Unique());
}

// The component on the root of every cell.
class TableViewCell : public engine::Behaviour {
    ENGINE_OBJECT(TableViewCell, engine::Behaviour)

    engine::Ref<engine::RectTransform> _rectTransform;
    int index = 0;
    // Any script value; the view never reads it. Not described: a copied cell starts with nil.
    script::LuaRef UserData;

    void Awake() override { InitRect(); }
    void InitRect();
    int GetIndex() const noexcept { return index; }
    void SetIndex(int i) noexcept { index = i; }
    // Keeps the width.
    void SetHeight(float height);
    float GetHeight() const;
    // Adds `offset` to the anchored y.
    void SetOffsetY(float offset);
    engine::Vector2 GetCellSize() const;
    engine::RectTransform* rect() const;
};

class TableView : public engine::ScrollRect {
    ENGINE_OBJECT(TableView, engine::ScrollRect)

public:
    // Vertical unless a scene or script sets horizontal.
    TableView() { SetHorizontal(false); }

    using CellCall = ScriptCall<void(TableView*, TableViewCell*)>;
    using SizeCall = ScriptCall<engine::Vector2(int, TableViewCell*)>;
    using MoveCellCall = ScriptCall<void(int)>;
    using OffsetCall = ScriptCall<void(float, bool)>;

    static constexpr float kParked = -10000.0f;

    engine::Ref<TableViewCell> cellTemp;
    int numCellsPerRow = 1;
    std::string cellAssetPath;
    int numOfCell = 1;
    int refreshThreshold = 150;
    std::vector<engine::Vector2> mCellPositions;
    engine::Vector2 cellsOffset{0.0f, 0.0f};
    engine::Vector2 padding{5.0f, 5.0f};
    std::vector<engine::Ref<TableViewCell>> mCellsUsed;
    std::vector<engine::Ref<TableViewCell>> mCellsFreed;  // a stack: back is the top
    std::vector<int> mIndices;
    engine::Vector2 viewSize{0.0f, 0.0f};
    engine::Vector2 cellSize{0.0f, 0.0f};
    engine::Vector2 lastCellSize{0.0f, 0.0f};
    engine::Ref<engine::RectTransform> rt;
    CellCall cellCreateCall;
    CellCall cellUpdateCall;
    CellCall refreshCall;
    CellCall moveCall;  // kept for scripts; the view never calls it
    SizeCall getCellSizeCall;
    MoveCellCall rollCellsCall;  // kept for scripts; the view never calls it
    CellCall moveCellCall;       // kept for scripts; the view never calls it
    OffsetCall headerRefreshing;
    OffsetCall footerRefreshing;
    bool reloading = false;
    engine::Vector2 animationOffset{1.0f, 0.0f};
    float removeItemAnimTime = 0.2f;

    void ReloadData(bool resetPos);
    // Stops the inertia first.
    void ReloadData();
    void ReloadCell(int index);
    void ReloadAllCell();
    void RefreshAllUsedCell();
    void RemoveCell(int index);
    void SetPositionByIndex(int firstCellIndex, float offset);
    void SetOffsetPercent(float i);
    engine::Vector2 CellSize() const;
    engine::Vector2 GetViewSize();
    int IndexFromOffset(float offset) const;
    engine::Vector2 OffsetFromIndex(int index) const;
    TableViewCell* CellAtIndex(int idx) const;
    std::vector<TableViewCell*> GetAllUsedCells() const;

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    void Start() override;
    void OnDestroy() override;

    // Takes `go` (a cell made in code, for tools and benchmarks) as the template, as a loaded
    // cell asset would be: its TableViewCell added when missing, anchors and pivot top-left,
    // parked under the viewport. A view that has a template keeps it.
    bool AdoptTemplate(engine::GameObject* go);
    // Cells copied from the template so far (never destroyed by the view).
    int cellsCreated() const noexcept { return cellsCreated_; }

    // The scroll update: parks what left the view, takes cells for what entered, then runs
    // cellUpdateCall over the shown cells. Its argument is ignored.
    void OnScoreViewValueChanged(engine::Vector2 value);

protected:
    void _updateCellPositions();
    void _updateContentSize();
    int __indexFromOffset(float offset) const;
    void _addCellIfNecessary(TableViewCell* cell);
    void _moveCellOutOfSight(TableViewCell* cell);
    bool updateCellAtIndex(int idx);
    engine::Vector2 GetCellSize(int i) const;

private:
    engine::RectTransform* OwnRect();
    bool LoadTemplate();
    float Main(engine::Vector2 v) const { return horizontal() ? v.x : v.y; }
    int IndexFromOffset(float offset, float contentHeight) const;
    void SortUsedCells();
    void ForEachUsedCell(const CellCall& call);
    // The pull report shared by drag and end of drag.
    void ReportPull(bool released);

    std::vector<engine::Ref<TableViewCell>> scratch_;
    bool visiting_ = false;
    int cellsCreated_ = 0;
    bool subscribed_ = false;
};

}  // namespace UIExpand
