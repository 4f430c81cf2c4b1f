/*
 * Shows a long list in a scroll view with cell objects for the visible range only. ReloadData
 * parks the cells in use, lays out the start of each item in mCellPositions, sizes the content and
 * fills the view. From then on OnScoreViewValueChanged turns the content's position into a first
 * and last index, parks cells outside them and shows missing items through updateCellAtIndex.
 * mCellsUsed and mIndices run in parallel and must change together; mCellsFreed holds parked cells
 * for reuse. Until a reload has made positions, scroll updates and SetPositionByIndex do nothing.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "resources/ResourceHelper.h"

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;

namespace UIExpand {

const engine::TypeInfo& TableViewCell::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<TableViewCell, engine::Behaviour>("TableViewCell")
                                              .Field("index", &TableViewCell::index).Lenient()
                                              .Field("_rectTransform", &TableViewCell::_rectTransform)
                                              .NotSerialized();
    return type;
}

// Caches the transform for rect(). Without a game object the earlier value is left alone.
void TableViewCell::InitRect() {
    if (!gameObject()) return;
    _rectTransform = Ref<RectTransform>(dynamic_cast<RectTransform*>(transform()));
}

// Falls back to a fresh lookup when the cache is empty or its transform is gone. The result is
// null for a transform of another kind, which is why the size and offset methods test it and then
// do nothing or give zero.
RectTransform* TableViewCell::rect() const {
    if (RectTransform* r = _rectTransform.get()) return r;
    return gameObject() ? dynamic_cast<RectTransform*>(transform()) : nullptr;
}

void TableViewCell::SetHeight(float height) {
    if (RectTransform* r = rect()) r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
}

float TableViewCell::GetHeight() const {
    const RectTransform* r = rect();
    return r ? r->rect().height : 0.0f;
}

// Adds to the current position, so repeated calls accumulate.
void TableViewCell::SetOffsetY(float offset) {
    if (RectTransform* r = rect()) {
        Vector2 p = r->anchoredPosition();
        p.y += offset;
        r->SetAnchoredPosition(p);
    }
}

Vector2 TableViewCell::GetCellSize() const {
    const RectTransform* r = rect();
    if (!r) return {};
    const engine::Rect rc = r->rect();
    return {rc.width, rc.height};
}

// The four fields marked as not serialized are working state, set again while the list loads and
// lays itself out; the others are settings that can come from the scene.
const engine::TypeInfo& TableView::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<TableView, engine::ScrollRect>("TableView")
            .Field("numCellsPerRow", &TableView::numCellsPerRow).Lenient()
            .Field("cellAssetPath", &TableView::cellAssetPath).Lenient()
            .Field("numOfCell", &TableView::numOfCell).Lenient()
            .Field("refreshThreshold", &TableView::refreshThreshold).Lenient()
            .Field("cellsOffset", &TableView::cellsOffset).Lenient()
            .Field("padding", &TableView::padding).Lenient()
            .Field("animationOffset", &TableView::animationOffset).Lenient()
            .Field("removeItemAnimTime", &TableView::removeItemAnimTime).Lenient()
            .Field("viewSize", &TableView::viewSize)
            .NotSerialized()
            .Field("cellSize", &TableView::cellSize)
            .NotSerialized()
            .Field("lastCellSize", &TableView::lastCellSize)
            .NotSerialized()
            .Field("reloading", &TableView::reloading)
            .NotSerialized();
    return type;
}

namespace {
// Parked cells are moved far away rather than deactivated or destroyed, so showing one again needs
// only a new position.
const Vector2 kParkedAt{TableView::kParked, TableView::kParked};

// Under the content (pivot and the cells' anchors top-left) a cell's local and anchored
// positions coincide, and the local one is set without asking the parents for their sizes.
void Park(TableViewCell* cell, const RectTransform* content) {
    RectTransform* r = cell->rect();
    if (!r) return;
    if (content && r->parent() == content && content->pivot() == Vector2{0.0f, 1.0f} &&
        r->anchorMin() == Vector2{0.0f, 1.0f} && r->anchorMax() == Vector2{0.0f, 1.0f})
        r->SetLocalPosition({kParkedAt.x, kParkedAt.y, r->localPosition().z});
    else
        r->SetAnchoredPosition(kParkedAt);
}
}  // namespace

RectTransform* TableView::OwnRect() {
    if (!rt) rt = Ref<RectTransform>(dynamic_cast<RectTransform*>(transform()));
    return rt.get();
}

Vector2 TableView::GetViewSize() {
    RectTransform* r = OwnRect();
    if (!r) return {};
    const engine::Rect rc = r->rect();
    return {rc.width, rc.height};
}

// Reads the template's present size, or zero before a template is loaded.
Vector2 TableView::CellSize() const {
    TableViewCell* t = cellTemp.get();
    return t ? t->GetCellSize() : Vector2{};
}

// The size callback must accept index -1: _updateCellPositions asks for the item before the
// current one, which for item 0 does not exist.
Vector2 TableView::GetCellSize(int i) const {
    if (getCellSizeCall) return getCellSizeCall(i, cellTemp.get());
    return CellSize();
}

// While a template is alive it is kept, so a changed cellAssetPath has no effect on later reloads.
bool TableView::LoadTemplate() {
    if (cellTemp) return true;
    return AdoptTemplate(ResourceHelper::GetInstance()->LoadSceneObject(cellAssetPath));
}

// Takes over the object: it becomes the template, or is destroyed when it has no RectTransform. If
// a template is already there, the object passed in is left untouched and the result is still
// true.
bool TableView::AdoptTemplate(GameObject* go) {
    if (cellTemp) return true;
    if (!go) return false;
    TableViewCell* cell = go->GetComponent<TableViewCell>();
    if (!cell) cell = go->AddComponent<TableViewCell>();
    cell->InitRect();
    RectTransform* r = cell->rect();
    if (!r) {
        engine::Debug::LogWarning("TableView: the cell asset " + cellAssetPath + " has no RectTransform");
        engine::Object::Destroy(go);
        return false;
    }
    // Set only once the RectTransform is known to exist, so a non-null cellTemp means a template
    // that can be measured and copied.
    cellTemp = Ref<TableViewCell>(cell);
    // Anchors and pivot go to the top-left corner, the layout under which Park may set the local
    // position directly.
    r->SetAnchorMin({0.0f, 1.0f});
    r->SetAnchorMax({0.0f, 1.0f});
    r->SetPivot({0.0f, 1.0f});
    cellSize = cell->GetCellSize();
    go->transform()->SetParent(viewRect(), false);
    r->SetAnchoredPosition(kParkedAt);
    r->SetLocalScale({1.0f, 1.0f, 1.0f});
    return true;
}

void TableView::ReloadData() {
    StopMovement();
    ReloadData(true);
}

void TableView::ReloadData(bool resetPos) {
    // Cells are freed in reverse because updateCellAtIndex takes from the back. Cells A, B, C
    // showing 0, 1, 2 are pushed as C, B, A, so an unmoved list gives A item 0 again.
    for (auto it = mCellsUsed.rbegin(); it != mCellsUsed.rend(); ++it) {
        TableViewCell* cell = it->get();
        if (!cell) continue;
        if (RectTransform* r = cell->rect()) {
            r->SetAnchoredPosition(kParkedAt);
            // A slide started by RemoveCell would otherwise go on moving the cell after it was
            // parked or reused.
            engine::TweenManager::Get().KillByTarget(engine::TweenTargetOf(*r), false);
        }
        mCellsFreed.push_back(*it);
    }
    mCellsUsed.clear();
    mIndices.clear();
    viewSize = GetViewSize();
    RectTransform* c = content().get();
    if (!cellAssetPath.empty() && LoadTemplate() && c) {
        // With anchors at the view's bottom-left and the pivot at the content's top-left,
        // anchoredPosition.y is the height of the content's top above the view's bottom. The reset
        // below and ReportPull both count on this.
        c->SetAnchorMin({0.0f, 0.0f});
        c->SetAnchorMax({0.0f, 0.0f});
        c->SetPivot({0.0f, 1.0f});
        _updateCellPositions();
        _updateContentSize();
    }
    // Back to the start: in a view 600 high, y = 600 puts the content's top at the view's top. A
    // horizontal list starts at x = 0.
    if (resetPos && c) {
        const RectTransform* view = viewRect();
        if (horizontal())
            c->SetAnchoredPosition({0.0f, c->anchoredPosition().y});
        else
            c->SetAnchoredPosition({0.0f, view ? view->rect().height : 0.0f});
    }
    // A callback that raises leaves `reloading` false and reaches the caller.
    struct Reloading {
        bool& flag;
        ~Reloading() { flag = false; }
    } guard{reloading};
    reloading = true;
    // The argument is ignored; the handler reads the position from the content itself, which is
    // why it can be called directly to fill the view.
    OnScoreViewValueChanged({});
}

// Walks the items with a running offset and stores where each begins, plus one closing entry for
// the end of the last, so the list has numOfCell + 1 entries. Vertical offsets are stored growing
// downwards; OffsetFromIndex turns their sign for the transform.
void TableView::_updateCellPositions() {
    mCellPositions.clear();
    if (numOfCell <= 0 || !cellTemp) return;
    const bool h = horizontal();
    const float crossView = h ? viewSize.y : viewSize.x;
    const float crossPad = h ? padding.y : padding.x;
    const float crossCell = h ? cellSize.y : cellSize.x;
    // A row never holds less than one cell, also when padding and size across add up to 0.
    const float across = crossPad + crossCell;
    // One padding is added to the view because n cells have only n - 1 gaps. A view 320 wide with
    // cells of 100 and padding 10 gives 330 / 110 = 3. The result replaces whatever numCellsPerRow
    // was set to.
    numCellsPerRow = across > 0.0f ? std::max(1, static_cast<int>((crossView + crossPad) / across)) : 1;
    cellSize = CellSize();
    const RectTransform* c = content().get();
    const float contentHeight = c ? c->rect().height : 0.0f;
    mCellPositions.reserve(static_cast<std::size_t>(numOfCell) + 1);
    Vector2 o = cellsOffset;
    int row = 0;
    for (int i = 0; i < numOfCell; ++i) {
        const Vector2 s = GetCellSize(i - 1);
        // The main axis advances only when a new row begins, by the size of the item before it.
        // With three per row, height 50 and padding 5, items 0 to 2 start at 0 and item 3 at 55.
        if (i / numCellsPerRow > row) {
            if (h)
                o.x += s.x + padding.x;
            else
                o.y += s.y + padding.y;
            row = i / numCellsPerRow;
        }
        // With a single cell per row the cross position stays at cellsOffset. Otherwise a
        // horizontal list counts down from the content's height, so the first cell of a column is
        // the highest, and a vertical one counts from the left.
        if (numCellsPerRow > 1) {
            const int k = i % numCellsPerRow;
            if (h)
                o.y = cellsOffset.y + contentHeight - (s.y + padding.y) * static_cast<float>(k + 1);
            else
                o.x = cellsOffset.x + (s.x + padding.x) * static_cast<float>(k);
        }
        mCellPositions.push_back(o);
    }
    // The closing entry gives the last item an end for the search in __indexFromOffset, and gives
    // RemoveCell a place from which a cell can slide in.
    lastCellSize = GetCellSize(numOfCell - 1);
    if (h)
        o.x += lastCellSize.x + padding.x;
    else
        o.y += lastCellSize.y + padding.y;
    mCellPositions.push_back(o);
}

void TableView::_updateContentSize() {
    RectTransform* c = content().get();
    if (numOfCell <= 0 || !c || mCellPositions.size() < static_cast<std::size_t>(numOfCell)) return;
    const float p = Main(mCellPositions[static_cast<std::size_t>(numOfCell - 1)]);
    // Four items of height 50 with padding 5 and no offset end at 165 + 50 + 5 = 220. The content
    // is never made smaller than the view, so in a view of 600 it becomes 600.
    const float length = p + Main(cellsOffset) + Main(lastCellSize) + Main(padding);
    c->SetSizeWithCurrentAnchors(horizontal() ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                 std::max(length, Main(viewSize)));
}

// Binary search over ascending starts: with entries 0, 55, 110, 165, offset 60 gives item 1. Items
// of one row share a start, so an offset strictly inside a row finds its last item. An offset
// before the first entry gives 0, one past the end gives -1.
int TableView::__indexFromOffset(float offset) const {
    int lo = 0, hi = numOfCell - 1;
    // Entry i + 1 closes item i; a list whose entries were cut by RemoveCell searches what is left.
    hi = std::min(hi, static_cast<int>(mCellPositions.size()) - 2);
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const float a = Main(mCellPositions[static_cast<std::size_t>(mid)]);
        const float b = Main(mCellPositions[static_cast<std::size_t>(mid) + 1]);
        if (a <= offset && offset <= b) return mid;
        if (offset < a)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo <= 0 ? 0 : -1;
}

int TableView::IndexFromOffset(float offset) const {
    const RectTransform* c = content().get();
    return IndexFromOffset(offset, c ? c->rect().height : 0.0f);
}

// A vertical offset arrives measured upwards from the content's bottom and is flipped here, since
// the stored positions grow from the top.
int TableView::IndexFromOffset(float offset, float contentHeight) const {
    if (!horizontal()) offset = contentHeight - offset;
    int index = __indexFromOffset(offset);
    if (index == -1) return -1;
    index = std::max(index, 0);
    return index > numOfCell - 1 ? -1 : index;
}

// The closing entry counts as a valid index here; anything outside the list logs a warning and
// gives the zero offset.
Vector2 TableView::OffsetFromIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mCellPositions.size()) {
        engine::Debug::LogWarning("TableView.OffsetFromIndex: index " + std::to_string(index) + " outside the " +
                                  std::to_string(mCellPositions.size()) + " positions");
        return {};
    }
    const Vector2 p = mCellPositions[static_cast<std::size_t>(index)];
    return horizontal() ? p : Vector2{p.x, -p.y};
}

void TableView::OnScoreViewValueChanged(Vector2) {
    if (mCellPositions.empty()) return;
    RectTransform* c = content().get();
    if (!c) return;
    const bool h = horizontal();
    // Where the view begins on the content. With a view of 600 and content of 1000 at the top,
    // offsetMin().y is -400, so start is 1000 and flips to 0, the first item; end is 400 and flips
    // to 600.
    const float start = h ? -c->offsetMin().x : viewSize.y - c->offsetMin().y;
    const int maxIdx = std::max(numOfCell - 1, 0);
    const int perRow = std::max(numCellsPerRow, 1);
    const float contentHeight = c->rect().height;
    int startIdx = IndexFromOffset(start, contentHeight);
    // The search may land on any item of a row, so a found index goes back to the row's first:
    // with three per row, 5 becomes 3.
    startIdx = (startIdx / perRow) * perRow;
    if (startIdx == -1) startIdx = numOfCell - 1;
    const float end = h ? start + viewSize.x : start - viewSize.y;
    int endIdx = IndexFromOffset(end, contentHeight);
    // The view reaches past the last item, as with a list shorter than the view, so the range
    // closes at the last one.
    if (endIdx == -1) endIdx = numOfCell - 1;

    while (!mCellsUsed.empty() && mCellsUsed.front()->index < startIdx) _moveCellOutOfSight(mCellsUsed.front().get());
    // This loop and the one before it look only at the ends of mCellsUsed, so they count on index
    // order. Each call takes the cell out of the list, which is what ends the loop.
    while (!mCellsUsed.empty() && mCellsUsed.back()->index <= maxIdx && mCellsUsed.back()->index > endIdx)
        _moveCellOutOfSight(mCellsUsed.back().get());

    {
        // Sorted also when a create callback raises part way.
        struct SortOnExit {
            TableView& v;
            // Scrolling back appends low indexes at the end, as in 3, 4, 5, 2. A step that adds
            // nothing leaves this false and skips the sort.
            bool created = false;
            ~SortOnExit() {
                if (created) v.SortUsedCells();
            }
        } sort{*this};
        for (int idx = startIdx; idx <= endIdx; ++idx)
            if (std::find(mIndices.begin(), mIndices.end(), idx) == mIndices.end())
                if (updateCellAtIndex(idx)) sort.created = true;
    }
    // Runs after the block above has closed, so the callback sees the cells already sorted.
    if (cellUpdateCall) ForEachUsedCell(cellUpdateCall);
}

void TableView::SortUsedCells() {
    auto byIndex = [](const Ref<TableViewCell>& a, const Ref<TableViewCell>& b) { return a->index < b->index; };
    if (!std::is_sorted(mCellsUsed.begin(), mCellsUsed.end(), byIndex))
        std::sort(mCellsUsed.begin(), mCellsUsed.end(), byIndex);
    // Only the cells were sorted, so the parallel index list is written again from them.
    for (std::size_t i = 0; i < mCellsUsed.size(); ++i) mIndices[i] = mCellsUsed[i]->index;
}

void TableView::ForEachUsedCell(const CellCall& call) {
    // Over a snapshot, since a callback may reload or remove; the outermost call reuses one
    // buffer, so a scroll step allocates nothing.
    std::vector<Ref<TableViewCell>> local;
    // A nested call must not take scratch_, because the outer call is still iterating over it.
    std::vector<Ref<TableViewCell>>& cells = visiting_ ? local : scratch_;
    cells.assign(mCellsUsed.begin(), mCellsUsed.end());
    struct Depth {
        bool& flag;
        bool was;
        // Puts back the former value rather than false: after a nested call the outer loop still
        // needs scratch_ protected.
        ~Depth() { flag = was; }
    } depth{visiting_, visiting_};
    visiting_ = true;
    // A cell destroyed by an earlier callback is skipped.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (TableViewCell* cell = cells[i].get()) call(this, cell);
}

// Shows one item in a parked cell, or in a new copy of the template when none is left. False means
// nothing was shown: the index is out of range, or no cell could be made.
bool TableView::updateCellAtIndex(int idx) {
    if (idx == -1 || numOfCell == 0 || idx > numOfCell - 1 || idx < 0) return false;
    // An item already on show has its cell parked first; it then lies at the back of mCellsFreed
    // and is taken straight out again.
    if (TableViewCell* shown = CellAtIndex(idx)) _moveCellOutOfSight(shown);
    Ref<TableViewCell> cell;
    // Entries whose cell was destroyed while parked are dropped on the way.
    while (!mCellsFreed.empty() && !cell) {
        cell = mCellsFreed.back();
        mCellsFreed.pop_back();
    }
    if (!cell) {
        if (!cellTemp) return false;
        Ref<GameObject> copy = engine::Object::Instantiate(Ref<GameObject>(cellTemp->gameObject()));
        if (!copy) return false;
        cell = Ref<TableViewCell>(copy->GetComponent<TableViewCell>());
        if (!cell) return false;
        cell->InitRect();
        ++cellsCreated_;
    }
    cell->index = idx;
    if (RectTransform* r = cell->rect()) {
        const Vector2 p = OffsetFromIndex(idx);
        // This places a reused cell, which already sits under the content. A new copy is placed
        // once more in _addCellIfNecessary, after its parent and pivot are set.
        r->SetLocalPosition({p.x, p.y, r->localPosition().z});
    }
    _addCellIfNecessary(cell.get());
    // Called last, so the callback finds the cell with its index and position set and can reach it
    // through CellAtIndex.
    if (cellCreateCall) cellCreateCall(this, cell.get());
    return true;
}

void TableView::_addCellIfNecessary(TableViewCell* cell) {
    RectTransform* c = content().get();
    RectTransform* r = cell->rect();
    // Done only when the parent differs, so a recycled cell skips it. The pivot matches the
    // layout: bottom-left for horizontal lists, top-left for vertical ones.
    if (c && r && r->parent() != c) {
        r->SetParent(c, false);
        r->SetPivot(horizontal() ? Vector2{0.0f, 0.0f} : Vector2{0.0f, 1.0f});
        r->SetAnchoredPosition(OffsetFromIndex(cell->index));
    }
    mCellsUsed.emplace_back(cell);
    mIndices.push_back(cell->index);
}

// The same slot is erased from both parallel lists. The cell keeps its old index until it is
// reused, so that index means nothing while it is parked.
void TableView::_moveCellOutOfSight(TableViewCell* cell) {
    mCellsFreed.emplace_back(cell);
    for (std::size_t i = 0; i < mCellsUsed.size(); ++i)
        if (mCellsUsed[i].get() == cell) {
            mCellsUsed.erase(mCellsUsed.begin() + static_cast<std::ptrdiff_t>(i));
            mIndices.erase(mIndices.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Park(cell, content().get());
}

// Runs the create callback again on the cell showing this item. An item out of view needs nothing,
// since it gets the callback when it scrolls in.
void TableView::ReloadCell(int index) {
    if (TableViewCell* cell = CellAtIndex(index))
        if (cellCreateCall) cellCreateCall(this, cell);
}

void TableView::ReloadAllCell() {
    if (cellCreateCall) ForEachUsedCell(cellCreateCall);
}

void TableView::RefreshAllUsedCell() {
    if (refreshCall) ForEachUsedCell(refreshCall);
}

namespace {
// The tween holds a handle instead of the reference, so a cell destroyed during the slide is not
// touched. Setting the target is what lets ReloadData find and stop it.
void SlideTo(RectTransform& r, Vector2 to, float duration) {
    Ref<RectTransform> ref(&r);
    engine::TweenManager::Get()
        .To([ref] { return ref ? ref->anchoredPosition() : Vector2{}; },
            [ref](Vector2 v) {
                if (ref) ref->SetAnchoredPosition(v);
            },
            to, duration)
        .SetTarget(engine::TweenTargetOf(r))
        .SetLink([ref] { return static_cast<bool>(ref); });
}
}  // namespace

// With cells 0 to 4 shown out of 10 items, removing 2 turns cells 3 and 4 into 2 and 3 and slides
// them one place. The removed item's cell becomes number 4, comes in from place 5 and is filled by
// the create callback. The position list loses only its closing end, so the remaining items move
// into the places already laid out.
void TableView::RemoveCell(int index) {
    if (index < 0 || index >= numOfCell) return;
    // Before any layout there are no positions: only the count changes.
    if (static_cast<int>(mCellPositions.size()) > numOfCell) mCellPositions.pop_back();
    --numOfCell;
    int highest = -1;
    for (const Ref<TableViewCell>& ref : mCellsUsed) {
        TableViewCell* cell = ref.get();
        const int j = cell->index;
        highest = std::max(highest, j);
        if (j > index) {
            cell->index = j - 1;
            if (RectTransform* r = cell->rect()) SlideTo(*r, OffsetFromIndex(j - 1), removeItemAnimTime);
        }
    }
    // The indexes were changed on the cells themselves, so the parallel list must follow before
    // anything searches it.
    for (std::size_t i = 0; i < mIndices.size(); ++i) mIndices[i] = mCellsUsed[i]->index;
    TableViewCell* removed = nullptr;
    for (const Ref<TableViewCell>& ref : mCellsUsed)
        if (ref->index == index) {
            removed = ref.get();
            break;
        }
    if (removed) {
        // The first cell with this index is the removed item's own (it precedes the one
        // shifted into its index).
        if (highest >= 0 && highest < numOfCell) {
            removed->index = highest;
            for (std::size_t i = 0; i < mIndices.size(); ++i) mIndices[i] = mCellsUsed[i]->index;
            if (RectTransform* r = removed->rect()) {
                // highest + 1 is at most numOfCell, so after a layout this may read the closing
                // entry but nothing beyond it.
                r->SetAnchoredPosition(OffsetFromIndex(highest + 1));
                SlideTo(*r, OffsetFromIndex(highest), removeItemAnimTime);
            }
            if (cellCreateCall) cellCreateCall(this, removed);
        } else {
            // The last item was on show, so no further item exists to fill the freed cell.
            _moveCellOutOfSight(removed);
        }
    }
    _updateContentSize();
}

void TableView::SetPositionByIndex(int firstCellIndex, float offset) {
    RectTransform* c = content().get();
    if (mCellPositions.empty() || !c || firstCellIndex < 0 ||
        firstCellIndex >= static_cast<int>(mCellPositions.size()))
        return;
    const Vector2 p = OffsetFromIndex(firstCellIndex);
    const Vector2 at = c->anchoredPosition();
    if (horizontal()) {
        c->SetAnchoredPosition({offset - p.x - CellSize().x, at.y});
    } else {
        const RectTransform* view = viewRect();
        // p.y is negative here. In a view of 600, an item starting at 110 gives 600 + 110 = 710,
        // which brings its top edge to the top of the view; offset shifts it from there.
        c->SetAnchoredPosition({at.x, (view ? view->rect().height : 0.0f) - p.y + offset});
    }
    OnScoreViewValueChanged({});
}

// The argument is a factor, not a percentage: 0.5 with a sizeDelta of 1000 gives position 500.
// Unlike SetPositionByIndex, it does not call the scroll handler itself.
void TableView::SetOffsetPercent(float i) {
    RectTransform* c = content().get();
    if (!c) return;
    const Vector2 at = c->anchoredPosition();
    const Vector2 size = c->sizeDelta();
    if (horizontal())
        c->SetAnchoredPosition({size.x * i, at.y});
    else
        c->SetAnchoredPosition({at.x, size.y * i});
}

// Searches only the cells on show, so null is the normal answer for an item out of view.
TableViewCell* TableView::CellAtIndex(int idx) const {
    for (const Ref<TableViewCell>& cell : mCellsUsed)
        if (cell && cell->index == idx) return cell.get();
    return nullptr;
}

// Returns a separate list, so a caller may reload while going through it; the pointers last only
// as long as the cells.
std::vector<TableViewCell*> TableView::GetAllUsedCells() const {
    std::vector<TableViewCell*> out;
    out.reserve(mCellsUsed.size());
    for (const Ref<TableViewCell>& cell : mCellsUsed)
        if (cell) out.push_back(cell.get());
    return out;
}

// a - viewH is how far the content's top lies above the view's top, and a - contentH how far its
// bottom lies above the view's bottom. While dragging in a view of 600, a = 560 reports the header
// with 40; with content of 1000, a = 1030 reports the footer with 30. The header is tested first,
// so one call never reports both.
void TableView::ReportPull(bool released) {
    const RectTransform* c = content().get();
    const RectTransform* view = viewRect();
    if (!c || !view) return;
    const float a = c->anchoredPosition().y;
    const float viewH = view->rect().height;
    const float contentH = c->rect().height;
    // At release both tests compare with +refreshThreshold: a drag that ends less than that
    // far into the content reports the header too, as scripts expect.
    const float top = released ? static_cast<float>(refreshThreshold) : 0.0f;
    const float bottom = released ? static_cast<float>(refreshThreshold) : 0.0f;
    if (a - viewH < top) {
        if (headerRefreshing) headerRefreshing(std::fabs(a - viewH), released);
    } else if (a - contentH > bottom) {
        if (footerRefreshing) footerRefreshing(std::fabs(a - contentH), released);
    }
}

void TableView::OnBeginDrag(engine::PointerEventData& eventData) { ScrollRect::OnBeginDrag(eventData); }

void TableView::OnDrag(engine::PointerEventData& eventData) {
    // The base class handles the drag first, so that ReportPull reads the content's position after
    // it.
    ScrollRect::OnDrag(eventData);
    ReportPull(false);
}

void TableView::OnEndDrag(engine::PointerEventData& eventData) {
    ScrollRect::OnEndDrag(eventData);
    ReportPull(true);
}

void TableView::Start() { SubscribeScrollUpdate(this, subscribed_); }

// The callbacks are emptied before the base class tears down; a callback member added to the class
// needs a line here too.
void TableView::OnDestroy() {
    // No script function runs after the screen closes.
    cellCreateCall = {};
    cellUpdateCall = {};
    refreshCall = {};
    getCellSizeCall = {};
    rollCellsCall = {};
    moveCellCall = {};
    headerRefreshing = {};
    footerRefreshing = {};
    ScrollRect::OnDestroy();
}

}  // namespace UIExpand
