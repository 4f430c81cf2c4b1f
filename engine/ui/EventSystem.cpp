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

namespace engine {

namespace {
// Enabled event systems, in the order they were enabled; the first is current.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> list;
    return list;
}

void Prune() {
    auto& list = Systems();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<EventSystem>& r) { return !r; }), list.end());
}

// Handlers are collected first: a handler may add or remove components while it runs.
std::vector<Ref<Component>> HandlersOf(GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go) return out;
    for (Component* c : go->GetComponents<Component>())
        if (dynamic_cast<ISelectHandler*>(c)) out.emplace_back(c);
    return out;
}

template <class F>
void Notify(GameObject* go, F f) {
    for (const Ref<Component>& c : HandlersOf(go)) {
        if (auto* h = dynamic_cast<ISelectHandler*>(c.get())) f(*h);
    }
}
}  // namespace

const TypeInfo& EventSystem::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<EventSystem, Behaviour>("EventSystem")
                                      .ReadOnlyProperty("currentSelectedGameObject", [](const EventSystem& e) {
                                          return Ref<GameObject>(e.currentSelectedGameObject());
                                      })
                                      .ReadOnlyProperty("alreadySelecting", &EventSystem::alreadySelecting);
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
        Notify(old, [](ISelectHandler& h) { h.OnDeselect(); });
        selected_ = Ref<GameObject>(selected);
        Notify(selected, [](ISelectHandler& h) { h.OnSelect(); });
    } catch (...) {
        selecting_ = false;
        throw;
    }
    selecting_ = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<RaycastResult> hits;
    const std::vector<Graphic*> drawn = GraphicsInDrawOrder();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget() || !GraphicContainsScreenPoint(*g, screenPosition)) continue;
        const Canvas* canvas = g->canvas();
        hits.push_back({Ref<GameObject>(g->gameObject()), Ref<Graphic>(g), screenPosition, canvas ? canvas->renderOrder() : 0});
    }
    return hits;
}

GameObject* EventSystem::PointerTarget(Vector2 screenPosition) const {
    const std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    if (hits.empty()) return nullptr;
    // A hit on a label or icon inside a button belongs to the button.
    for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Selectable>()) return t->gameObject();
    return nullptr;
}

void EventSystem::PointerDown(Vector2 screenPosition) {
    GameObject* target = PointerTarget(screenPosition);
    pressed_ = Ref<GameObject>(target);
    auto* selectable = target ? target->GetComponent<Selectable>() : nullptr;
    SetSelectedGameObject(selectable && selectable->IsInteractable() ? target : nullptr);
}

void EventSystem::PointerUp(Vector2 screenPosition) {
    GameObject* pressed = pressed_.get();
    pressed_ = Ref<GameObject>();
    if (!pressed || PointerTarget(screenPosition) != pressed) return;
    if (auto* button = pressed->GetComponent<Button>())
        button->Press();
    else if (auto* field = pressed->GetComponent<InputField>())
        field->ActivateInputField();
}

void EventSystem::Update() {
    if (current() != this) return;
    const Vector3 p = Input::mousePosition();
    const Vector2 at{p.x, p.y};
    if (Input::GetMouseButtonDown(0)) PointerDown(at);
    if (Input::GetMouseButtonUp(0)) PointerUp(at);
    // The first finger on the screen is a pointer too.
    const int seen = std::exchange(seenFinger_, -1);
    if (Input::touchCount() == 0) return;
    const Touch t = Input::GetTouch(0);
    seenFinger_ = t.fingerId;
    switch (t.phase) {
        case TouchPhase::Began:
            touchFinger_ = t.fingerId;
            PointerDown(t.position);
            break;
        case TouchPhase::Ended:
            // A finger that went down and up between two updates is still a tap; one that was
            // already first but never pressed (it came first when another finger left) is not.
            if (touchFinger_ != t.fingerId && seen != t.fingerId) PointerDown(t.position);
            if (touchFinger_ == t.fingerId || seen != t.fingerId) PointerUp(t.position);
            touchFinger_ = -1;
            break;
        case TouchPhase::Canceled:
            if (touchFinger_ == t.fingerId) {
                touchFinger_ = -1;
                pressed_ = Ref<GameObject>();
            }
            break;
        default:
            break;
    }
}

void EventSystem::OnEnable() {
    Prune();
    Systems().emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Systems();
    list.erase(std::remove(list.begin(), list.end(), Ref<EventSystem>(this)), list.end());
}

}  // namespace engine
