// One scroll step of a 10,000 and a 100,000 row table view against the least any virtualised
// list does, measured in the same run.
//   TableScroll/BaselineNaiveVisible  per step: the visible rows by arithmetic, that many
//                                     rectangles placed
//   TableScroll/TableView10k          a 37-unit content step and the view's scroll update
//                                     (park, take and refill cells; C++ callbacks)
//   TableScroll/TableView100k         the same over 100,000 rows (two binary searches longer)
//   TableScroll/TableViewLua          10,000 rows with a Lua cellUpdateCall on every shown cell
// Counters: live cells, and cells created after the warm-up (0: scrolling only reuses).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/TableView.h"
#include "ui/UIBindings.h"
#include "ui/UIModule.h"

using namespace engine;
using UIExpand::TableView;
using UIExpand::TableViewCell;

namespace {

constexpr float kViewHeight = 600.0f;
constexpr float kCellHeight = 30.0f;
constexpr float kPadding = 2.0f;
constexpr float kStep = 37.0f;

RectTransform* NewRect(const char* name, Transform* parent) {
    Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
    return dynamic_cast<RectTransform*>(go->transform());
}

// A screen canvas holding a 200 x 600 view over `rows` rows of a code-made cell.
struct Scene {
    std::unique_ptr<ScopedEngine> engine = std::make_unique<ScopedEngine>();
    TableView* view = nullptr;
    RectTransform* content = nullptr;
    explicit Scene(int rows) {
        RegisterUIExpandTypes();
        Screen::SetResolution(800, 1200, false);
        RectTransform* canvas = NewRect("Canvas", nullptr);
        canvas->gameObject()->AddComponent<Canvas>();
        RectTransform* rt = NewRect("View", canvas);
        rt->SetSizeDelta({200, kViewHeight});
        RectTransform* viewport = NewRect("Viewport", rt);
        viewport->SetAnchorMin({0, 0});
        viewport->SetAnchorMax({1, 1});
        viewport->SetSizeDelta({0, 0});
        content = NewRect("Content", viewport);
        view = rt->gameObject()->AddComponent<TableView>();
        view->SetViewport(Ref<RectTransform>(viewport));
        view->SetContent(Ref<RectTransform>(content));
        RectTransform* cell = NewRect("Cell", nullptr);
        cell->SetSizeDelta({200, kCellHeight});
        view->AdoptTemplate(cell->gameObject());
        view->cellAssetPath = "code";
        view->numOfCell = rows;
        view->padding = {0, kPadding};
        view->ReloadData();
    }
    // Down by one step, back to the top before the end.
    void Step(float& y) {
        y += kStep;
        if (y > content->rect().height - 2 * kViewHeight) y = kViewHeight;
        content->SetAnchoredPosition({0, y});
        view->OnScoreViewValueChanged({});
    }
};

void Report(benchmark::State& state, const TableView& view, int createdAfterWarmUp) {
    state.counters["live_cells"] = static_cast<double>(view.mCellsUsed.size() + view.mCellsFreed.size());
    state.counters["created_after_warmup"] = createdAfterWarmUp;
}

void TableScroll_BaselineNaiveVisible(benchmark::State& state) {
    ScopedEngine engine;
    RectTransform* parent = NewRect("Content", nullptr);
    const int visible = static_cast<int>(std::ceil(kViewHeight / (kCellHeight + kPadding))) + 1;
    std::vector<RectTransform*> rects;
    for (int i = 0; i < visible; ++i) rects.push_back(NewRect("Row", parent));
    float y = 0.0f;
    for (auto _ : state) {
        y += kStep;
        if (y > 300000.0f) y = 0.0f;
        const int first = static_cast<int>(y / (kCellHeight + kPadding));
        for (int i = 0; i < visible; ++i)
            rects[static_cast<std::size_t>(i)]->SetAnchoredPosition({0, -(first + i) * (kCellHeight + kPadding)});
        benchmark::DoNotOptimize(rects.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TableScroll_BaselineNaiveVisible)->Name("TableScroll/BaselineNaiveVisible");

void TableScroll_TableView(benchmark::State& state, int rows) {
    Scene scene(rows);
    long long updates = 0;
    scene.view->cellUpdateCall.fn = [&](TableView*, TableViewCell* c) { updates += c->index; };
    float y = kViewHeight;
    for (int i = 0; i < 200; ++i) scene.Step(y);  // warm-up: every cell the view needs exists
    const int created = scene.view->cellsCreated();
    for (auto _ : state) scene.Step(y);
    benchmark::DoNotOptimize(updates);
    state.SetItemsProcessed(state.iterations());
    Report(state, *scene.view, scene.view->cellsCreated() - created);
}
BENCHMARK_CAPTURE(TableScroll_TableView, 10k, 10000)->Name("TableScroll/TableView10k");
BENCHMARK_CAPTURE(TableScroll_TableView, 100k, 100000)->Name("TableScroll/TableView100k");

void TableScroll_TableViewLua(benchmark::State& state) {
    Scene scene(10000);
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    script::Stack<TableView*>::Push(lua.L(), scene.view);
    lua_setglobal(lua.L(), "view");
    lua.DoString(R"(
        shown = 0
        view.cellUpdateCall = UIExpand.TableView.CellCall(function(v, cell) shown = shown + cell:GetIndex() end)
    )");
    float y = kViewHeight;
    for (int i = 0; i < 200; ++i) scene.Step(y);
    const int created = scene.view->cellsCreated();
    for (auto _ : state) scene.Step(y);
    state.SetItemsProcessed(state.iterations());
    Report(state, *scene.view, scene.view->cellsCreated() - created);
    scene.view->cellUpdateCall = {};
}
BENCHMARK(TableScroll_TableViewLua)->Name("TableScroll/TableViewLua");

}  // namespace

BENCHMARK_MAIN();
