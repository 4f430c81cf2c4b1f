/*
 * Answers whether a screen point lies on the interface, and passes raycast, layout and
 * event-trigger requests on to the engine. One hit test asks the current event system about the
 * pointer; the other goes through the drawn graphics itself for a given canvas and point. The
 * registration helpers work through EventTriggerListener and hand the callback back.
 */
#include "ui/GameHelperUI.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Raycasting.h"

namespace {
// A touch wins over the mouse when both exist.
engine::Vector2 PointerPosition() {
    if (engine::Input::touchCount() > 0) return engine::Input::GetTouch(0).position;
    const engine::Vector3 m = engine::Input::mousePosition();
    return {m.x, m.y};
}
}  // namespace

bool GameHelperUI::IsPointerOverUIObject() {
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return false;
    return !es->RaycastAll(PointerPosition()).empty();
}

bool GameHelperUI::IsPointerOverUIObject(engine::Canvas* canvas, engine::Vector2 screenPosition) {
    if (!canvas) return false;
    // One accepted hit settles the answer, so the draw order only decides which graphic is tried
    // first.
    for (engine::Graphic* g : engine::GraphicsInDrawOrder()) {
        if (!g->raycastTarget()) continue;
        bool under = false;
        // Climbs the parents until it meets the canvas's transform, so a graphic on the canvas
        // object itself counts as well as one nested deeply.
        for (engine::Transform* t = g->transform(); t && !under; t = t->parent()) under = t == canvas->transform();
        if (!under) continue;
        if (engine::GraphicContainsScreenPoint(*g, screenPosition) && engine::RaycastAccepts(*g, screenPosition))
            return true;
    }
    return false;
}

void GameHelperUI::SetRaycastTarget(engine::GameObject* obj, bool value) {
    if (!obj) return;
    for (engine::Graphic* g : obj->GetComponentsInChildren<engine::Graphic>(false)) g->SetRaycastTarget(value);
}

void GameHelperUI::ForceRebuildLayoutImmediate(engine::RectTransform* rt) {
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

EventTriggerListener::Action GameHelperUI::RegCall(engine::GameObject* go, const EventTriggerListener::Action& act) {
    EventTriggerListener::AddEvent(go, engine::EventTriggerType::PointerClick, act);
    return act;
}

EventTriggerListener::Action GameHelperUI::RegTriggerTypeCall(engine::GameObject* go, engine::EventTriggerType type,
                                                              const EventTriggerListener::Action& act) {
    EventTriggerListener::AddEvent(go, type, act);
    return act;
}
