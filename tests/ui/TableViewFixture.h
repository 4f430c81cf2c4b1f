/*
 * Packs three small cell prefabs and sets up a screen, scripted input and a canvas, so that a test
 * can run a real table view. The base class's setup comes first; types, screen, input, event
 * system and canvas follow, and the test then calls MakeView. MakeView wires view, viewport and
 * content together and fills in the settings but does not lay anything out: positions and cells
 * are there once the test calls ReloadData. The scripted input is shared with the engine, so a
 * drag queued on it plays back as RunFrames advances the frames.
 */
#pragma once
// A table view over real bundles: cell prefabs packed by the content builder, loaded through
// the resource helper, on a screen-space canvas of an 800 x 600 screen with an event system
// driven by a scripted pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/resources/ResourceHelperTestSupport.h"
#include "ui/TableView.h"
#include "ui/UIModule.h"

namespace uitest {

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;
using UIExpand::TableView;
using UIExpand::TableViewCell;
namespace fs = std::filesystem;

// The text in extra is pasted straight after the last component, so it has to begin with a comma.
// The name goes in unescaped and must not hold quotes.
inline std::string CellPrefab(const std::string& name, float w, float h, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "rect": {"sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) +
           R"(]}, "components": [{"type": "Image"}, {"type": "TableViewCell"})" + extra + "]}";
}

class TableViewTest : public bundletest::BundleTest {
protected:
    void WriteContent(const fs::path& content) override {
        testcontent::WriteFile(content / "Assets/UI/Cell.prefab", CellPrefab("Cell", 300, 100));
        testcontent::WriteFile(content / "Assets/UI/Small.prefab", CellPrefab("Small", 90, 50));
        // No TableViewCell: the view adds one.
        testcontent::WriteFile(content / "Assets/UI/Bare.prefab",
                               R"({"name": "Bare", "rect": {"sizeDelta": [300, 100]}, "components": [{"type": "Image"}]})");
        testcontent::WriteFile(content / "bundles.json", R"({"bundles": {"ui/cells": ["Assets/UI/*.prefab"]}})");
    }
    void SetUp() override {
        BundleTest::SetUp();
        RegisterUIExpandTypes();
        engine::Screen::SetResolution(800, 600, false);
        input = std::make_shared<engine::ScriptedInput>();
        engine::Input::SetSource(input);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvasGo = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        canvasGo->AddComponent<engine::Canvas>();
        engine::Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        // The engine lets go of the scripted source before the base class tears down.
        engine::Input::SetSource(nullptr);
        BundleTest::TearDown();
    }
    static RectTransform* Rect(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }
    // A view of `size` centred on the screen, its viewport filling it, the content inside.
    TableView* MakeView(Vector2 size = {300, 500}, const std::string& cell = "Assets/UI/Cell.prefab", int count = 100) {
        Ref<GameObject> view = GameObject::Create("View", canvasGo->transform(), &RectTransform::StaticType());
        Rect(view.get())->SetSizeDelta(size);
        Ref<GameObject> viewport = GameObject::Create("Viewport", view->transform(), &RectTransform::StaticType());
        RectTransform* vp = Rect(viewport.get());
        // Corner anchors with a zero sizeDelta give the viewport the size of the view, 300 x 500
        // by default.
        vp->SetAnchorMin({0, 0});
        vp->SetAnchorMax({1, 1});
        vp->SetSizeDelta({0, 0});
        viewport->AddComponent<engine::Image>();
        Ref<GameObject> content = GameObject::Create("Content", viewport->transform(), &RectTransform::StaticType());
        Rect(content.get())->SetSizeDelta({size.x, size.y});
        auto* tv = view->AddComponent<TableView>();
        tv->SetViewport(Ref<RectTransform>(vp));
        tv->SetContent(Ref<RectTransform>(Rect(content.get())));
        // Set without a reload, so a test can still change the count, padding or callbacks before
        // the first layout.
        tv->cellAssetPath = cell;
        tv->numOfCell = count;
        // Added to the cell size this gives the pitch: 100 + 5 = 105 per row for Cell.prefab.
        tv->padding = {5, 5};
        return tv;
    }
    // Keeps the order of GetAllUsedCells, so comparing with a literal list or with mIndices checks
    // the order as well.
    static std::vector<int> Shown(const TableView& tv) {
        std::vector<int> out;
        for (auto* c : tv.GetAllUsedCells()) out.push_back(c->GetIndex());
        return out;
    }
    static float ContentHeight(const TableView& tv) { return tv.content()->rect().height; }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine::FrameDriver::RunFrame();
    }

    std::shared_ptr<engine::ScriptedInput> input;
    engine::EventSystem* events = nullptr;
    Ref<GameObject> canvasGo;
};

}  // namespace uitest
