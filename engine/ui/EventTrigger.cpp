/*
 * Runs the callbacks of the entries whose type matches the event received, handing them the
 * sender's own data object, so what one listener changes in it the next one sees.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Effects.h"

namespace engine {

const TypeInfo& EventTrigger::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<EventTrigger, Behaviour>("EventTrigger");
    return type;
}

void EventTrigger::OnEvent(EventTriggerType type, BaseEventData& eventData) {
    // A snapshot: a listener may add or remove entries.
    const std::vector<Entry> entries = triggers;
    for (const Entry& e : entries)
        if (e.eventID == type) InvokeEach<BaseEventData*>(e.callback, &eventData);
}

}  // namespace engine
