#pragma once
// What the event system tells interface objects about the pointer: the event data, one
// handler interface per event type, and ExecuteEvents, which finds and runs the handlers.
// Type numbers are those scripts pass to event triggers (0 PointerEnter ... 16 Cancel).
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector2.h"

namespace engine {

class Graphic;

#define ENGINE_EVENT_TRIGGER_TYPE_VALUES(x)                                                         \
    x(PointerEnter, = 0) x(PointerExit, = 1) x(PointerDown, = 2) x(PointerUp, = 3)                  \
        x(PointerClick, = 4) x(Drag, = 5) x(Drop, = 6) x(Scroll, = 7) x(UpdateSelected, = 8)        \
            x(Select, = 9) x(Deselect, = 10) x(Move, = 11) x(InitializePotentialDrag, = 12)         \
                x(BeginDrag, = 13) x(EndDrag, = 14) x(Submit, = 15) x(Cancel, = 16)
ENGINE_ENUM(EventTriggerType, ENGINE_EVENT_TRIGGER_TYPE_VALUES);

// One graphic under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    int sortingOrder = 0;  // the render order of the graphic's canvas
    int depth = 0;         // place in the hit list, topmost 0
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const noexcept { return used_; }
    void Use() noexcept { used_ = true; }
    void Reset() noexcept { used_ = false; }
    // The event system's selected object when the event was made.
    Ref<GameObject> selectedObject;

private:
    bool used_ = false;
};

#define ENGINE_INPUT_BUTTON_VALUES(x) x(Left, = 0) x(Right, = 1) x(Middle, = 2)
ENGINE_ENUM(PointerInputButton, ENGINE_INPUT_BUTTON_VALUES);

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;  // -1 the mouse, else the finger
    Vector2 position;
    Vector2 delta;  // movement since the previous event system update
    Vector2 pressPosition;
    Vector2 scrollDelta;
    PointerInputButton button = PointerInputButton::Left;
    int clickCount = 0;
    float clickTime = 0.0f;  // unscaled time of the last press
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    bool IsScrolling() const { return scrollDelta.x != 0.0f || scrollDelta.y != 0.0f; }
};

// The handler interfaces. A Behaviour hears an event only while active and enabled.
#define ENGINE_POINTER_HANDLER(Name, Method, Data) \
    class Name {                                   \
    public:                                        \
        virtual ~Name() = default;                 \
        virtual void Method(Data& eventData) = 0;  \
    };
ENGINE_POINTER_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ENGINE_POINTER_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
ENGINE_POINTER_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
ENGINE_POINTER_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
ENGINE_POINTER_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
ENGINE_POINTER_HANDLER(IDragHandler, OnDrag, PointerEventData)
ENGINE_POINTER_HANDLER(IDropHandler, OnDrop, PointerEventData)
ENGINE_POINTER_HANDLER(IScrollHandler, OnScroll, PointerEventData)
ENGINE_POINTER_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
ENGINE_POINTER_HANDLER(IMoveHandler, OnMove, BaseEventData)
ENGINE_POINTER_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ENGINE_POINTER_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
ENGINE_POINTER_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
ENGINE_POINTER_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
ENGINE_POINTER_HANDLER(ICancelHandler, OnCancel, BaseEventData)
#undef ENGINE_POINTER_HANDLER

// Selection (type numbers 9 and 10) predates the event data: its handlers take none.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};

// Whatever hears every event type by number (event triggers): it runs after the object's
// typed handlers.
class IEventTypeHandler {
public:
    virtual ~IEventTypeHandler() = default;
    virtual void OnEvent(EventTriggerType type, BaseEventData& eventData) = 0;
};

namespace ExecuteEvents {

// Handler components of `go` that may hear events now (active, enabled), collected first
// so a handler may add or remove components while the others run.
std::vector<Ref<Component>> Listeners(GameObject* go);

// Runs the handlers of `type` on `go` itself (not its parents); a handler that throws is
// logged and the others still run. True when at least one handler ran.
bool Execute(GameObject* go, BaseEventData& data, EventTriggerType type);
// Execute on `root`, then on its parents, until an object handled it; that object (or null).
GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType type);
// Whether `go` has a handler of `type` that may hear events now.
bool CanHandle(GameObject* go, EventTriggerType type);
// The first object at or above `root` that can handle `type` (null when none).
GameObject* GetEventHandler(GameObject* root, EventTriggerType type);

}  // namespace ExecuteEvents

}  // namespace engine
