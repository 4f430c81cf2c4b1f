/*
 * Forwards a pointer event past the object on top to the next one the raycast finds. The Pass
 * wrappers in the header all end in PassEvent, which picks the target and then treats a press,
 * release or click by whether that target is in pointerDownBtnList. A press adds to the list, and
 * ReleaseAll empties it when a release has no listed target.
 */
#include "ui/PassUIEvent.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

using engine::EventTriggerType;
using engine::GameObject;
using engine::Ref;

PassUIEvent* PassUIEvent::Instance() {
    static PassUIEvent instance;
    return &instance;
}

bool PassUIEvent::Listed(const GameObject* go) const {
    for (const Ref<GameObject>& g : pointerDownBtnList)
        if (g.get() == go) return true;
    return false;
}

// The list is moved out before any handler runs, so a handler that passes on another event works
// on the emptied member and does not disturb this loop.
void PassUIEvent::ReleaseAll(engine::PointerEventData& data) {
    const std::vector<Ref<GameObject>> listed = std::move(pointerDownBtnList);
    pointerDownBtnList.clear();
    // A listed object destroyed meanwhile is passed over.
    for (const Ref<GameObject>& g : listed)
        if (GameObject* go = g.get()) engine::ExecuteEvents::Execute(go, data, EventTriggerType::PointerUp);
}

bool PassUIEvent::PassEvent(EventTriggerType type, engine::PointerEventData* data) {
    if (!data) return false;
    pointerDownBtnList.erase(std::remove_if(pointerDownBtnList.begin(), pointerDownBtnList.end(),
                                            [](const Ref<GameObject>& g) { return !g; }),
                             pointerDownBtnList.end());
    std::vector<engine::RaycastResult> hits;
    if (engine::EventSystem* es = engine::EventSystem::current()) es->RaycastAll(*data, hits);
    // The top layer: what holds the pointer now, else the topmost hit.
    const GameObject* top = data->pointerCurrentRaycast.gameObject.get();
    if (!top && !hits.empty()) top = hits.front().gameObject.get();
    GameObject* h = nullptr;
    for (const engine::RaycastResult& r : hits)
        if (r.gameObject && r.gameObject.get() != top) {
            h = r.gameObject.get();
            break;
        }
    if (!h) {
        // With nothing beneath, a release still ends the open presses, so no button stays held
        // down.
        if (type == EventTriggerType::PointerUp) ReleaseAll(*data);
        return false;
    }
    bool ran = false;
    switch (type) {
        case EventTriggerType::PointerDown:
            if (!Listed(h)) pointerDownBtnList.emplace_back(h);
            ran = engine::ExecuteEvents::Execute(h, *data, type);
            break;
        case EventTriggerType::PointerUp:
            // Pressing A and releasing over B gives A its release and B nothing. The emptied list
            // then also keeps the following click from reaching B.
            if (!Listed(h)) {
                ReleaseAll(*data);
                return true;
            }
            // It stays listed: the click that follows the release goes to it too.
            ran = engine::ExecuteEvents::Execute(h, *data, type);
            break;
        case EventTriggerType::PointerClick:
            if (!Listed(h)) return true;
            ran = engine::ExecuteEvents::Execute(h, *data, type);
            break;
        default:
            // Drags only report that something lies under the layer.
            return true;
    }
    // Reached only by a press, release or click that was sent on to the target.
    if (ran) engine::InvokeEach(onFirstExecute, static_cast<int>(type));
    return true;
}
