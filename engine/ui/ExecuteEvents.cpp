/*
 * Delivers events to the components of an object and finds the object that would take them.
 * Listeners picks the components able to hear, Execute runs those that handle the type, and
 * ExecuteHierarchy climbs the parents until one does. CanHandle and GetEventHandler answer the
 * same question without running a handler. They go through Implements, whose cases must match
 * those of Dispatch: a type changed in only one of them would be found but not delivered, or the
 * reverse.
 */
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ExecuteEvents {

namespace {

// A Behaviour has its own enabled state, which must be on; other components hear whenever their
// object is active in the hierarchy.
bool Hears(const Component* c) {
    if (const auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
    return c->gameObject() && c->gameObject()->activeInHierarchy();
}

// Calls `f` on `c` when it implements `H`; says whether it did.
template <class H, class F>
bool Call(Component* c, F&& f) {
    // The handler interfaces are separate from Component, so this is a cast sideways that needs
    // the object's runtime type; a static cast would not do.
    auto* h = dynamic_cast<H*>(c);
    if (!h) return false;
    f(*h);
    return true;
}

PointerEventData& Pointer(BaseEventData& data) {
    // Pointer handlers are only sent pointer data by the event system; a script sending
    // plain data to one gets an empty pointer record instead of a bad cast.
    if (auto* p = dynamic_cast<PointerEventData*>(&data)) return *p;
    static thread_local PointerEventData empty;
    // Reset on each use, so nothing a handler wrote into the spare record reaches the next one.
    empty = PointerEventData{};
    return empty;
}

// Runs the typed handler of `type` on `c`, if it has one.
bool Dispatch(Component* c, EventTriggerType type, BaseEventData& data) {
    // The result tells only whether a typed handler was called. Components that hear every type
    // are dealt with in Execute.
    switch (type) {
        case EventTriggerType::PointerEnter:
            return Call<IPointerEnterHandler>(c, [&](auto& h) { h.OnPointerEnter(Pointer(data)); });
        case EventTriggerType::PointerExit:
            return Call<IPointerExitHandler>(c, [&](auto& h) { h.OnPointerExit(Pointer(data)); });
        case EventTriggerType::PointerDown:
            return Call<IPointerDownHandler>(c, [&](auto& h) { h.OnPointerDown(Pointer(data)); });
        case EventTriggerType::PointerUp:
            return Call<IPointerUpHandler>(c, [&](auto& h) { h.OnPointerUp(Pointer(data)); });
        case EventTriggerType::PointerClick:
            return Call<IPointerClickHandler>(c, [&](auto& h) { h.OnPointerClick(Pointer(data)); });
        case EventTriggerType::Drag:
            return Call<IDragHandler>(c, [&](auto& h) { h.OnDrag(Pointer(data)); });
        case EventTriggerType::Drop:
            return Call<IDropHandler>(c, [&](auto& h) { h.OnDrop(Pointer(data)); });
        case EventTriggerType::Scroll:
            return Call<IScrollHandler>(c, [&](auto& h) { h.OnScroll(Pointer(data)); });
        case EventTriggerType::UpdateSelected:
            return Call<IUpdateSelectedHandler>(c, [&](auto& h) { h.OnUpdateSelected(data); });
        case EventTriggerType::Select:
            return Call<ISelectHandler>(c, [&](auto& h) { h.OnSelect(); });
        case EventTriggerType::Deselect:
            return Call<ISelectHandler>(c, [&](auto& h) { h.OnDeselect(); });
        case EventTriggerType::Move:
            return Call<IMoveHandler>(c, [&](auto& h) { h.OnMove(data); });
        case EventTriggerType::InitializePotentialDrag:
            return Call<IInitializePotentialDragHandler>(c, [&](auto& h) { h.OnInitializePotentialDrag(Pointer(data)); });
        case EventTriggerType::BeginDrag:
            return Call<IBeginDragHandler>(c, [&](auto& h) { h.OnBeginDrag(Pointer(data)); });
        case EventTriggerType::EndDrag:
            return Call<IEndDragHandler>(c, [&](auto& h) { h.OnEndDrag(Pointer(data)); });
        case EventTriggerType::Submit:
            return Call<ISubmitHandler>(c, [&](auto& h) { h.OnSubmit(data); });
        case EventTriggerType::Cancel:
            return Call<ICancelHandler>(c, [&](auto& h) { h.OnCancel(data); });
    }
    return false;
}

bool Implements(Component* c, EventTriggerType type) {
    // Such a component counts as a handler of every type, whether or not it does anything with it.
    // An EventTrigger with only a click entry is therefore also found as the drag or scroll
    // handler, and the search goes no higher.
    if (dynamic_cast<IEventTypeHandler*>(c)) return true;
    switch (type) {
        case EventTriggerType::PointerEnter: return dynamic_cast<IPointerEnterHandler*>(c);
        case EventTriggerType::PointerExit: return dynamic_cast<IPointerExitHandler*>(c);
        case EventTriggerType::PointerDown: return dynamic_cast<IPointerDownHandler*>(c);
        case EventTriggerType::PointerUp: return dynamic_cast<IPointerUpHandler*>(c);
        case EventTriggerType::PointerClick: return dynamic_cast<IPointerClickHandler*>(c);
        case EventTriggerType::Drag: return dynamic_cast<IDragHandler*>(c);
        case EventTriggerType::Drop: return dynamic_cast<IDropHandler*>(c);
        case EventTriggerType::Scroll: return dynamic_cast<IScrollHandler*>(c);
        case EventTriggerType::UpdateSelected: return dynamic_cast<IUpdateSelectedHandler*>(c);
        case EventTriggerType::Select:
        // One interface covers both selecting and deselecting, as in Dispatch.
        case EventTriggerType::Deselect: return dynamic_cast<ISelectHandler*>(c);
        case EventTriggerType::Move: return dynamic_cast<IMoveHandler*>(c);
        case EventTriggerType::InitializePotentialDrag: return dynamic_cast<IInitializePotentialDragHandler*>(c);
        case EventTriggerType::BeginDrag: return dynamic_cast<IBeginDragHandler*>(c);
        case EventTriggerType::EndDrag: return dynamic_cast<IEndDragHandler*>(c);
        case EventTriggerType::Submit: return dynamic_cast<ISubmitHandler*>(c);
        case EventTriggerType::Cancel: return dynamic_cast<ICancelHandler*>(c);
    }
    return false;
}

}  // namespace

// Returns a snapshot of Refs, so handlers can add or remove components while the caller loops over
// it. It is empty for a null or inactive object, which lets callers pass either without a check.
std::vector<Ref<Component>> Listeners(GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (Component* c : go->GetComponents<Component>())
        if (Hears(c)) out.emplace_back(c);
    return out;
}

bool Execute(GameObject* go, BaseEventData& data, EventTriggerType type) {
    bool ran = false;
    // Components added by a handler during this loop are not in the snapshot and miss the current
    // event.
    for (const Ref<Component>& ref : Listeners(go)) {
        Component* c = ref.get();
        if (!c || !Hears(c)) continue;  // destroyed or switched off by an earlier handler
        try {
            // The typed handler goes first; a component that is also an IEventTypeHandler is then
            // called a second time through OnEvent.
            if (Dispatch(c, type, data)) ran = true;
            if (auto* any = dynamic_cast<IEventTypeHandler*>(c)) {
                any->OnEvent(type, data);
                ran = true;
            }
        } catch (const std::exception& e) {
            // A handler that threw still counts as having run, so ExecuteHierarchy stops at this
            // object instead of passing the event to its parent. The exception is logged and the
            // remaining components still get their turn.
            ran = true;
            Debug::LogException(e);
        }
    }
    return ran;
}

// Gives the event to the nearest object at or above root that handles it, and returns that object.
// The result is also null when the handler ran but destroyed its own object.
GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType type) {
    for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent()) {
        // The Ref shows whether the object outlived its handlers; once it is gone, its transform
        // must not be asked for a parent.
        Ref<GameObject> go(t->gameObject());
        if (Execute(go.get(), data, type)) return go.get();
        if (!go) return nullptr;  // a handler destroyed the object being walked
    }
    return nullptr;
}

bool CanHandle(GameObject* go, EventTriggerType type) {
    for (const Ref<Component>& c : Listeners(go))
        if (Implements(c.get(), type)) return true;
    return false;
}

// The same climb as ExecuteHierarchy, but no handler runs, so the tree cannot change during the
// walk. An inactive object has no listeners and is passed over.
GameObject* GetEventHandler(GameObject* root, EventTriggerType type) {
    for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
        if (CanHandle(t->gameObject(), type)) return t->gameObject();
    return nullptr;
}

}  // namespace engine::ExecuteEvents
