#pragma once
// Optional keyboard relay: letter and function keys to the script hook
// "CustomKeyEvent.OnCustomKeyDown", for a caller that runs OnUpdate once per frame.
#include "engine/input/KeyCode.h"

#include <functional>
#include <vector>

class CustomKeyEvent {
public:
    CustomKeyEvent();

    static CustomKeyEvent* GetInstance();

    void OnUpdate();

    // A to Z, then F1 to F15 (41 keys).
    const std::vector<engine::KeyCode>& watchedKeys() const { return keys_; }

    // Tells whether a text input field of the interface has the keyboard focus (typing then
    // triggers no shortcuts). The interface layer installs it; unset means no field has focus.
    static void SetTextInputFocusQuery(std::function<bool()> query);

private:
    std::vector<engine::KeyCode> keys_;
};
