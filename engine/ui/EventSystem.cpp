#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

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

void EventSystem::OnEnable() {
    Prune();
    Systems().emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Systems();
    list.erase(std::remove(list.begin(), list.end(), Ref<EventSystem>(this)), list.end());
}

}  // namespace engine
