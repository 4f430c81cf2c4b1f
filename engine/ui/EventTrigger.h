#pragma once
// EventTrigger: listeners by event type number on one object. It hears every event type the
// object receives (after the object's typed handlers) and runs the listeners of the entries of
// that type, in entry order.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventTrigger : public Behaviour, public IEventTypeHandler {
    ENGINE_OBJECT(EventTrigger, Behaviour)

    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        // Listeners get the event's data (a PointerEventData for the pointer types).
        Callback<BaseEventData*> callback;
    };
    // Not described: listeners belong to the object they were added on.
    std::vector<Entry> triggers;

    void OnEvent(EventTriggerType type, BaseEventData& eventData) override;
};

}  // namespace engine
