/*
 * Turns mouse, touch and wheel input into pointer events and keeps track of the selected object.
 * Update works only for the system at the front of a shared list and calls PointerDown,
 * PointerMove, PointerUp and PointerScroll. The first three begin with Locate, which records the
 * position and raycasts there. They share one pointer record: a press stores its target, drag
 * object and position in it, and later moves and the release read them back. Handlers may destroy
 * objects at any step, so what must outlast a call is held in a Ref and looked at again
 * afterwards.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Raycasting.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Enabled event systems, in the order they were enabled; the first is current.
std::vector<Ref<EventSystem>>& Systems() {
    // Being local to the function, the list is built on first use, whatever the order in which
    // other statics are set up.
    static std::vector<Ref<EventSystem>> list;
    return list;
}

void Prune() {
    auto& list = Systems();
    // A Ref to a destroyed system reads as null; dropping these lets current() take the front
    // entry without checking it.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<EventSystem>& r) { return !r; }), list.end());
}

template <class F>
void Notify(GameObject* go, F f) {
    // An inactive or null object has no listeners, so nothing is called. A component destroyed by
    // an earlier handler gives a null pointer, which the cast below passes on as null. Exceptions
    // are not caught here but reach SetSelectedGameObject.
    for (const Ref<Component>& c : ExecuteEvents::Listeners(go)) {
        if (auto* h = dynamic_cast<ISelectHandler*>(c.get())) f(*h);
    }
}

// Presses close together on one object count up clickCount (seconds of unscaled time).
constexpr float kMultiClickSeconds = 0.3f;
}  // namespace

const TypeInfo& EventSystem::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<EventSystem, Behaviour>("EventSystem")
                                      .ReadOnlyProperty("currentSelectedGameObject", [](const EventSystem& e) {
                                          return Ref<GameObject>(e.currentSelectedGameObject());
                                      })
                                      .ReadOnlyProperty("alreadySelecting", &EventSystem::alreadySelecting)
                                      .Property("pixelDragThreshold", &EventSystem::pixelDragThreshold,
                                                &EventSystem::SetPixelDragThreshold);
    return type;
}

EventSystem* EventSystem::current() {
    Prune();
    auto& list = Systems();
    return list.empty() ? nullptr : list.front().get();
}

void EventSystem::SetCurrent(EventSystem* system) {
    auto& list = Systems();
    auto it = std::find(list.begin(), list.end(), Ref<EventSystem>(system));
    if (!system || it == list.end()) {
        Debug::LogWarning("EventSystem.current: only an enabled EventSystem can be made current");
        return;
    }
    // Moves only the chosen system and keeps the order of the rest: A, B, C with C chosen becomes
    // C, A, B.
    std::rotate(list.begin(), it, it + 1);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (selecting_) {
        Debug::LogWarning("EventSystem.SetSelectedGameObject: already selecting an object; the call is ignored");
        return;
    }
    GameObject* old = selected_.get();
    if (old == selected) {
        selected_ = Ref<GameObject>(selected);  // forget a destroyed one
        return;
    }
    selecting_ = true;
    try {
        // The old object hears first, while selected_ still names it; the new one hears once
        // selected_ has changed.
        Notify(old, [](ISelectHandler& h) { h.OnDeselect(); });
        selected_ = Ref<GameObject>(selected);
        Notify(selected, [](ISelectHandler& h) { h.OnSelect(); });
    } catch (...) {
        // If the flag stayed up after an exception, every later selection would be refused.
        selecting_ = false;
        throw;
    }
    selecting_ = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<RaycastResult> hits;
    const std::vector<Graphic*> drawn = GraphicsInDrawOrder();
    // Walking the draw order backwards puts the graphic painted last at the front of the hits.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget() || !GraphicContainsScreenPoint(*g, screenPosition)) continue;
        if (!RaycastAccepts(*g, screenPosition)) continue;
        const Canvas* canvas = g->canvas();
        // The last value is the number of hits found before this one, so the topmost gets 0, the
        // next 1.
        hits.push_back({Ref<GameObject>(g->gameObject()), Ref<Graphic>(g), screenPosition,
                        canvas ? canvas->renderOrder() : 0, static_cast<int>(hits.size())});
    }
    return hits;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results = RaycastAll(eventData.position);
}

// Raycasts afresh at the last recorded position, so graphics that have moved, appeared or gone
// since then are taken into account.
bool EventSystem::IsPointerOverGameObject() const { return !RaycastAll(pointer_.position).empty(); }

GameObject* EventSystem::PointerTarget(Vector2 screenPosition) const {
    // Only the topmost hit counts. A raycast target with no Selectable at or above it therefore
    // blocks a button lying beneath it.
    const std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    if (hits.empty()) return nullptr;
    // A hit on a label or icon inside a button belongs to the button.
    for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Selectable>()) return t->gameObject();
    return nullptr;
}

GameObject* EventSystem::Locate(Vector2 screenPosition) {
    // Must come before the position is overwritten: going from x = 10 to x = 13 gives a delta of
    // 3.
    pointer_.delta = screenPosition - pointer_.position;
    pointer_.position = screenPosition;
    std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    // With no hit the record gets an empty result, so an object hit earlier does not linger as the
    // current one.
    pointer_.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    return pointer_.pointerCurrentRaycast.gameObject.get();
}

// Sends exit and enter events only for the part of the tree that changed. When the pointer goes
// from one child of a panel to another, the first child hears exit and the second enter, while the
// panel stays entered and hears nothing.
void EventSystem::EnterAndExit(GameObject* over) {
    PointerEventData& d = pointer_;
    // Either the pointer is over nothing now, or no entered object is on record, perhaps because
    // it was destroyed. There is then no old branch to compare with, so everything still listed as
    // hovered is exited.
    if (!over || !d.pointerEnter) {
        // The list is emptied before the handlers run, so they already see no hovered objects.
        const std::vector<Ref<GameObject>> left = std::exchange(d.hovered, {});
        for (const Ref<GameObject>& h : left) ExecuteEvents::Execute(h.get(), d, EventTriggerType::PointerExit);
        if (!over) {
            d.pointerEnter = Ref<GameObject>();
            return;
        }
    }
    if (d.pointerEnter.get() == over) return;
    // Objects above both the old and the new one stay entered.
    Transform* common = nullptr;
    // Finds the nearest ancestor the two share, counting the objects themselves. If the new object
    // is a child of the old one, the old one is that ancestor and nothing exits; in the opposite
    // case nothing is entered.
    if (GameObject* old = d.pointerEnter.get()) {
        for (Transform* a = old->transform(); a && !common; a = a->parent())
            for (Transform* b = over->transform(); b; b = b->parent())
                if (a == b) {
                    common = a;
                    break;
                }
        // The chain is collected before any handler runs, because a handler may destroy or
        // reparent objects and so break the walk up the parents.
        std::vector<Ref<GameObject>> chain;
        for (Transform* t = old->transform(); t && t != common; t = t->parent()) chain.emplace_back(t->gameObject());
        for (const Ref<GameObject>& go : chain) {
            ExecuteEvents::Execute(go.get(), d, EventTriggerType::PointerExit);
            d.hovered.erase(std::remove(d.hovered.begin(), d.hovered.end(), go), d.hovered.end());
        }
    }
    d.pointerEnter = Ref<GameObject>(over);
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = over->transform(); t && t != common; t = t->parent()) chain.emplace_back(t->gameObject());
    // Enter runs from the hit object outwards to its ancestors, and objects destroyed by an
    // earlier handler are skipped.
    for (const Ref<GameObject>& go : chain) {
        if (!go) continue;
        ExecuteEvents::Execute(go.get(), d, EventTriggerType::PointerEnter);
        d.hovered.push_back(go);
    }
}

void EventSystem::PointerDown(Vector2 screenPosition) {
    GameObject* over = Locate(screenPosition);
    EnterAndExit(over);
    Ref<GameObject> overRef(over);
    PointerEventData& d = pointer_;
    d.Reset();
    d.button = PointerInputButton::Left;
    d.eligibleForClick = true;
    // The jump to the press point is not kept as movement of the pointer.
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = screenPosition;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    pointerHeld_ = true;

    GameObject* target = PointerTarget(screenPosition);
    auto* selectable = target ? target->GetComponent<Selectable>() : nullptr;
    // Selection is settled before the press is sent, so down handlers already find the new
    // selection in place.
    SetSelectedGameObject(selectable && selectable->IsInteractable() ? target : nullptr);
    d.selectedObject = selected_;

    over = overRef.get();  // selection handlers may have destroyed it
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, d, EventTriggerType::PointerDown);
    // An object that only handles clicks still has to be remembered as pressed, since PointerUp
    // compares it with the click handler under the release.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler(over, EventTriggerType::PointerClick);
    const float now = Time::unscaledTime();
    // The time is measured from one press to the next: a press 0.2 seconds after the last on the
    // same object adds one, while 0.4 seconds, or another object, starts again at 1.
    if (pressed && pressed == d.lastPress.get() && now - d.clickTime < kMultiClickSeconds)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = Ref<GameObject>(pressed);
    d.lastPress = d.pointerPress;
    d.rawPointerPress = overRef;
    // Looked up apart from the pressed object, so the two can differ: pressing a button inside a
    // draggable list records the button as pressed and the list as the one to drag.
    d.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler(over, EventTriggerType::Drag));
    if (d.pointerDrag) ExecuteEvents::Execute(d.pointerDrag.get(), d, EventTriggerType::InitializePotentialDrag);
}

// Starts a drag once the pointer is far enough from the press, then reports its movement. It
// relies on Locate having updated the position and delta just before.
void EventSystem::Drag() {
    PointerEventData& d = pointer_;
    if (!pointerHeld_ || !d.pointerDrag) return;
    if (!d.dragging) {
        const Vector2 moved = d.position - d.pressPosition;
        const float limit = static_cast<float>(pixelDragThreshold_);
        // Squares are compared to avoid a root. With a threshold of 10, a move of (6, 8) gives 100
        // and starts the drag, while (6, 7) gives 85 and does not.
        if (!d.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= limit * limit) {
            ExecuteEvents::Execute(d.pointerDrag.get(), d, EventTriggerType::BeginDrag);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // A drag is not a click: the object pressed (when it is not the one dragged) is released.
    d.eligibleForClick = false;
    // In the button and list case the button hears its release here, and clearing the record keeps
    // PointerUp from sending it a second one.
    if (d.pointerPress && d.pointerPress != d.pointerDrag) {
        ExecuteEvents::Execute(d.pointerPress.get(), d, EventTriggerType::PointerUp);
        d.pointerPress = Ref<GameObject>();
        d.rawPointerPress = Ref<GameObject>();
    }
    // The drag object is checked again because the handlers above may have destroyed it.
    if (d.IsPointerMoving() && d.pointerDrag) ExecuteEvents::Execute(d.pointerDrag.get(), d, EventTriggerType::Drag);
}

void EventSystem::PointerMove(Vector2 screenPosition) {
    EnterAndExit(Locate(screenPosition));
    Drag();
}

// Finishes the press in a fixed order: a last drag step, up, click, drop, end drag, then enter and
// exit. The record is cleared only after the events that read it.
void EventSystem::PointerUp(Vector2 screenPosition) {
    Ref<GameObject> over(Locate(screenPosition));
    Drag();  // the last stretch before the release
    PointerEventData& d = pointer_;
    if (d.pointerPress) ExecuteEvents::Execute(d.pointerPress.get(), d, EventTriggerType::PointerUp);
    // The click handler is sought upwards from the release point, so pressing a button's icon and
    // releasing over its label still clicks the button.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler(over.get(), EventTriggerType::PointerClick);
    if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute(d.pointerPress.get(), d, EventTriggerType::PointerClick);
    // The drop goes to whatever lies under the release and comes before EndDrag, so the receiver
    // acts while the drag is still on record.
    if (d.dragging && d.pointerDrag) ExecuteEvents::ExecuteHierarchy(over.get(), d, EventTriggerType::Drop);
    d.eligibleForClick = false;
    d.pointerPress = Ref<GameObject>();
    d.rawPointerPress = Ref<GameObject>();
    if (d.dragging && d.pointerDrag) ExecuteEvents::Execute(d.pointerDrag.get(), d, EventTriggerType::EndDrag);
    d.dragging = false;
    d.pointerDrag = Ref<GameObject>();
    pointerHeld_ = false;
    // Comes last, so a hit object destroyed by the handlers above is seen as null and everything
    // hovered is exited.
    EnterAndExit(over.get());
}

void EventSystem::PointerScroll(Vector2 delta) {
    PointerEventData& d = pointer_;
    d.scrollDelta = delta;
    // Uses the hit of the latest Locate instead of raycasting again.
    GameObject* handler = ExecuteEvents::GetEventHandler(d.pointerCurrentRaycast.gameObject.get(), EventTriggerType::Scroll);
    if (handler) ExecuteEvents::Execute(handler, d, EventTriggerType::Scroll);
    // Cleared so that later events do not carry an old wheel movement.
    d.scrollDelta = {};
}

void EventSystem::Update() {
    if (current() != this) return;
    const Vector3 p = Input::mousePosition();
    const Vector2 at{p.x, p.y};
    // The mouse moves the pointer while no finger is on the screen (or it presses).
    const bool touching = Input::touchCount() > 0 || touchFinger_ >= 0;
    if (Input::GetMouseButtonDown(0)) {
        pointer_.pointerId = -1;
        PointerDown(at);
    } else if (!touching) {
        PointerMove(at);
    }
    // Checked apart from the press, so a press and release within one frame both run, in that
    // order.
    if (Input::GetMouseButtonUp(0)) PointerUp(at);
    // The first finger on the screen is a pointer too.
    const int seen = std::exchange(seenFinger_, -1);
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        seenFinger_ = t.fingerId;
        switch (t.phase) {
            case TouchPhase::Began:
                touchFinger_ = t.fingerId;
                pointer_.pointerId = t.fingerId;
                PointerDown(t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger that became first only because another one left never pressed, so it
                // does not move the pointer.
                if (touchFinger_ == t.fingerId) PointerMove(t.position);
                break;
            case TouchPhase::Ended:
                // A finger that went down and up between two updates is still a tap; one that
                // was already first but never pressed (it came first when another finger left)
                // is not.
                if (touchFinger_ != t.fingerId && seen != t.fingerId) PointerDown(t.position);
                if (touchFinger_ == t.fingerId || seen != t.fingerId) PointerUp(t.position);
                touchFinger_ = -1;
                break;
            case TouchPhase::Canceled:
                if (touchFinger_ == t.fingerId) {
                    touchFinger_ = -1;
                    // No click and no drop: the press is forgotten, a drag ends.
                    PointerEventData& d = pointer_;
                    if (d.dragging && d.pointerDrag)
                        ExecuteEvents::Execute(d.pointerDrag.get(), d, EventTriggerType::EndDrag);
                    d.pointerPress = d.rawPointerPress = d.pointerDrag = Ref<GameObject>();
                    d.dragging = d.eligibleForClick = false;
                    pointerHeld_ = false;
                }
                break;
        }
    }
    // Handled last, so the scroll goes to the newest hit.
    const Vector2 wheel = Input::mouseScrollDelta();
    if (wheel.x != 0.0f || wheel.y != 0.0f) PointerScroll(wheel);
}

void EventSystem::OnEnable() {
    Prune();
    // Added at the back, so enabling another system does not replace the current one.
    Systems().emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Systems();
    // If this was the current system, the next one in the list takes over.
    list.erase(std::remove(list.begin(), list.end(), Ref<EventSystem>(this)), list.end());
}

}  // namespace engine
