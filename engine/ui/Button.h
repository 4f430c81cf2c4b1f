#pragma once
// Clickable controls. Selectable holds what every control shares (interactable); Button
// runs its onClick listeners when clicked.
#include "engine/core/Callback.h"
#include <exception>

#include "engine/core/Component.h"
#include "engine/log/Debug.h"
#include "engine/log/EnumTable.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Runs each listener of an interface event on its own, over a snapshot of the chain
// (listeners added or removed meanwhile count from the next time); one that throws is logged
// and the others still run.
template <class... A>
void InvokeEach(const Callback<A...>& listeners, const A&... args) {
    Callback<A...> snapshot = listeners;
    const auto* entries = snapshot.Entries();
    if (!entries) return;
    for (const auto& e : *entries) {
        try {
            e.function(args...);
        } catch (const std::exception& ex) {
            Debug::LogException(ex);
        }
    }
}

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

#define ENGINE_SELECTION_STATE_VALUES(x) \
    x(Normal, = 0) x(Highlighted, = 1) x(Pressed, = 2) x(Selected, = 3) x(Disabled, = 4)
ENGINE_ENUM(SelectionState, ENGINE_SELECTION_STATE_VALUES);

// A control's state follows the pointer and the selection: Disabled when not interactable,
// else Pressed while the pointer is down on it, Selected while selected, Highlighted while
// the pointer is over it, Normal otherwise. Each change calls DoStateTransition.
class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler {
    ENGINE_OBJECT(Selectable, Behaviour)

    bool interactable() const noexcept { return interactable_; }
    void SetInteractable(bool v);
    // Interactable and active and enabled.
    bool IsInteractable() const;

    SelectionState currentSelectionState() const noexcept { return state_; }
    bool isPointerInside() const noexcept { return pointerInside_; }
    bool isPointerDown() const noexcept { return pointerDown_; }
    bool hasSelection() const noexcept { return hasSelection_; }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // How the control shows `state` (colours, sprites, animation in derived controls);
    // `instant` when it should not fade (enabling, disabling).
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant = false);

private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    SelectionState state_ = SelectionState::Normal;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    ENGINE_OBJECT(Button, Selectable)

    // Not a described member: Instantiate's copy starts without listeners, which belong to
    // the object they were added on.
    UIEvent& onClick() noexcept { return onClick_; }
    const UIEvent& onClick() const noexcept { return onClick_; }

    // What a click (or submit) does: runs onClick when the button is interactable and
    // active and enabled; returns whether it ran.
    bool Press();

    // A left click presses; other buttons do nothing.
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    UIEvent onClick_;
};

}  // namespace engine
