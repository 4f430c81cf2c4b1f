/*
 * Scrolls a list of cells with differing heights while keeping only those near the viewport alive.
 * ReloadData prepares the template and the content, and _ReloadCells fills the first screen; after
 * that a scroll change computes the visible range, adds cells at both ends and parks those
 * outside. Cells move between mCellsUsed and the pool mCellsFreed, and updateCellAtIndex is where
 * they come back. A cell's place follows from its shown neighbours, so those must stay consistent.
 * NestedTableView shares drags between an inner scroll view and an outer table.
 */
#include "ui/UnfixedTableView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/ui/RectTransform.h"
#include "resources/ResourceHelper.h"

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;

namespace UIExpand {

const engine::TypeInfo& UnfixedTableView::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<UnfixedTableView, engine::ScrollRect>("UnfixedTableView")
            .Field("cellAssetPath", &UnfixedTableView::cellAssetPath).Lenient()
            .Field("numOfCell", &UnfixedTableView::numOfCell).Lenient()
            .Field("resizeIndex", &UnfixedTableView::resizeIndex)
            .NotSerialized()
            .Field("cellsOffset", &UnfixedTableView::cellsOffset).Lenient()
            .Field("padding", &UnfixedTableView::padding).Lenient()
            .Field("saveHeight", &UnfixedTableView::saveHeight).Lenient()
            .Field("matchCellsSize", &UnfixedTableView::matchCellsSize).Lenient()
            .Field("createSequence", &UnfixedTableView::createSequence)
            .Lenient([](const engine::Value& v) {
                // A stored value is accepted only if it is an integer that names one of the enum's
                // values.
                std::int64_t n = 0;
                return v.Get(n) && engine::EnumFromInt<CreateSequence>(n).has_value();
            })
            .Field("viewSize", &UnfixedTableView::viewSize)
            .NotSerialized();
    return type;
}

namespace {
const Vector2 kParkedAt{UnfixedTableView::kParked, UnfixedTableView::kParked};
}  // namespace

void UnfixedTableView::Awake() {
    ScrollRect::Awake();
    // Stays empty when the transform is not a RectTransform, so users of _rt test it.
    _rt = Ref<RectTransform>(dynamic_cast<RectTransform*>(transform()));
}

void UnfixedTableView::Start() { SubscribeScrollUpdate(this, subscribed_); }

void UnfixedTableView::OnDestroy() {
    // Calls to both are guarded by a test, so once they are cleared nothing more is reported
    // during the teardown.
    cellCreateCall = {};
    cellRefreshCall = {};
    ScrollRect::OnDestroy();
}

float UnfixedTableView::ViewportHeight() {
    const RectTransform* v = viewRect();
    return v ? v->rect().height : 0.0f;
}

float UnfixedTableView::ContentHeight() const {
    const RectTransform* c = content().get();
    return c ? c->rect().height : 0.0f;
}

Vector2 UnfixedTableView::GetViewSize() {
    const RectTransform* v = viewRect();
    if (!v) return {};
    const engine::Rect r = v->rect();
    return {r.width, r.height};
}

float UnfixedTableView::Y(const TableViewCell& cell) const {
    const RectTransform* r = cell.rect();
    return r ? r->anchoredPosition().y : 0.0f;
}

void UnfixedTableView::SetY(TableViewCell& cell, float y) {
    if (RectTransform* r = cell.rect()) r->SetAnchoredPosition({cellsOffset.x, y});
}

// Distance from the content's starting edge to the cell's near edge, positive in both orders: a
// cell at y -120 in a top-to-bottom list starts at 120. It can thus be compared with viewStart and
// viewEnd directly.
float UnfixedTableView::Start(const TableViewCell& cell) const { return bottomToTop() ? Y(cell) : -Y(cell); }

// Moves the cell aside without deactivating it and queues it for reuse. It does not touch
// mCellsUsed: the caller must take the cell out there, or it would be both shown and free.
void UnfixedTableView::Park(TableViewCell& cell) {
    if (RectTransform* r = cell.rect()) r->SetAnchoredPosition(kParkedAt);
    mCellsFreed.emplace_back(&cell);
}

void UnfixedTableView::MoveCells(float offset) {
    for (const Ref<TableViewCell>& c : mCellsUsed)
        if (TableViewCell* cell = c.get()) SetY(*cell, Y(*cell) + offset);
}

// The content is never made smaller than the viewport's height: with a viewport of 500, a size of
// 300 becomes 500.
void UnfixedTableView::_updateContentSize(float size) {
    RectTransform* c = content().get();
    if (!c) return;
    c->SetSizeWithCurrentAnchors(horizontal() ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                 std::max(size, ViewportHeight()));
}

// Cells join mCellsUsed in the order they are made, not by index, so this and the two searches
// below go through the whole list.
TableViewCell* UnfixedTableView::CellAtIndex(int idx) const {
    for (const Ref<TableViewCell>& c : mCellsUsed)
        if (c && c->index == idx) return c.get();
    return nullptr;
}

TableViewCell* UnfixedTableView::LowestShown() const {
    TableViewCell* best = nullptr;
    for (const Ref<TableViewCell>& c : mCellsUsed)
        if (c && (!best || c->index < best->index)) best = c.get();
    return best;
}

TableViewCell* UnfixedTableView::HighestShown() const {
    TableViewCell* best = nullptr;
    for (const Ref<TableViewCell>& c : mCellsUsed)
        if (c && (!best || c->index > best->index)) best = c.get();
    return best;
}

// The highest index lies at the bottom in both orders.
TableViewCell* UnfixedTableView::GetBottomCell() const { return HighestShown(); }

void UnfixedTableView::ReloadData() {
    // A negative defaultSize means not measured yet. The heights are taken once, because
    // matchCellsSize later resizes the view and a second reading would return the changed size.
    if (defaultSize < 0.0f) {
        const RectTransform* own = _rt ? _rt.get() : dynamic_cast<RectTransform*>(transform());
        defaultSize = own ? own->rect().height : 0.0f;
        defaultViewPortSize = ViewportHeight();
    }
    for (const Ref<TableViewCell>& c : mCellsUsed)
        if (TableViewCell* cell = c.get()) Park(*cell);
    mCellsUsed.clear();
    resizeIndex = -1;
    forceAlignTop = false;
    viewSize = GetViewSize();
    RectTransform* c = content().get();
    // The template is loaded on the first reload that has a path and a content, then kept.
    if (!cellAssetPath.empty() && !cellTemp && c) {
        if (GameObject* go = ResourceHelper::GetInstance()->LoadSceneObject(cellAssetPath)) {
            TableViewCell* cell = go->GetComponent<TableViewCell>();
            if (!cell) cell = go->AddComponent<TableViewCell>();
            cell->InitRect();
            if (cell->rect()) {
                go->transform()->SetParent(c, false);
                cellTemp = Ref<TableViewCell>(cell);
                // The template joins the pool too, so it serves as an ordinary cell before any
                // copy is made.
                Park(*cell);
            } else {
                engine::Debug::LogWarning("UnfixedTableView: the cell asset " + cellAssetPath + " has no RectTransform");
                engine::Object::Destroy(go);
            }
        }
    }
    if (!cellTemp || !c) return;
    // Anchors and pivot share one corner, so a cell's y is its distance from the content's edge:
    // upwards from the bottom, or negative downwards from the top.
    const Vector2 corner = bottomToTop() ? Vector2{0.0f, 0.0f} : Vector2{0.0f, 1.0f};
    for (RectTransform* r : {cellTemp->rect(), c}) {
        r->SetAnchorMin(corner);
        r->SetAnchorMax(corner);
        r->SetPivot(corner);
    }
    // The content returns to its start and shrinks to the viewport before filling, since
    // _ReloadCells compares the cells' total with that height.
    c->SetAnchoredPosition({0.0f, 0.0f});
    _updateContentSize(ViewportHeight());
    _ReloadCells();
}

TableViewCell* UnfixedTableView::updateCellAtIndex(int idx) {
    // An index equal to numOfCell is allowed, because AddCellToEnd asks for the new cell before it
    // raises the count.
    if (idx < 0 || idx > numOfCell) return nullptr;
    if (TableViewCell* shown = CellAtIndex(idx)) return shown;
    Ref<TableViewCell> cell;
    // Takes the longest-parked cell first and skips entries whose cell is gone. A copy of the
    // template is made only when the pool yields nothing.
    while (!mCellsFreed.empty() && !cell) {
        cell = mCellsFreed.front();
        mCellsFreed.pop_front();
    }
    if (!cell) {
        if (!cellTemp) return nullptr;
        Ref<GameObject> copy = engine::Object::Instantiate(Ref<GameObject>(cellTemp->gameObject()));
        cell = copy ? Ref<TableViewCell>(copy->GetComponent<TableViewCell>()) : Ref<TableViewCell>();
        if (!cell) return nullptr;
        cell->InitRect();
        ++cellsCreated_;
    }
    cell->index = idx;
    RectTransform* r = cell->rect();
    RectTransform* c = content().get();
    if (r && c) {
        if (r->parent() != c) r->SetParent(c, false);
        // Parked cells may come from a reload in the other order.
        const Vector2 corner = bottomToTop() ? Vector2{0.0f, 0.0f} : Vector2{0.0f, 1.0f};
        r->SetAnchorMin(corner);
        r->SetAnchorMax(corner);
        r->SetPivot(corner);
    }
    // The cell is listed before the callback runs, so CellAtIndex finds it from there. The
    // callback fills the cell, and its height is read only afterwards; placing it is left to the
    // caller.
    mCellsUsed.push_back(cell);
    if (cellCreateCall) cellCreateCall(this, cell.get());
    if (saveHeight && cell) {
        // Heights stored for an index past the list grow it with zeros up to that index.
        if (savedHeight.size() <= static_cast<std::size_t>(idx)) savedHeight.resize(static_cast<std::size_t>(idx) + 1, 0.0f);
        float& stored = savedHeight[static_cast<std::size_t>(idx)];
        const float h = cell->GetHeight();
        // A stored height of up to 0.1 counts as not measured. If 80 was stored and the cell now
        // measures 60, the content shrinks by 20.
        if (stored <= 0.1f) {
            stored = h;
        } else if (stored - h > 0.1f) {
            _updateContentSize(ContentHeight() - (stored - h));
            stored = h;
        }
    }
    return cell.get();
}

void UnfixedTableView::_ReloadCells() {
    const float H = viewSize.y;
    const float c0 = ContentHeight();
    if (saveHeight) savedHeight.insert(savedHeight.end(), static_cast<std::size_t>(std::max(numOfCell, 0)), 0.0f);
    float total = 0.0f;
    if (bottomToTop()) {
        // Fills upwards from the last item at the bottom. With a height of 500, cells of 100 and
        // padding 10, the total passes 440 and stops at 550 after five cells. The outer test is
        // needed because the loop checks the height only after making a cell.
        if (H > 0.0f)
            for (int idx = numOfCell - 1; idx >= 0; --idx) {
                TableViewCell* cell = updateCellAtIndex(idx);
                if (!cell) break;
                SetY(*cell, total);
                total += cell->GetHeight() + padding;
                if (total >= H) break;
            }
        // With a viewport of 500 and a total of 330, the cells move up by 170. forceAlignTop then
        // tells AddCellToEnd to hang new cells below the last one instead of pushing the others
        // up.
        const float viewportH = ViewportHeight();
        if (total < viewportH) {
            // A short list hangs from the top.
            forceAlignTop = true;
            MoveCells(viewportH - total);
        }
    } else {
        for (int idx = 0; total < H && idx < numOfCell; ++idx) {
            TableViewCell* cell = updateCellAtIndex(idx);
            if (!cell) break;
            SetY(*cell, -total);
            total += cell->GetHeight() + padding;
        }
    }
    // The content grows only when the cells need more than it had. Otherwise matchCellsSize
    // shrinks the whole view: with an original height of 600, a viewport of 500 and a total of
    // 330, the view becomes 430 and both content and viewport 330.
    if (c0 < total) {
        _updateContentSize(total);
    } else if (matchCellsSize) {
        if (RectTransform* own = _rt.get())
            own->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, total + (defaultSize - defaultViewPortSize));
        if (RectTransform* c = content().get()) c->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, total);
        if (RectTransform* v = viewport().get()) v->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, total);
    }
}

// With a viewport of 500 and a content of 1000, an offset of 200 shows 200 to 700. Pulled past the
// start to -50, the end is held at 500 rather than 450; pulled past the end to 600, the start is
// held at 500. The cells at the edge thus stay in range while the content is overpulled.
void UnfixedTableView::UpdateView() {
    const RectTransform* c = content().get();
    const float a = c ? c->anchoredPosition().y : 0.0f;
    const float viewportH = ViewportHeight();
    const float contentH = ContentHeight();
    viewStart = bottomToTop() ? -a : a;
    viewEnd = viewStart + viewportH;
    if (viewStart < 0.0f) viewEnd = std::min(viewportH, contentH);
    if (viewEnd > contentH) viewStart = std::max(contentH - viewportH, 0.0f);
}

void UnfixedTableView::OnScoreViewValueChanged(Vector2) {
    UpdateView();
    // New cells are placed next to shown ones, so without any there is nothing to continue from.
    // For the same reason cells are created before others are trimmed.
    if (mCellsUsed.empty()) return;
    if (bottomToTop())
        CreateCellsBottomToTop();
    else
        CreateCellsTopToBottom();
    RemoveOutOfViewportCells();
}

void UnfixedTableView::CreateCellsTopToBottom() {
    TableViewCell* first = LowestShown();
    TableViewCell* last = HighestShown();
    if (!first || !last) return;
    // `top` is where the first shown cell starts and `next` is where the cell after the last one
    // would start, both measured down from the content's top.
    float top = -Y(*first);
    float next = -Y(*last) + last->GetHeight() + padding;
    float size = ContentHeight();
    int low = first->index, high = last->index;
    while (top > viewStart && low > 0) {
        TableViewCell* cell = updateCellAtIndex(--low);
        if (!cell) break;
        // The height is known only once the cell is filled, so the start is worked out afterwards:
        // from 300, a cell of 80 with padding 10 starts at 210.
        top = top - cell->GetHeight() - padding;
        SetY(*cell, -top);
    }
    while (next < viewEnd && high + 1 < numOfCell) {
        TableViewCell* cell = updateCellAtIndex(++high);
        if (!cell) break;
        SetY(*cell, -next);
        next += cell->GetHeight() + padding;
        // The content only grows here, as later items become known; it is applied once after the
        // loop.
        if (next > size) size = next + padding;
    }
    _updateContentSize(size);
}

void UnfixedTableView::CreateCellsBottomToTop() {
    TableViewCell* bottomCell = HighestShown();
    TableViewCell* topCell = LowestShown();
    if (!bottomCell || !topCell) return;
    // `bottom` is the lower edge of the last item and `top` the place for the next earlier one,
    // both measured up from the content's bottom.
    float bottom = Y(*bottomCell);
    float size = ContentHeight();
    float top = Y(*topCell) + topCell->GetHeight() + padding;
    int low = topCell->index, high = bottomCell->index;
    while (bottom > viewStart && high + 1 < numOfCell) {
        TableViewCell* cell = updateCellAtIndex(++high);
        if (!cell) break;
        const float d = cell->GetHeight() + padding;
        SetY(*cell, bottom - d);
        // resizeIndex is the first item AddCellToEnd added without showing it. With bottom at 0
        // and d = 90, the cell is put at -90 and MoveCells brings it to 0, so `bottom` itself
        // stays. The index then steps on until every such item has had its turn, and returns to
        // -1.
        if (high == resizeIndex) {
            // An item appended out of view: everything moves up and the content down by its
            // height, so nothing moves on the screen.
            MoveCells(d);
            top += d;
            if (RectTransform* c = content().get()) {
                const Vector2 p = c->anchoredPosition();
                c->SetAnchoredPosition({p.x, p.y - d});
            }
            ++resizeIndex;
            if (resizeIndex >= numOfCell) resizeIndex = -1;
        } else {
            bottom -= d;
            if (bottom <= viewStart) break;
        }
    }
    while (top < viewEnd && low > 0) {
        // Earlier items lie above in this order, so they stack upwards from `top`.
        TableViewCell* cell = updateCellAtIndex(--low);
        if (!cell) break;
        SetY(*cell, top);
        top += cell->GetHeight() + padding;
        if (top > size) size = top + padding;
    }
    _updateContentSize(size);
}

void UnfixedTableView::RemoveOutOfViewportCells() {
    if (mCellsUsed.size() < 2) return;
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(mCellsUsed.size()); ++i) {
        const TableViewCell* cell = mCellsUsed[static_cast<std::size_t>(i)].get();
        if (!cell) continue;
        const float s = Start(*cell);
        // A cell that just touches an edge stays: with viewStart at 300, one ending at 290 is out
        // and one ending at 300 is kept.
        if (s + cell->GetHeight() < viewStart || s > viewEnd) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return;
    // The trim never takes the last shown cell.
    if (first == 0 && last == static_cast<int>(mCellsUsed.size()) - 1) --last;
    if (last < first) return;
    // Parking comes before the erase, while the list still refers to these cells.
    for (int i = first; i <= last; ++i)
        if (TableViewCell* cell = mCellsUsed[static_cast<std::size_t>(i)].get()) Park(*cell);
    mCellsUsed.erase(mCellsUsed.begin() + first, mCellsUsed.begin() + last + 1);
}

// True when the new item got a cell at once, false when only the count went up. The count rises in
// both cases, also when no cell could be made.
bool UnfixedTableView::AddCellToEnd() {
    const float viewportH = ViewportHeight();
    if (!bottomToTop()) {
        TableViewCell* prev = CellAtIndex(numOfCell - 1);
        // The last item is not shown, so there is no neighbour to place the new one by; scrolling
        // will create it later.
        if (!prev && numOfCell != 0) {
            if (resizeIndex == -1) resizeIndex = numOfCell;
            ++numOfCell;
            return false;
        }
        const float prevY = prev ? Y(*prev) : 0.0f, prevH = prev ? prev->GetHeight() : 0.0f;
        TableViewCell* cell = updateCellAtIndex(numOfCell);
        ++numOfCell;
        if (!cell) return false;
        // After a cell at -440 of height 100 with padding 10, the new one goes to -550. If it is
        // 100 high too, the content becomes 650, and the view is then scrolled to its end.
        const float y = prev ? prevY - prevH - padding : -padding;
        SetY(*cell, y);
        _updateContentSize(cell->GetHeight() - y);
        if (RectTransform* c = content().get()) c->SetAnchoredPosition({c->anchoredPosition().x, ContentHeight() - viewportH});
        return true;
    }
    TableViewCell* bottomCell = GetBottomCell();
    if (bottomCell && bottomCell->index + 1 != numOfCell) {
        // Only the first of several unseen additions is recorded; later ones follow it by index.
        if (resizeIndex == -1) resizeIndex = numOfCell;
        ++numOfCell;
        return false;
    }
    const float bottomY = bottomCell ? Y(*bottomCell) : 0.0f;
    TableViewCell* cell = updateCellAtIndex(numOfCell);
    ++numOfCell;
    if (!cell) return false;
    const float h = cell->GetHeight();
    if (forceAlignTop) {
        // Hangs the cell under the last one. With a viewport of 500, no offset, the last cell at
        // 60, a height of 100 and padding 10, y is -50: the content becomes 550 and everything
        // moves up by 50, which brings the new cell to 0.
        const float y = bottomCell ? bottomY - h - padding : viewportH - cellsOffset.y - h;
        SetY(*cell, y);
        if (y - cellsOffset.y < 0.0f) {
            // The list fills the viewport now.
            forceAlignTop = false;
            _updateContentSize(viewportH + (cellsOffset.y - y));
            MoveCells(cellsOffset.y - y);
        }
    } else {
        const float d = h + padding;
        _updateContentSize(d + viewportH);
        // The new cell is already in mCellsUsed, so MoveCells lifts it as well: it lands at 0
        // while the others rise by d to make room.
        SetY(*cell, -d);
        MoveCells(d);
        if (RectTransform* c = content().get()) c->SetAnchoredPosition({c->anchoredPosition().x, 0.0f});
        // The scroll position has just been set, so the visible range must be computed again
        // before the trim reads it.
        UpdateView();
        RemoveOutOfViewportCells();
    }
    return true;
}

void UnfixedTableView::RemoveCell(int index) {
    if (index < 0 || index >= numOfCell) return;
    if (index == numOfCell - 1 && index == resizeIndex) resizeIndex = -1;
    --numOfCell;
    float gap = 0.0f;
    if (TableViewCell* cell = CellAtIndex(index)) {
        gap = cell->GetHeight() + padding;
        Park(*cell);
        mCellsUsed.erase(std::find(mCellsUsed.begin(), mCellsUsed.end(), Ref<TableViewCell>(cell)));
    }
    if (saveHeight && static_cast<std::size_t>(index) < savedHeight.size()) {
        // With saved heights the stored value takes precedence, which also gives a gap for an item
        // that is not shown. Erasing the entry keeps later heights in line with their new indices.
        gap = savedHeight[static_cast<std::size_t>(index)] + padding;
        savedHeight.erase(savedHeight.begin() + index);
    }
    if (gap <= 0.0f) return;
    for (const Ref<TableViewCell>& c : mCellsUsed) {
        TableViewCell* cell = c.get();
        if (!cell) continue;
        // In a bottom-to-top list later items lie below and are only renumbered, while earlier
        // ones come down by the gap. Top to bottom, later items are renumbered and move up: with a
        // gap of 110, cell 4 at -440 becomes cell 3 at -330.
        if (bottomToTop()) {
            if (cell->index > index)
                --cell->index;
            else
                SetY(*cell, Y(*cell) - gap);
        } else if (cell->index > index) {
            --cell->index;
            SetY(*cell, Y(*cell) + gap);
        }
    }
    // The size is corrected first because the visible range is held against the content's height;
    // the refresh then fills the space that opened.
    _updateContentSize(ContentHeight() - gap);
    OnScoreViewValueChanged({});
}

void UnfixedTableView::ReloadCell(int index) {
    TableViewCell* cell = CellAtIndex(index);
    if (!cell) return;
    // The height is taken before the callback refills the cell. If it grows from 100 to 140, a
    // later cell at -220 moves to -260 in a top-to-bottom list; in the other order the earlier
    // cells, which lie above, move up by 40.
    const float old = cell->GetHeight();
    if (cellCreateCall) cellCreateCall(this, cell);
    const float delta = cell->GetHeight() - old;
    for (const Ref<TableViewCell>& c : mCellsUsed) {
        TableViewCell* other = c.get();
        if (!other) continue;
        if (bottomToTop() && other->index < index) SetY(*other, Y(*other) + delta);
        if (!bottomToTop() && other->index > index) SetY(*other, Y(*other) - delta);
    }
    OnScoreViewValueChanged({});
    _updateContentSize(ContentHeight() + delta);
}

// Heights are not compared here and neighbours stay put, so a change that alters the cell's height
// belongs in ReloadCell.
void UnfixedTableView::RefreshCell(int index) {
    if (TableViewCell* cell = CellAtIndex(index))
        if (cellRefreshCall) cellRefreshCall(this, cell);
}

void UnfixedTableView::RefreshAllCell() {
    if (!cellRefreshCall) return;
    // Works on a copy, since a callback may create or remove cells and so change mCellsUsed during
    // the loop.
    const std::vector<Ref<TableViewCell>> cells = mCellsUsed;
    for (const Ref<TableViewCell>& c : cells)
        if (TableViewCell* cell = c.get()) cellRefreshCall(this, cell);
}

const engine::TypeInfo& NestedTableView::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<NestedTableView, engine::Behaviour>("NestedTableView")
                                              .Field("tableViewRoot", &NestedTableView::tableViewRoot).Lenient()
                                              .Field("thisIsUpAndDown", &NestedTableView::thisIsUpAndDown).Lenient()
                                              .Field("thisScrollRect", &NestedTableView::thisScrollRect).Lenient()
                                              .Field("isHorizontalMove", &NestedTableView::isHorizontalMove)
                                              .NotSerialized();
    return type;
}

// References already set are kept. The search for the outer table starts at the parent, so a table
// on this very object is not picked.
void NestedTableView::Awake() {
    if (!thisScrollRect) thisScrollRect = Ref<engine::ScrollRect>(GetComponent<engine::ScrollRect>());
    if (!tableViewRoot)
        if (engine::Transform* p = transform()->parent())
            tableViewRoot = Ref<TableView>(p->GetComponentInParent<TableView>());
}

void NestedTableView::OnBeginDrag(engine::PointerEventData& eventData) {
    // The direction is judged once per drag, from the press point to here: a move of (30, -10) is
    // horizontal, and a tie such as (20, 20) counts as vertical. routed_ holds the choice until
    // the drag ends.
    const Vector2 move{eventData.position.x - eventData.pressPosition.x, eventData.position.y - eventData.pressPosition.y};
    isHorizontalMove = std::fabs(move.x) > std::fabs(move.y);
    TableView* outer = tableViewRoot.get();
    engine::ScrollRect* inner = thisScrollRect.get();
    // Without an outer view the inner one keeps every drag.
    routed_ = isHorizontalMove && outer;
    if (routed_) {
        outer->SetEnabled(true);
        if (inner) inner->SetEnabled(false);
        outer->OnBeginDrag(eventData);
    } else {
        if (outer) outer->SetEnabled(false);
        if (inner) {
            inner->SetEnabled(true);
            // The inner view may have begun this drag by itself; the test keeps it from beginning
            // twice.
            if (!inner->isDragging()) inner->OnBeginDrag(eventData);
        }
    }
}

void NestedTableView::OnDrag(engine::PointerEventData& eventData) {
    if (routed_) {
        if (TableView* outer = tableViewRoot.get()) outer->OnDrag(eventData);
    }
    // The inner view, enabled, hears the drag itself.
}

void NestedTableView::OnEndDrag(engine::PointerEventData& eventData) {
    TableView* outer = tableViewRoot.get();
    engine::ScrollRect* inner = thisScrollRect.get();
    // The outer table gets the end only if it was given the beginning. Both views are then enabled
    // again, whichever was switched off, so the next drag can choose afresh.
    if (routed_ && outer) outer->OnEndDrag(eventData);
    if (outer) outer->SetEnabled(true);
    if (inner) inner->SetEnabled(true);
    routed_ = false;
}

}  // namespace UIExpand
