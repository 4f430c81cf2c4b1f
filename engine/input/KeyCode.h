#pragma once
// Key codes with the component engines' integer values (letters are the lower-case ASCII
// codes, F1 is 282, Mouse0 is 323), so values stored by scripts keep their meaning.
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/EnumTable.h"

namespace engine {

#define ENGINE_KEY_CODE_VALUES(x) \
    x(None, = 0) x(Backspace, = 8) x(Tab, = 9) x(Clear, = 12) x(Return, = 13) x(Pause, = 19) \
    x(Escape, = 27) x(Space, = 32) x(Quote, = 39) x(Comma, = 44) x(Minus, = 45) x(Period, = 46) \
    x(Slash, = 47) x(Alpha0, = 48) x(Alpha1, ) x(Alpha2, ) x(Alpha3, ) x(Alpha4, ) x(Alpha5, ) \
    x(Alpha6, ) x(Alpha7, ) x(Alpha8, ) x(Alpha9, ) x(Semicolon, = 59) x(Equals, = 61) \
    x(LeftBracket, = 91) x(Backslash, = 92) x(RightBracket, = 93) x(BackQuote, = 96) x(A, = 97) \
    x(B, ) x(C, ) x(D, ) x(E, ) x(F, ) x(G, ) x(H, ) x(I, ) x(J, ) x(K, ) x(L, ) x(M, ) x(N, ) \
    x(O, ) x(P, ) x(Q, ) x(R, ) x(S, ) x(T, ) x(U, ) x(V, ) x(W, ) x(X, ) x(Y, ) x(Z, ) \
    x(Delete, = 127) x(Keypad0, = 256) x(Keypad1, ) x(Keypad2, ) x(Keypad3, ) x(Keypad4, ) \
    x(Keypad5, ) x(Keypad6, ) x(Keypad7, ) x(Keypad8, ) x(Keypad9, ) x(KeypadPeriod, = 266) \
    x(KeypadDivide, = 267) x(KeypadMultiply, = 268) x(KeypadMinus, = 269) x(KeypadPlus, = 270) \
    x(KeypadEnter, = 271) x(KeypadEquals, = 272) x(UpArrow, = 273) x(DownArrow, = 274) \
    x(RightArrow, = 275) x(LeftArrow, = 276) x(Insert, = 277) x(Home, = 278) x(End, = 279) \
    x(PageUp, = 280) x(PageDown, = 281) x(F1, = 282) x(F2, ) x(F3, ) x(F4, ) x(F5, ) x(F6, ) \
    x(F7, ) x(F8, ) x(F9, ) x(F10, ) x(F11, ) x(F12, ) x(F13, ) x(F14, ) x(F15, ) \
    x(Numlock, = 300) x(CapsLock, = 301) x(ScrollLock, = 302) x(RightShift, = 303) \
    x(LeftShift, = 304) x(RightControl, = 305) x(LeftControl, = 306) x(RightAlt, = 307) \
    x(LeftAlt, = 308) x(RightCommand, = 309) x(LeftCommand, = 310) x(LeftWindows, = 311) \
    x(RightWindows, = 312) x(AltGr, = 313) x(Help, = 315) x(Print, = 316) x(SysReq, = 317) \
    x(Break, = 318) x(Menu, = 319) x(Mouse0, = 323) x(Mouse1, ) x(Mouse2, ) x(Mouse3, ) \
    x(Mouse4, ) x(Mouse5, ) x(Mouse6, )
ENGINE_ENUM(KeyCode, ENGINE_KEY_CODE_VALUES);

// The enumerator's name: "A", "Alpha1", "F1", "Escape", "UpArrow", "Mouse0";
// "None" for values that name no key.
std::string KeyCodeName(KeyCode key);

// Parses a key name, ignoring case: every enumerator name ("A", "F1", "Escape", "Home",
// "Space", "LeftShift", "Mouse0"), plus the input manager's names ("a", "1", "up", "down",
// "left", "right", "left shift", "right ctrl", "left alt", "enter", "backspace",
// "mouse 0", "[0]" for the keypad). Returns nothing for unknown names and for "None".
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace engine
