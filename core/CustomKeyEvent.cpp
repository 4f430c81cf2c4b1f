/*
 * Relays key presses to a script: the constructor fills the watch list once, and each OnUpdate
 * polls it and calls the hook with the key's name.
 */
#include "core/CustomKeyEvent.h"

#include "core/GameHelper.h"
#include "core/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

CustomKeyEvent::CustomKeyEvent() {
    // Both loops count through the enum, so A to Z and F1 to F15 must each have consecutive values
    // in KeyCode.
    for (int k = static_cast<int>(engine::KeyCode::A); k <= static_cast<int>(engine::KeyCode::Z); ++k)
        keys_.push_back(static_cast<engine::KeyCode>(k));
    for (int k = static_cast<int>(engine::KeyCode::F1); k <= static_cast<int>(engine::KeyCode::F15); ++k)
        keys_.push_back(static_cast<engine::KeyCode>(k));
}

CustomKeyEvent* CustomKeyEvent::GetInstance() { return Singleton<CustomKeyEvent>::GetInstance(); }

bool CustomKeyEvent::TextInputHasFocus() {
    const engine::EventSystem* events = engine::EventSystem::current();
    const engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    // An object may carry several fields, and one with focus is enough.
    for (const engine::InputField* field : selected->GetComponents<engine::InputField>())
        if (field->isFocused()) return true;
    return false;
}

void CustomKeyEvent::OnUpdate() {
    // On most frames this ends the work before the focus lookup and the 41 key queries.
    if (!engine::Input::anyKeyDown()) return;
    if (TextInputHasFocus()) return;
    for (engine::KeyCode key : keys_)
        if (engine::Input::GetKeyDown(key))
            GameHelper::CallLuaFunction("CustomKeyEvent.OnCustomKeyDown", engine::KeyCodeName(key));
}
