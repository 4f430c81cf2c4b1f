/*
 * Turns key presses, pastes and script calls into edits of one UTF-8 string, and tracks the focus
 * that decides whether keys count. Update edits a copy of the text, sending new characters through
 * AppendTo, and hands it to SetText, which stores it and lets Changed refresh the label and run
 * the listeners. Focus comes by click, selection or direct call; every way of losing it ends in
 * DeactivateInputField, which runs onEndEdit. The clipboard text and keyboard status are statics
 * shared by all fields.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Utf8.h"

#include <algorithm>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// UTF-8 bytes after the first of a character have the top bits 10, such as 0xA9 in the pair C3 A9.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte length of the first `limit` UTF-8 characters of `s` (all of it when shorter).
std::size_t PrefixBytes(const std::string& s, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(s[i]))) continue;
        // Tested only at the start of a character, so a cut never splits one. For "aéb" with limit
        // 2 the bytes start at 0, 1 and 3, and the result is 3.
        if (chars == limit) return i;
        ++chars;
    }
    return s.size();
}

std::size_t CharCount(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

// The character a key types, or 0.
char CharOf(KeyCode key, bool shift) {
    const int k = static_cast<int>(key);
    // The letter and digit-row codes are used directly as characters, which relies on KeyCode
    // matching lower-case ASCII. Shift changes letters only: with it, 'c' becomes 'C' but '1'
    // stays '1'.
    if (k >= static_cast<int>(KeyCode::A) && k <= static_cast<int>(KeyCode::Z))
        return static_cast<char>(shift ? k - 'a' + 'A' : k);
    if (k >= static_cast<int>(KeyCode::Alpha0) && k <= static_cast<int>(KeyCode::Alpha9)) return static_cast<char>(k);
    if (k >= static_cast<int>(KeyCode::Keypad0) && k <= static_cast<int>(KeyCode::Keypad9))
        return static_cast<char>('0' + k - static_cast<int>(KeyCode::Keypad0));
    switch (key) {
        case KeyCode::Space: return ' ';
        case KeyCode::Period:
        case KeyCode::KeypadPeriod: return '.';
        case KeyCode::Comma: return ',';
        case KeyCode::Minus:
        case KeyCode::KeypadMinus: return '-';
        default: return 0;
    }
}

// Typing keys in key-code order.
const std::vector<KeyCode>& TypingKeys() {
    static const std::vector<KeyCode> keys = [] {
        std::vector<KeyCode> out;
        // The scan ends at KeypadMinus, so a key with a higher code would have to raise this bound
        // as well as be added to CharOf.
        for (int k = 0; k <= static_cast<int>(KeyCode::KeypadMinus); ++k)
            if (CharOf(static_cast<KeyCode>(k), false)) out.push_back(static_cast<KeyCode>(k));
        return out;
    }();
    return keys;
}

// The code points of `s`; a byte that does not start a valid sequence (or a sequence too long
// for its value, a surrogate, a value past U+10FFFF) is dropped.
std::vector<char32_t> DecodeDroppingInvalid(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xE2 shifted right by 4 is 0xE, so 3 bytes. A stray
        // continuation byte gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n && ok; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = IsContinuation(d);
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest value allowed for each length, indexed by n. C0 80 decodes to 0, below 0x80,
        // and is dropped as too long for its value.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Moves on by one byte, not n, so a good character after a broken lead survives: C3 41
            // loses C3 but keeps 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::string& ClipboardText() {
    static std::string text;
    return text;
}
KeyboardStatus& KeyboardState() {
    static KeyboardStatus status = KeyboardStatus::LostFocus;
    return status;
}

}  // namespace

const std::string& Clipboard::text() { return ClipboardText(); }
void Clipboard::SetText(std::string text) { ClipboardText() = std::move(text); }
KeyboardStatus ScreenKeyboard::status() { return KeyboardState(); }
void ScreenKeyboard::SetStatus(KeyboardStatus status) { KeyboardState() = status; }

void InputField::Append(std::string_view text) {
    // Working on a copy means onValueChanged runs at most once for the whole string, not once per
    // character.
    std::string next = text_;
    AppendTo(next, text);
    SetText(std::move(next));
}

void InputField::AppendTo(std::string& next, std::string_view text) const {
    for (char32_t cp : DecodeDroppingInvalid(text)) {
        // Counted afresh each round because dropped characters use up no room. Once the text is
        // full, the validator is not asked about the rest.
        if (characterLimit_ > 0 && CharCount(next) >= static_cast<std::size_t>(characterLimit_)) break;
        if (onValidateInput) cp = onValidateInput(next, static_cast<int>(CharCount(next)), cp);
        // The validator may return any number, so its answer is checked again before it is
        // encoded; 0 is its way to drop a character.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        AppendUtf8(next, cp);
    }
}

void InputField::Notify(const Callback<std::string>& listeners, const std::string& text) {
    const std::string value = text;  // a listener may destroy the field that owns `text`
    InvokeEach(listeners, value);
}

const TypeInfo& InputField::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<InputField, Selectable>("InputField")
            .Property("text", &InputField::text, &InputField::SetText)
            .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
            .Property("textComponent", &InputField::textComponent, &InputField::SetTextComponent)
            .ReadOnlyProperty("isFocused", &InputField::isFocused);
    return type;
}

void InputField::SetText(std::string text) {
    if (characterLimit_ > 0) text.resize(PrefixBytes(text, static_cast<std::size_t>(characterLimit_)));
    // Compared after the cut, so overlong text that shortens to the current value notifies nobody.
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    if (characterLimit_ > 0 && CharCount(text_) > static_cast<std::size_t>(characterLimit_)) {
        text_.resize(PrefixBytes(text_, static_cast<std::size_t>(characterLimit_)));
        Changed();
    }
}

void InputField::SetTextComponent(Ref<Text> label) {
    textComponent_ = std::move(label);
    // A newly assigned label shows the current text at once, without running onValueChanged.
    if (Text* t = textComponent_.get()) t->SetText(text_);
}

void InputField::Changed() {
    // The label is updated before the listeners run, so they find it in step with the text. Notify
    // stays last because a listener may destroy this field.
    if (Text* t = textComponent_.get()) t->SetText(text_);
    Notify(onValueChanged_, text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // Set before the object is selected below: selection can come back through OnSelect, and that
    // nested call must return at the first check.
    focused_ = true;
    ScreenKeyboard::SetStatus(KeyboardStatus::Visible);
    EventSystem* es = EventSystem::current();
    // Skipped while a selection is already under way, as when this runs from OnSelect, so that one
    // selection does not start another.
    if (es && es->currentSelectedGameObject() != gameObject() && !es->alreadySelecting())
        es->SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before onEndEdit runs, so a listener that deactivates the field again does not cause
    // a second notification.
    focused_ = false;
    // Only Visible is replaced, which preserves the Done that Update sets just before ending an
    // edit.
    if (ScreenKeyboard::status() == KeyboardStatus::Visible) ScreenKeyboard::SetStatus(KeyboardStatus::LostFocus);
    Notify(onEndEdit_, text_);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerInputButton::Left) ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused_) return;
    // A field that stops being interactable while focused gives up its focus here, on its next
    // update.
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    if (!Input::anyKeyDown()) return;
    const bool enter = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter);
    // Must precede the deactivation below, which would otherwise turn Visible into LostFocus. Tab
    // sets Done too but does not itself end the edit here.
    if (enter || Input::GetKeyDown(KeyCode::Tab)) ScreenKeyboard::SetStatus(KeyboardStatus::Done);
    if (enter) {
        DeactivateInputField();
        return;
    }
    std::string next = text_;
    if (Input::GetKeyDown(KeyCode::Backspace) && !next.empty()) {
        // Steps back from the last byte to the start of its character: for "é" cut goes from 1 to
        // 0, removing both bytes.
        std::size_t cut = next.size() - 1;
        while (cut > 0 && IsContinuation(static_cast<unsigned char>(next[cut]))) --cut;
        next.resize(cut);
    }
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    const bool control = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    if (control) {
        // Ctrl+V pastes; other keys held with Ctrl type nothing.
        if (Input::GetKeyDown(KeyCode::V)) AppendTo(next, Clipboard::text());
    } else {
        std::string typed;
        for (KeyCode key : TypingKeys())
            if (Input::GetKeyDown(key)) typed.push_back(CharOf(key, shift));
        // Backspace has already been applied, so pressing it together with a letter replaces the
        // last character, even in a field at its limit.
        AppendTo(next, typed);
    }
    // All of the frame's edits arrive as one change; if they cancel out, SetText sees equal text
    // and runs no listener.
    SetText(std::move(next));
}

}  // namespace engine
