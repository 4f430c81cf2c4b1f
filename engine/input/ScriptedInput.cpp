/*
 * Builds a timetable of input events and hands them out in frame order when polled. Presses,
 * clicks, drags and touches all break down into single events that go through Add, which stamps
 * them with a running number. The text parsers read their whole list first and then call the same
 * gesture methods. Poll sorts when needed and moves a cursor forward, so an event is delivered
 * once, and one added for a frame already past comes out at the next poll.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

void ScriptedInput::Add(int frame, const InputEvent& e) {
    // Comparing with the last event is enough: appending in rising or equal frames keeps the list
    // sorted, and one step back makes the next Poll sort.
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
    // The hold is at least one frame, so the up never shares the down's frame: a press at 10 with
    // hold 0 goes up at 11.
    KeyUp(frame + std::max(holdFrames, 1), key);
}

void ScriptedInput::ClickMouse(int frame, int button, int holdFrames) {
    // Buttons outside 0..6 are pulled to the nearest end, so 9 becomes Mouse6; the cast would
    // otherwise give a value that is no mouse button.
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
    // The move is added before the button, and events of one frame keep insertion order, so Poll
    // hands out the position ahead of the press.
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

void ScriptedInput::Drag(int frame, float x1, float y1, float x2, float y2, int moves) {
    // The lower bound also keeps the division in the loop from dividing by zero.
    moves = std::clamp(moves, 1, kMaxDragMoves);
    PointerDown(frame, x1, y1);
    for (int i = 1; i <= moves; ++i) {
        // For Drag(30, 100, 500, 100, 200, 20) the first move has f = 0.05 and puts y at 485 in
        // frame 31; the twentieth is in frame 50 and the up follows in 51.
        const float f = static_cast<float>(i) / static_cast<float>(moves);
        PointerMove(frame + i, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    }
    PointerUp(frame + moves + 1, x2, y2);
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

// Entries are gathered in a local list and added after the last one has parsed, so a bad entry
// late in the text leaves the script unchanged. An empty text succeeds and adds nothing.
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
        // With no comma left, start moves past the end and stops the loop. After a trailing comma
        // it equals the size, so "10:A," yields one more, empty entry and fails.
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
        // For "30:Space:5" the first colon leaves rest as "Space:5", and the second splits it into
        // key "Space" and hold "5".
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
        // A second colon makes the hold mandatory: "10:A:" is an error, not a hold of 1.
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

namespace {
bool Whole(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must reach the last character, so "12px" fails; so do a leading space or plus
    // sign and a value too large for int.
    return ec == std::errc() && p == text.data() + text.size() && out >= 0;
}

bool Real(std::string_view text, float& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also accepts "inf" and "nan", so finiteness needs its own test.
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

// "X,Y" as two finite numbers.
bool Point(std::string_view text, float& x, float& y) {
    const std::size_t comma = text.find(',');
    // A second comma stays in the y part, which then fails as a number: "1,2,3" is not a point.
    return comma != std::string_view::npos && Real(text.substr(0, comma), x) && Real(text.substr(comma + 1), y);
}

// Calls `entry` for each ';'-separated entry of `list` (none for an empty list); stops at the
// first that returns false.
template <class F>
bool ForEachEntry(std::string_view list, F&& entry) {
    std::size_t start = 0;
    // A list ending in ';' has an empty last entry, and that is passed on too, so the callback
    // decides whether it is an error.
    for (bool more = !list.empty(); more;) {
        const std::size_t semi = list.find(';', start);
        more = semi != std::string_view::npos;
        if (!entry(list.substr(start, more ? semi - start : std::string_view::npos))) return false;
        start = semi + 1;
    }
    return true;
}
}  // namespace

bool ScriptedInput::AddDrags(std::string_view drags, std::string& error) {
    struct Stroke {
        int frame;
        float x1, y1, x2, y2;
        int moves;
    };
    std::vector<Stroke> list;
    const bool ok = ForEachEntry(drags, [&](std::string_view entry) {
        Stroke s{0, 0, 0, 0, 0, 10};
        const std::size_t colon = entry.find(':');
        const std::size_t arrow = entry.find('>');
        // The search starts at the arrow so the colon after the frame is not taken for the one
        // before the move count. In "30:100,500>100,200:20" colon is 2, arrow is 10 and tail is
        // 18.
        const std::size_t tail = arrow == std::string_view::npos ? arrow : entry.find(':', arrow);
        // The position checks come first and && stops at a failure, so the lengths below are never
        // computed from a missing colon or from an arrow that precedes it.
        bool good = colon != std::string_view::npos && arrow != std::string_view::npos && colon < arrow &&
                    Whole(entry.substr(0, colon), s.frame) &&
                    Point(entry.substr(colon + 1, arrow - colon - 1), s.x1, s.y1) &&
                    Point(entry.substr(arrow + 1, tail == std::string_view::npos ? tail : tail - arrow - 1), s.x2, s.y2);
        // A move count out of range is refused here, because Drag would quietly clamp it.
        if (good && tail != std::string_view::npos)
            good = Whole(entry.substr(tail + 1), s.moves) && s.moves >= 1 && s.moves <= kMaxDragMoves;
        // The up event comes moves + 1 frames after the press: that frame must still be an int.
        good = good && s.frame <= std::numeric_limits<int>::max() - s.moves - 1;
        if (!good) {
            error = "bad drag entry \"" + std::string(entry) + "\"";
            return false;
        }
        list.push_back(s);
        return true;
    });
    if (!ok) return false;
    for (const Stroke& s : list) Drag(s.frame, s.x1, s.y1, s.x2, s.y2, s.moves);
    return true;
}

bool ScriptedInput::AddClicks(std::string_view clicks, std::string& error) {
    struct At {
        int frame;
        float x, y;
    };
    auto whole = Whole;
    auto real = Real;
    std::vector<At> list;
    std::size_t start = 0;
    for (bool more = !clicks.empty(); more;) {
        const std::size_t semi = clicks.find(';', start);
        std::string_view entry = clicks.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        more = semi != std::string_view::npos;
        start = semi + 1;
        const std::size_t colon = entry.find(':');
        // The comma is looked for after the colon: "90:100.5,200" has colon 2 and comma 8, giving
        // x "100.5" and y "200".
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
        // Sorts just the part not yet delivered, as moving events across next_ would repeat or
        // lose some. std::sort is not stable, so the insertion number decides between events of
        // one frame.
        std::sort(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                  [](const Timed& a, const Timed& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; });
        sorted_ = true;
    }
    while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++].event);
}

// Drops undelivered events too. counter_ runs on, since order values are only compared with each
// other.
void ScriptedInput::Clear() {
    events_.clear();
    next_ = 0;
    sorted_ = true;
}

}  // namespace engine
