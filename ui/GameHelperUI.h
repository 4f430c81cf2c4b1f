#pragma once
// GameHelper's interface operations. Scripts reach them on the one GameHelper table
// (GameHelper.IsPointerOverUIObject, GameHelper.RegCall).
#include "engine/math/Vector2.h"
#include "ui/EventTriggerListener.h"

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
}  // namespace engine

class GameHelperUI {
public:
    // Whether the current event system hits an interface graphic at the pointer (the mouse, or
    // the first touch); false without an event system.
    static bool IsPointerOverUIObject();
    // Whether a graphic of `canvas` (with its nested canvases) is hit at `screenPosition`; a
    // canvas without a raycaster is tested too.
    static bool IsPointerOverUIObject(engine::Canvas* canvas, engine::Vector2 screenPosition);
    // The raycast-target flag of every graphic in the tree of `obj` that is active.
    static void SetRaycastTarget(engine::GameObject* obj, bool value);
    // Rebuilds the layout of `rt` at once (null: nothing).
    static void ForceRebuildLayoutImmediate(engine::RectTransform* rt);
    // Adds `act` for clicks on `go` and returns it.
    static EventTriggerListener::Action RegCall(engine::GameObject* go, const EventTriggerListener::Action& act);
    static EventTriggerListener::Action RegTriggerTypeCall(engine::GameObject* go, engine::EventTriggerType type,
                                                           const EventTriggerListener::Action& act);
};
