#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

void ScriptedInput::Add(int frame, const InputEvent& e) {
    if (!events_.empty() && frame < events_.back().frame) sorted_ = false;
    events_.push_back({frame, counter_++, e});
}

void ScriptedInput::KeyDown(int frame, KeyCode key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    Add(frame, e);
}

void ScriptedInput::KeyUp(int frame, KeyCode key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyUp;
    e.key = key;
    Add(frame, e);
}

void ScriptedInput::PressKey(int frame, KeyCode key, int holdFrames) {
    KeyDown(frame, key);
    KeyUp(frame + std::max(holdFrames, 1), key);
}

void ScriptedInput::ClickMouse(int frame, int button, int holdFrames) {
    PressKey(frame, static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + std::clamp(button, 0, 6)), holdFrames);
}

void ScriptedInput::SetPointer(int frame, Vector2 position) {
    InputEvent e;
    e.type = InputEvent::Type::PointerMove;
    e.position = position;
    Add(frame, e);
}

void ScriptedInput::PointerMove(int frame, float x, float y) { SetPointer(frame, {x, y}); }

void ScriptedInput::PointerDown(int frame, float x, float y) {
    SetPointer(frame, {x, y});
    KeyDown(frame, KeyCode::Mouse0);
}

void ScriptedInput::PointerUp(int frame, float x, float y) {
    SetPointer(frame, {x, y});
    KeyUp(frame, KeyCode::Mouse0);
}

void ScriptedInput::Click(int frame, float x, float y) {
    PointerDown(frame, x, y);
    PointerUp(frame + 1, x, y);
}

void ScriptedInput::Scroll(int frame, float delta) {
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.scroll = {0.0f, delta};
    Add(frame, e);
}

namespace {
InputEvent TouchEvent(InputEvent::Type type, int fingerId, Vector2 position) {
    InputEvent e;
    e.type = type;
    e.fingerId = fingerId;
    e.position = position;
    return e;
}
}  // namespace

void ScriptedInput::TouchBegin(int frame, int fingerId, Vector2 position) {
    Add(frame, TouchEvent(InputEvent::Type::TouchBegin, fingerId, position));
}
void ScriptedInput::TouchMove(int frame, int fingerId, Vector2 position) {
    Add(frame, TouchEvent(InputEvent::Type::TouchMove, fingerId, position));
}
void ScriptedInput::TouchEnd(int frame, int fingerId, Vector2 position) {
    Add(frame, TouchEvent(InputEvent::Type::TouchEnd, fingerId, position));
}
void ScriptedInput::TouchCancel(int frame, int fingerId) {
    Add(frame, TouchEvent(InputEvent::Type::TouchCancel, fingerId, {}));
}

bool ScriptedInput::AddKeys(std::string_view keys, std::string& error) {
    struct Press {
        int frame;
        KeyCode key;
        int hold;
    };
    std::vector<Press> presses;
    auto number = [](std::string_view text, int& out) {
        if (text.empty()) return false;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size() && out >= 0;
    };
    std::size_t start = 0;
    while (start <= keys.size()) {
        std::size_t comma = keys.find(',', start);
        std::string_view entry = keys.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? keys.size() + 1 : comma + 1;
        if (entry.empty() && comma == std::string_view::npos && presses.empty() && keys.empty()) break;
        std::size_t c1 = entry.find(':');
        if (c1 == std::string_view::npos) {
            error = "bad key entry \"" + std::string(entry) + "\" (expected FRAME:KEY)";
            return false;
        }
        std::string_view frameText = entry.substr(0, c1);
        std::string_view rest = entry.substr(c1 + 1);
        std::string_view keyText = rest, holdText;
        if (std::size_t c2 = rest.find(':'); c2 != std::string_view::npos) {
            keyText = rest.substr(0, c2);
            holdText = rest.substr(c2 + 1);
        }
        Press p{0, KeyCode::None, 1};
        if (!number(frameText, p.frame)) {
            error = "bad frame in key entry \"" + std::string(entry) + "\"";
            return false;
        }
        auto key = ParseKeyCode(keyText);
        if (!key) {
            error = "unknown key \"" + std::string(keyText) + "\" in key entry \"" + std::string(entry) + "\"";
            return false;
        }
        p.key = *key;
        if (!holdText.empty() || rest.find(':') != std::string_view::npos) {
            if (!number(holdText, p.hold) || p.hold < 1) {
                error = "bad hold frames in key entry \"" + std::string(entry) + "\"";
                return false;
            }
        }
        presses.push_back(p);
    }
    for (const Press& p : presses) PressKey(p.frame, p.key, p.hold);
    return true;
}

bool ScriptedInput::AddClicks(std::string_view clicks, std::string& error) {
    struct At {
        int frame;
        float x, y;
    };
    auto whole = [](std::string_view text, int& out) {
        if (text.empty()) return false;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size() && out >= 0;
    };
    auto real = [](std::string_view text, float& out) {
        if (text.empty()) return false;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
    };
    std::vector<At> list;
    std::size_t start = 0;
    for (bool more = !clicks.empty(); more;) {
        const std::size_t semi = clicks.find(';', start);
        std::string_view entry = clicks.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        more = semi != std::string_view::npos;
        start = semi + 1;
        const std::size_t colon = entry.find(':');
        const std::size_t comma = colon == std::string_view::npos ? std::string_view::npos : entry.find(',', colon);
        if (colon == std::string_view::npos || comma == std::string_view::npos) {
            error = "bad click entry \"" + std::string(entry) + "\" (expected FRAME:X,Y)";
            return false;
        }
        At at{0, 0.0f, 0.0f};
        if (!whole(entry.substr(0, colon), at.frame)) {
            error = "bad frame in click entry \"" + std::string(entry) + "\"";
            return false;
        }
        if (!real(entry.substr(colon + 1, comma - colon - 1), at.x) || !real(entry.substr(comma + 1), at.y)) {
            error = "bad position in click entry \"" + std::string(entry) + "\"";
            return false;
        }
        list.push_back(at);
    }
    for (const At& at : list) Click(at.frame, at.x, at.y);
    return true;
}

void ScriptedInput::Poll(int frame, std::vector<InputEvent>& out) {
    if (!sorted_) {
        std::sort(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                  [](const Timed& a, const Timed& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; });
        sorted_ = true;
    }
    while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++].event);
}

void ScriptedInput::Clear() {
    events_.clear();
    next_ = 0;
    sorted_ = true;
}

}  // namespace engine
