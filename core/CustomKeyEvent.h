#pragma once
// Optional keyboard relay: letter and function keys to the script hook
// "CustomKeyEvent.OnCustomKeyDown", for a caller that runs OnUpdate once per frame.
#include "engine/input/KeyCode.h"

#include <vector>

class CustomKeyEvent {
public:
    CustomKeyEvent();

    static CustomKeyEvent* GetInstance();

    void OnUpdate();

    // A to Z, then F1 to F15 (41 keys).
    const std::vector<engine::KeyCode>& watchedKeys() const { return keys_; }

    // Whether the current event system's selected object carries an InputField with the
    // keyboard focus (typing then triggers no shortcuts). No event system means no focus.
    static bool TextInputHasFocus();

private:
    std::vector<engine::KeyCode> keys_;
};
