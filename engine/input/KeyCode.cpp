#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {

struct Named {
    KeyCode key;
    const char* name;
};

constexpr Named kNamed[] = {
    {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"}, {KeyCode::Clear, "Clear"},
    {KeyCode::Return, "Return"}, {KeyCode::Pause, "Pause"}, {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"}, {KeyCode::Quote, "Quote"}, {KeyCode::Comma, "Comma"},
    {KeyCode::Minus, "Minus"}, {KeyCode::Period, "Period"}, {KeyCode::Slash, "Slash"},
    {KeyCode::Semicolon, "Semicolon"}, {KeyCode::Equals, "Equals"}, {KeyCode::LeftBracket, "LeftBracket"},
    {KeyCode::Backslash, "Backslash"}, {KeyCode::RightBracket, "RightBracket"}, {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::Delete, "Delete"}, {KeyCode::KeypadPeriod, "KeypadPeriod"}, {KeyCode::KeypadDivide, "KeypadDivide"},
    {KeyCode::KeypadMultiply, "KeypadMultiply"}, {KeyCode::KeypadMinus, "KeypadMinus"},
    {KeyCode::KeypadPlus, "KeypadPlus"}, {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::KeypadEquals, "KeypadEquals"}, {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::RightArrow, "RightArrow"}, {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::Insert, "Insert"},
    {KeyCode::Home, "Home"}, {KeyCode::End, "End"}, {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"},
    {KeyCode::Numlock, "Numlock"}, {KeyCode::CapsLock, "CapsLock"}, {KeyCode::ScrollLock, "ScrollLock"},
    {KeyCode::RightShift, "RightShift"}, {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"}, {KeyCode::RightAlt, "RightAlt"}, {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::RightCommand, "RightCommand"}, {KeyCode::LeftCommand, "LeftCommand"},
    {KeyCode::LeftWindows, "LeftWindows"}, {KeyCode::RightWindows, "RightWindows"}, {KeyCode::AltGr, "AltGr"},
    {KeyCode::Help, "Help"}, {KeyCode::Print, "Print"}, {KeyCode::SysReq, "SysReq"}, {KeyCode::Break, "Break"},
    {KeyCode::Menu, "Menu"},
};

// The input manager's spellings.
constexpr std::pair<const char*, KeyCode> kAliases[] = {
    {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow}, {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl}, {"right ctrl", KeyCode::RightControl}, {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt}, {"left cmd", KeyCode::LeftCommand}, {"right cmd", KeyCode::RightCommand},
    {"enter", KeyCode::KeypadEnter}, {"page up", KeyCode::PageUp}, {"page down", KeyCode::PageDown},
    {"caps lock", KeyCode::CapsLock}, {"scroll lock", KeyCode::ScrollLock}, {"numlock", KeyCode::Numlock},
    {"[.]", KeyCode::KeypadPeriod}, {"[/]", KeyCode::KeypadDivide}, {"[*]", KeyCode::KeypadMultiply},
    {"[-]", KeyCode::KeypadMinus}, {"[+]", KeyCode::KeypadPlus}, {"equals", KeyCode::Equals},
    {"'", KeyCode::Quote}, {",", KeyCode::Comma}, {"-", KeyCode::Minus}, {".", KeyCode::Period},
    {"/", KeyCode::Slash}, {";", KeyCode::Semicolon}, {"=", KeyCode::Equals}, {"[", KeyCode::LeftBracket},
    {"\\", KeyCode::Backslash}, {"]", KeyCode::RightBracket}, {"`", KeyCode::BackQuote},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "F12" -> 12, "Alpha3" -> 3 etc.: the number after a prefix, or -1.
int NumberAfter(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || !EqualsIgnoreCase(name.substr(0, prefix.size()), prefix)) return -1;
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9' || n > 100) return -1;
        n = n * 10 + (c - '0');
    }
    // No leading zeros ("F01" is not a key).
    if (name.size() > prefix.size() + 1 && name[prefix.size()] == '0') return -1;
    return n;
}

KeyCode Offset(KeyCode base, int n) { return static_cast<KeyCode>(static_cast<int>(base) + n); }

}  // namespace

std::string KeyCodeName(KeyCode key) {
    int v = static_cast<int>(key);
    if (v >= static_cast<int>(KeyCode::A) && v <= static_cast<int>(KeyCode::Z))
        return std::string(1, static_cast<char>('A' + (v - static_cast<int>(KeyCode::A))));
    if (v >= static_cast<int>(KeyCode::Alpha0) && v <= static_cast<int>(KeyCode::Alpha9))
        return "Alpha" + std::to_string(v - static_cast<int>(KeyCode::Alpha0));
    if (v >= static_cast<int>(KeyCode::Keypad0) && v <= static_cast<int>(KeyCode::Keypad9))
        return "Keypad" + std::to_string(v - static_cast<int>(KeyCode::Keypad0));
    if (v >= static_cast<int>(KeyCode::F1) && v <= static_cast<int>(KeyCode::F15))
        return "F" + std::to_string(v - static_cast<int>(KeyCode::F1) + 1);
    if (v >= static_cast<int>(KeyCode::Mouse0) && v <= static_cast<int>(KeyCode::Mouse6))
        return "Mouse" + std::to_string(v - static_cast<int>(KeyCode::Mouse0));
    for (const Named& n : kNamed)
        if (n.key == key) return n.name;
    return "None";
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') return Offset(KeyCode::A, c - 'a');
        if (c >= '0' && c <= '9') return Offset(KeyCode::Alpha0, c - '0');
    }
    if (int n = NumberAfter(name, "Alpha"); n >= 0 && n <= 9) return Offset(KeyCode::Alpha0, n);
    if (int n = NumberAfter(name, "Keypad"); n >= 0 && n <= 9) return Offset(KeyCode::Keypad0, n);
    if (int n = NumberAfter(name, "F"); n >= 1 && n <= 15) return Offset(KeyCode::F1, n - 1);
    if (int n = NumberAfter(name, "Mouse"); n >= 0 && n <= 6) return Offset(KeyCode::Mouse0, n);
    if (int n = NumberAfter(name, "mouse "); n >= 0 && n <= 6) return Offset(KeyCode::Mouse0, n);
    if (name.size() == 3 && name[0] == '[' && name[2] == ']' && name[1] >= '0' && name[1] <= '9')
        return Offset(KeyCode::Keypad0, name[1] - '0');
    for (const Named& n : kNamed)
        if (EqualsIgnoreCase(name, n.name)) return n.key;
    for (const auto& [alias, key] : kAliases)
        if (EqualsIgnoreCase(name, alias)) return key;
    return std::nullopt;
}

}  // namespace engine
