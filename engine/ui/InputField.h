#pragma once
// A one-line text input field. It has the keyboard focus between ActivateInputField (or
// being selected through the event system) and DeactivateInputField (or being deselected,
// disabled, or Return); while focused it takes typed keys. A Text component named by
// textComponent shows the text.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Text;

// The text a paste inserts; scripts set it (there is no system clipboard in a headless run).
class Clipboard {
public:
    static const std::string& text();
    static void SetText(std::string text);
};

// The stand-in for a phone's on-screen keyboard: Visible while a field has the focus, Done when
// Tab or Return goes down in a focused field, LostFocus when the field lost the focus otherwise.
#define ENGINE_KEYBOARD_STATUS_VALUES(x) x(Visible, = 0) x(Done, = 1) x(Canceled, = 2) x(LostFocus, = 3)
ENGINE_ENUM(KeyboardStatus, ENGINE_KEYBOARD_STATUS_VALUES);
class ScreenKeyboard {
public:
    static KeyboardStatus status();
    static void SetStatus(KeyboardStatus status);
};

class InputField : public Selectable, public IPointerClickHandler {
    ENGINE_OBJECT(InputField, Selectable)

    const std::string& text() const noexcept { return text_; }
    // Cut to characterLimit; onValueChanged runs when the text changes.
    void SetText(std::string text);
    // Characters (not bytes) allowed; 0 means no limit. Negative values count as 0. A lower
    // limit cuts the text at once.
    int characterLimit() const noexcept { return characterLimit_; }
    void SetCharacterLimit(int limit);
    const Ref<Text>& textComponent() const noexcept { return textComponent_; }
    void SetTextComponent(Ref<Text> label);

    bool isFocused() const noexcept { return focused_; }
    // Takes the focus when the field is interactable, active and enabled, and selects the
    // field in the current event system (if there is one). Focusing a focused field does
    // nothing.
    void ActivateInputField();
    // Gives the focus up and runs onEndEdit with the text; nothing when not focused.
    void DeactivateInputField();

    // Not described members: listeners belong to the object they were added on, so a copy
    // starts without them. A listener that throws is logged and the others still run.
    Callback<std::string>& onValueChanged() noexcept { return onValueChanged_; }
    Callback<std::string>& onEndEdit() noexcept { return onEndEdit_; }
    // Runs `listeners` with `text` the way the field does: each on its own, a throwing one
    // logged.
    static void Notify(const Callback<std::string>& listeners, const std::string& text);

    // Asked for every character typed or pasted (code points of the UTF-8 text): the text so far,
    // the place the character goes and the character; it gives the character to insert, or 0
    // to drop it. Not described: it belongs to the object it was set on.
    using ValidateInput = std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)>;
    ValidateInput onValidateInput;
    // Adds `text` at the end as if typed: each character through onValidateInput; bytes that
    // are not UTF-8 are dropped. The character limit holds.
    void Append(std::string_view text);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnDisable() override;
    // While focused: letters (upper case with Shift held), digits of the row and the keypad,
    // Space, period, comma and minus are typed; Backspace removes the last character;
    // Return and the keypad's Enter end the edit; Ctrl+V pastes the clipboard. Keys that went
    // down in the same frame are taken in key-code order.
    void Update() override;

private:
    void Changed();
    void AppendTo(std::string& next, std::string_view text) const;

    std::string text_;
    int characterLimit_ = 0;
    Ref<Text> textComponent_;
    bool focused_ = false;
    Callback<std::string> onValueChanged_;
    Callback<std::string> onEndEdit_;
};

}  // namespace engine
