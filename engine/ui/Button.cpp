/*
 * Turns pointer, selection and enabling events into one visual state, and clicks into listener
 * calls. The event handlers of Selectable record flags and call EvaluateAndTransition, which
 * derives the state and reports it to DoStateTransition only when it changed. In Button, click and
 * submit meet in Press, which runs the listeners through UIEvent.
 */
#include "engine/ui/Button.h"

#include <exception>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

void UIEvent::Invoke() const {
    // A copy of the chain: listeners added or removed meanwhile take effect next time.
    Callback<> snapshot = listeners_;
    const auto* entries = snapshot.Entries();
    if (!entries) return;
    for (const auto& e : *entries) {
        try {
            e.function();
        } catch (const std::exception& ex) {
            Debug::LogException(ex);
        }
    }
}

const TypeInfo& Selectable::StaticType() {
    // Writing the property goes through SetInteractable, so the visual state follows a value set
    // by name as well.
    static const TypeInfo& type = TypeInfo::Build<Selectable, Behaviour>("Selectable")
                                      .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable);
    return type;
}

bool Selectable::IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    EvaluateAndTransition();
}

void Selectable::DoStateTransition(SelectionState, bool) {}

// The order of the tests is the priority. A selected control held down under the pointer is
// Pressed; on release it becomes Selected, not Highlighted, though the pointer is still inside.
void Selectable::EvaluateAndTransition(bool instant) {
    SelectionState next = SelectionState::Normal;
    if (!IsInteractable())
        next = SelectionState::Disabled;
    else if (pointerDown_)
        next = SelectionState::Pressed;
    else if (hasSelection_)
        next = SelectionState::Selected;
    else if (pointerInside_)
        next = SelectionState::Highlighted;
    if (next == state_) return;
    // Stored before the call, so an override reading currentSelectionState() already gets the new
    // state.
    state_ = next;
    DoStateTransition(next, instant);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerInputButton::Left) return;
    pointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // Letting go of another button must not end a press held with the left one.
    if (eventData.button != PointerInputButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect() {
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect() {
    hasSelection_ = false;
    EvaluateAndTransition();
}

void Selectable::OnEnable() { EvaluateAndTransition(true); }

void Selectable::OnDisable() {
    // Without this a press or hover would still count on the next enable. hasSelection_ is kept,
    // so a selected control comes back as Selected.
    pointerInside_ = pointerDown_ = false;
    EvaluateAndTransition(true);
}

const TypeInfo& Button::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Button, Selectable>("Button");
    return type;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerInputButton::Left) Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

// True means the listeners were invoked, even if there were none.
bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick_.Invoke();
    return true;
}

}  // namespace engine
