/*
 * Hangs callbacks on game objects through their EventTrigger component. Adding creates the
 * component when it is missing, while the removing calls only look for one. The click helpers
 * build on AddEvent, and double-click listeners share one remembered click time and place.
 */
#include "ui/EventTriggerListener.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"

using engine::EventTrigger;
using engine::EventTriggerType;

EventTrigger* EventTriggerListener::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    EventTrigger* t = go->GetComponent<EventTrigger>();
    return t ? t : go->AddComponent<EventTrigger>();
}

void EventTriggerListener::Del(engine::GameObject* go) {
    if (!go) return;
    if (EventTrigger* t = go->GetComponent<EventTrigger>()) engine::Object::Destroy(t);
}

void EventTriggerListener::AddEvent(engine::GameObject* go, EventTriggerType type, const Action& action) {
    EventTrigger* t = Get(go);
    if (!t) return;
    for (EventTrigger::Entry& e : t->triggers)
        if (e.eventID == type) {
            // Joining the existing entry keeps AddEvent to one entry per type.
            e.callback.Add(action);
            return;
        }
    t->triggers.push_back({type, action});
}

void EventTriggerListener::RemoveEvent(engine::GameObject* go, EventTriggerType type, const Action& action) {
    EventTrigger* t = go ? go->GetComponent<EventTrigger>() : nullptr;
    if (!t) return;
    for (EventTrigger::Entry& e : t->triggers)
        if (e.eventID == type) e.callback.Remove(action);
}

// The entries stay in the list with empty callbacks, ready for AddEvent to fill again; Del removes
// the component itself.
void EventTriggerListener::RemoveAllEvent(engine::GameObject* go) {
    EventTrigger* t = go ? go->GetComponent<EventTrigger>() : nullptr;
    if (!t) return;
    for (EventTrigger::Entry& e : t->triggers) e.callback.Clear();
}

void EventTriggerListener::AddClickEvent(engine::GameObject* go, const Action& action) {
    AddEvent(go, EventTriggerType::PointerClick, action);
}

void EventTriggerListener::AddDoubleClickEvent(engine::GameObject* go, const Action& action) {
    AddEvent(go, EventTriggerType::PointerClick, Action([action](engine::BaseEventData* data) {
                 auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
                 const engine::Vector2 pos = pointer ? pointer->position : engine::Vector2{};
                 const float now = engine::Time::time();
                 const bool near = std::fabs(pos.x - lastPos.x) <= 0.1f && std::fabs(pos.y - lastPos.y) <= 0.1f;
                 if (lastTime > -10000.0f && now - lastTime <= 0.2f && near) {
                     engine::InvokeEach(action, data);
                     return;
                 }
                 lastTime = now;
                 lastPos = pos;
             }));
}
