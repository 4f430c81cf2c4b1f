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
    static const TypeInfo& type = TypeInfo::Build<Selectable, Behaviour>("Selectable")
                                      .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable);
    return type;
}

bool Selectable::IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

const TypeInfo& Button::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Button, Selectable>("Button");
    return type;
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick_.Invoke();
    return true;
}

}  // namespace engine
