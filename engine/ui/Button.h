#pragma once
// Clickable controls. Selectable holds what every control shares (interactable); Button
// runs its onClick listeners when clicked.
#include "engine/core/Callback.h"
#include "engine/core/Component.h"

namespace engine {

// Listeners of one interface event, run in the order added. A listener that throws is
// logged and the others still run.
class UIEvent {
public:
    void AddListener(Callback<> listener) { listeners_.Add(listener); }
    void AddListener(std::function<void()> f, CallbackKey key) { listeners_.Add(std::move(f), key); }
    // Removes the most recently added equal listener.
    void RemoveListener(const Callback<>& listener) { listeners_.Remove(listener); }
    bool RemoveListener(const CallbackKey& key) { return listeners_.Remove(key); }
    void RemoveAllListeners() { listeners_.Clear(); }
    void Invoke() const;
    std::size_t GetListenerCount() const { return listeners_.size(); }

private:
    Callback<> listeners_;
};

class Selectable : public Behaviour {
    ENGINE_OBJECT(Selectable, Behaviour)

    bool interactable() const noexcept { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    // Interactable and active and enabled.
    bool IsInteractable() const;

private:
    bool interactable_ = true;
};

class Button : public Selectable {
    ENGINE_OBJECT(Button, Selectable)

    // Not a described member: Instantiate's copy starts without listeners, which belong to
    // the object they were added on.
    UIEvent& onClick() noexcept { return onClick_; }
    const UIEvent& onClick() const noexcept { return onClick_; }

    // What a click (or submit) does: runs onClick when the button is interactable and
    // active and enabled; returns whether it ran.
    bool Press();

private:
    UIEvent onClick_;
};

}  // namespace engine
