/*
 * Turns a stream of input events into state that game code can poll at any point in a frame.
 * BeginFrame clears what belonged to the previous frame, polls the source and hands its events to
 * Apply in order; the queries then read the result. It has to run once per frame before the
 * queries, or presses and deltas from the last frame would still show. All of it lives in one
 * process-wide InputState without locking.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "engine/log/Debug.h"

namespace engine {

namespace {

// Every key code is below this; state is a flat table indexed by code.
constexpr int kKeySlots = 512;

// Held keys, the pointer position and live touches carry over between frames, while down, up,
// anyDown, scroll and pointerDelta describe the current frame only. A key tapped within one frame
// ends with held false and both down and up true.
struct InputState {
    std::array<bool, kKeySlots> held{};
    std::array<bool, kKeySlots> down{};
    std::array<bool, kKeySlots> up{};
    bool anyDown = false;
    Vector2 pointer;
    Vector2 pointerDelta;
    Vector2 scroll;
    std::vector<Touch> touches;
    std::shared_ptr<InputSource> source;
    std::vector<InputEvent> pending;
    int frame = 0;
    // The transparent comparator lets find() take a string_view without building a string.
    std::set<std::string, std::less<>> reportedNames;  // unknown names already logged
};

InputState& State() {
    static InputState state;
    return state;
}

// Gives -1 for code 0, negative codes and codes from 512 up. Callers must test for it before
// indexing the tables.
int Slot(KeyCode key) {
    int v = static_cast<int>(key);
    return v > 0 && v < kKeySlots ? v : -1;
}

// Queries usually run each frame, so an unknown name would otherwise flood the log. Key and axis
// names share one set, which Reset empties.
void ReportOnce(std::string_view name, const std::string& text) {
    InputState& s = State();
    if (s.reportedNames.find(name) != s.reportedNames.end()) return;
    s.reportedNames.emplace(name);
    Debug::LogError(text);
}

std::optional<KeyCode> KeyByName(std::string_view name) {
    auto key = ParseKeyCode(name);
    if (!key) ReportOnce(name, "Input Key named: " + std::string(name) + " is unknown");
    return key;
}

// Finished touches stay listed until the next BeginFrame but are skipped here, so a finger that
// lifts and lands again in one frame gets a second entry. The pointer is valid only until the
// touches vector changes.
Touch* FindTouch(int fingerId) {
    for (Touch& t : State().touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

// Buttons 0 to 6 sit in the key tables as consecutive codes from Mouse0, so button 2 is Mouse0 +
// 2. On false, slot is left unset and must not be read.
bool MouseSlot(int button, int& slot) {
    if (button < 0 || button > 6) return false;
    slot = static_cast<int>(KeyCode::Mouse0) + button;
    return true;
}

}  // namespace

void Input::BeginFrame(int frameCount) {
    InputState& s = State();
    s.frame = frameCount;
    // Clearing has to precede the polling below, since Apply sets these same flags and sums for
    // the new frame.
    s.down.fill(false);
    s.up.fill(false);
    s.anyDown = false;
    s.scroll = {};
    s.pointerDelta = {};
    // Touches that ended last frame are gone; the rest stand still until they move.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Must follow the removal above: this overwrites the phase, and an ended touch turned
    // Stationary would never be removed.
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    if (s.source) {
        s.pending.clear();
        // Keep the source alive even if an event handler replaces it.
        std::shared_ptr<InputSource> source = s.source;
        source->Poll(frameCount, s.pending);
        // The loop runs over a local list, so changes to the shared pending list cannot disturb
        // it.
        std::vector<InputEvent> events;
        events.swap(s.pending);
        for (const InputEvent& e : events) Apply(e);
    }
}

void Input::Apply(const InputEvent& e) {
    InputState& s = State();
    switch (e.type) {
        case InputEvent::Type::KeyDown: {
            int i = Slot(e.key);
            // Repeated KeyDown events for a held key are dropped, so down marks only the change
            // from released to pressed.
            if (i < 0 || s.held[i]) return;
            s.held[i] = true;
            s.down[i] = true;
            s.anyDown = true;
            return;
        }
        case InputEvent::Type::KeyUp: {
            int i = Slot(e.key);
            // A release counts only after a recorded press. The down flag stays set, so a quick
            // tap is not lost.
            if (i < 0 || !s.held[i]) return;
            s.held[i] = false;
            s.up[i] = true;
            return;
        }
        case InputEvent::Type::PointerMove:
            // The delta needs the old position, so it is taken before the pointer is overwritten.
            // Moves from x 10 to 12 to 15 in one frame add up to 2 + 3 = 5.
            s.pointerDelta += e.position - s.pointer;
            s.pointer = e.position;
            return;
        case InputEvent::Type::Scroll:
            s.scroll += e.scroll;
            return;
        case InputEvent::Type::TouchBegin: {
            if (Touch* t = FindTouch(e.fingerId)) {
                // A finger that is already down cannot go down again: treat it as a move.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                return;
            }
            Touch t;
            t.fingerId = e.fingerId;
            t.position = e.position;
            t.phase = TouchPhase::Began;
            s.touches.push_back(t);
            return;
        }
        case InputEvent::Type::TouchMove: {
            Touch* t = FindTouch(e.fingerId);
            if (!t) return;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // A touch that began this frame reports Began for the whole frame.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return;
        }
        case InputEvent::Type::TouchEnd:
        case InputEvent::Type::TouchCancel: {
            Touch* t = FindTouch(e.fingerId);
            if (!t) return;
            // An end event carries a last position that still counts as movement; a cancel leaves
            // the position alone. Either way the entry remains for this frame's queries, and a
            // touch that began in the same frame shows only its final phase.
            if (e.type == InputEvent::Type::TouchEnd) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Ended;
            } else {
                t->phase = TouchPhase::Canceled;
            }
            return;
        }
    }
}

// Takes effect at the next BeginFrame. A null source stops the polling, but keys already held stay
// held because no releases are made up for them.
void Input::SetSource(std::shared_ptr<InputSource> source) { State().source = std::move(source); }
std::shared_ptr<InputSource> Input::Source() { return State().source; }

void Input::Reset() {
    InputState& s = State();
    // Drops the source too, so it has to be set again before events flow.
    s = InputState{};
}

bool Input::GetKey(KeyCode key) {
    int i = Slot(key);
    return i >= 0 && State().held[i];
}
bool Input::GetKeyDown(KeyCode key) {
    int i = Slot(key);
    return i >= 0 && State().down[i];
}
bool Input::GetKeyUp(KeyCode key) {
    int i = Slot(key);
    return i >= 0 && State().up[i];
}
bool Input::GetKey(std::string_view name) {
    auto key = KeyByName(name);
    return key && GetKey(*key);
}
bool Input::GetKeyDown(std::string_view name) {
    auto key = KeyByName(name);
    return key && GetKeyDown(*key);
}
bool Input::GetKeyUp(std::string_view name) {
    auto key = KeyByName(name);
    return key && GetKeyUp(*key);
}

bool Input::anyKey() {
    const InputState& s = State();
    // Mouse buttons share the table, so a held button counts as a key.
    return std::any_of(s.held.begin(), s.held.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() { return State().anyDown; }

bool Input::GetMouseButton(int button) {
    int slot;
    return MouseSlot(button, slot) && State().held[slot];
}
bool Input::GetMouseButtonDown(int button) {
    int slot;
    return MouseSlot(button, slot) && State().down[slot];
}
bool Input::GetMouseButtonUp(int button) {
    int slot;
    return MouseSlot(button, slot) && State().up[slot];
}

Vector3 Input::mousePosition() { return State().pointer; }
Vector2 Input::mouseScrollDelta() { return State().scroll; }

// Names must match exactly, including case. The mouse axes return the frame's raw totals, which
// may go beyond 1.
float Input::GetAxis(std::string_view axisName) {
    const InputState& s = State();
    auto held = [&](KeyCode k) { return s.held[static_cast<int>(k)]; };
    if (axisName == "Mouse ScrollWheel") return s.scroll.y;
    if (axisName == "Mouse X") return s.pointerDelta.x;
    if (axisName == "Mouse Y") return s.pointerDelta.y;
    if (axisName == "Horizontal") {
        float v = 0;
        // The two keys for a direction count once, so RightArrow with D gives 1, while A with D
        // cancels to 0.
        if (held(KeyCode::RightArrow) || held(KeyCode::D)) v += 1;
        if (held(KeyCode::LeftArrow) || held(KeyCode::A)) v -= 1;
        return v;
    }
    if (axisName == "Vertical") {
        float v = 0;
        if (held(KeyCode::UpArrow) || held(KeyCode::W)) v += 1;
        if (held(KeyCode::DownArrow) || held(KeyCode::S)) v -= 1;
        return v;
    }
    ReportOnce(axisName, "Input Axis " + std::string(axisName) + " is not setup.");
    return 0.0f;
}

void Input::ResetInputAxes() {
    InputState& s = State();
    // A key that is physically down reads as released until another KeyDown arrives, and its later
    // KeyUp sets no up flag. Touches, pointer position and source are kept.
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.anyDown = false;
    s.scroll = {};
    s.pointerDelta = {};
}

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
    const InputState& s = State();
    // The index is a place in the list, not a finger id, and it can shift when ended touches are
    // removed; follow a finger by fingerId.
    if (index < 0 || index >= static_cast<int>(s.touches.size())) {
        Debug::LogError("Input.GetTouch: index " + std::to_string(index) + " out of bounds (touchCount " +
                        std::to_string(s.touches.size()) + ")");
        return Touch{};
    }
    return s.touches[static_cast<std::size_t>(index)];
}

std::vector<Touch> Input::touches() { return State().touches; }

int Input::frameCount() { return State().frame; }

}  // namespace engine
