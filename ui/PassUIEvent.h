#pragma once
// PassUIEvent: hands a pointer event that a top layer (a guide's mask, a full-screen catcher)
// received on to the first other interface object under the pointer, as if the layer were not
// there. Presses are remembered until their release reaches the same object; a click goes only
// to an object that got the press. Drags are not forwarded. Only interface graphics are hit.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

class PassUIEvent {
public:
    // Created on first use; lives for the whole run.
    static PassUIEvent* Instance();

    // Called with the event type whenever a forwarded event found a handler.
    engine::Callback<int> onFirstExecute;
    // Objects that got a forwarded press (kept through the release, for the click after it).
    std::vector<engine::Ref<engine::GameObject>> pointerDownBtnList;

    bool PassClickEvent(engine::PointerEventData* data) { return PassEvent(engine::EventTriggerType::PointerClick, data); }
    bool PassPointerDownEvent(engine::PointerEventData* data) { return PassEvent(engine::EventTriggerType::PointerDown, data); }
    bool PassPointerUpEvent(engine::PointerEventData* data) { return PassEvent(engine::EventTriggerType::PointerUp, data); }
    bool PassBeginDragEvent(engine::PointerEventData* data) { return PassEvent(engine::EventTriggerType::BeginDrag, data); }
    bool PassDragEvent(engine::PointerEventData* data) { return PassEvent(engine::EventTriggerType::Drag, data); }
    bool PassEndDragEvent(engine::PointerEventData* data) { return PassEvent(engine::EventTriggerType::EndDrag, data); }
    // False when `data` is missing, or for a release with nothing under the layer.
    bool PassEvent(engine::EventTriggerType type, engine::PointerEventData* data);

private:
    bool Listed(const engine::GameObject* go) const;
    void ReleaseAll(engine::PointerEventData& data);
};
