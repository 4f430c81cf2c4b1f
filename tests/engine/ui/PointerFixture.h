#pragma once
// A screen, a scripted pointer, an event system and helpers that place canvases and boxes in
// screen pixels: the ground of the pointer tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

namespace engine {

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        Screen::SetResolution(800, 600, false);
        input = std::make_shared<ScriptedInput>();
        Input::SetSource(input);
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    static Canvas* MakeCanvas(const std::string& name, int order, Transform* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name, parent, &RectTransform::StaticType());
        Canvas* c = go->AddComponent<Canvas>();
        c->SetSortingOrder(order);
        Canvas::ForceUpdateCanvases();
        return c;
    }
    // An image of `size` pixels centred at screen point `centre` (canvases have scale 1, and
    // a parent's pivot is its centre).
    static Image* Box(const std::string& name, Component* parent, Vector2 centre, Vector2 size = {100, 100}) {
        Ref<GameObject> go = GameObject::Create(name, parent->transform(), &RectTransform::StaticType());
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        const Vector3 p = parent->transform()->position();
        rt->SetAnchoredPosition({centre.x - p.x, centre.y - p.y});
        return go->AddComponent<Image>();
    }
    std::vector<std::string> HitNames(Vector2 at) const {
        std::vector<std::string> names;
        for (const RaycastResult& r : events->RaycastAll(at)) names.push_back(r.gameObject->name());
        return names;
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) FrameDriver::RunFrame();
    }
    std::shared_ptr<ScriptedInput> input;
    EventSystem* events = nullptr;
    // The engine at its start, in a fresh world, for each test; declared last, so it ends
    // first, while the members its objects may still call back into are there.
    ScopedEngine engine_;
};

}  // namespace engine
