#pragma once
// EventTriggerListener: static helpers over an object's EventTrigger (added when missing),
// by event type number, and a double-click detector shared by every object.
#include "engine/core/Callback.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventTrigger.h"

namespace engine {
class GameObject;
}

class EventTriggerListener {
public:
    using Action = engine::Callback<engine::BaseEventData*>;

    // The class-wide last click: game time (-10000: none yet) and pointer position.
    static inline float lastTime = -10000.0f;
    static inline engine::Vector2 lastPos{0.0f, 0.0f};

    static engine::EventTrigger* Get(engine::GameObject* go);
    static void Del(engine::GameObject* go);
    // The first entry of `type` gets the listener; without one an entry is appended.
    static void AddEvent(engine::GameObject* go, engine::EventTriggerType type, const Action& action);
    static void RemoveEvent(engine::GameObject* go, engine::EventTriggerType type, const Action& action);
    // Every listener of every entry goes; the entries stay.
    static void RemoveAllEvent(engine::GameObject* go);
    static void AddClickEvent(engine::GameObject* go, const Action& action);
    // Runs `action` for a click within 0.2 s of game time and 0.1 px of the last click; a
    // recognised double click does not become the last click.
    static void AddDoubleClickEvent(engine::GameObject* go, const Action& action);
};
