/*
 * Turns key codes into names and key names back into codes. Parsing tries the narrow forms first
 * (a single digit, "mouse N", a bracketed keypad digit), then the enumerator names, and last a
 * table of other spellings; the first match wins. It keeps no state, and text that matches nothing
 * gives an empty optional.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {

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

// "F12" -> 12, "Alpha3" -> 3 etc.: the number after a prefix, or -1.
int NumberAfter(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || !EqualsIgnoreCase(name.substr(0, prefix.size()), prefix)) return -1;
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        // The bound is tested before the multiplication, so n never exceeds 1009 and a long run of
        // digits gives -1 instead of overflowing.
        if (c < '0' || c > '9' || n > 100) return -1;
        n = n * 10 + (c - '0');
    }
    // No leading zeros ("F01" is not a key).
    if (name.size() > prefix.size() + 1 && name[prefix.size()] == '0') return -1;
    return n;
}

// Valid only within a run of consecutive enumerators; the callers check n first, so the cast
// cannot land outside that run.
KeyCode Offset(KeyCode base, int n) { return static_cast<KeyCode>(static_cast<int>(base) + n); }

}  // namespace

std::string KeyCodeName(KeyCode key) { return std::string(EnumName(key, "None")); }

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        // A bare digit means an Alpha key, not a keypad one: "7" gives 48 + 7 = 55, Alpha7.
        if (c >= '0' && c <= '9') return Offset(KeyCode::Alpha0, c - '0');
    }
    if (int n = NumberAfter(name, "mouse "); n >= 0 && n <= 6) return Offset(KeyCode::Mouse0, n);
    if (name.size() == 3 && name[0] == '[' && name[2] == ']' && name[1] >= '0' && name[1] <= '9')
        return Offset(KeyCode::Keypad0, name[1] - '0');
    // None is a real enumerator, so it has to be turned away here; no alias matches it either, and
    // the result is empty.
    if (auto key = ParseEnum<KeyCode>(name); key && *key != KeyCode::None) return key;
    for (const auto& [alias, key] : kAliases)
        if (EqualsIgnoreCase(name, alias)) return key;
    return std::nullopt;
}

}  // namespace engine
