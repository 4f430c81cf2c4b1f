#pragma once
// Per-frame input state, read by scripts and components on the main thread.
// The frame driver calls Input::BeginFrame(frameCount) at the start of every frame; that
// takes the input source's events for the frame, so "down" and "up" are true only during
// the frame in which they happened and "held" lasts from the down frame until the up frame.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// One thing that happened at the keyboard, mouse or screen.
struct InputEvent {
    enum class Type { KeyDown, KeyUp, PointerMove, Scroll, TouchBegin, TouchMove, TouchEnd, TouchCancel };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;  // KeyDown / KeyUp (mouse buttons are Mouse0..Mouse6)
    Vector2 position;             // PointerMove and touch events
    Vector2 scroll;               // Scroll: wheel movement (y is the usual wheel)
    int fingerId = 0;             // touch events
};

// Where input comes from: a device, a recorded session, or a test's script.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events that happen at `frame` (and any earlier ones not yet delivered,
    // so frames skipped by the driver lose nothing).
    virtual void Poll(int frame, std::vector<InputEvent>& out) = 0;
};

class Input {
public:
    // Starts a frame: clears this frame's downs, ups and scroll, advances touches, then
    // applies the source's events for `frameCount`.
    static void BeginFrame(int frameCount);
    // Applies one event at once (for hosts that push input instead of a source).
    static void Apply(const InputEvent& e);

    static void SetSource(std::shared_ptr<InputSource> source);
    static std::shared_ptr<InputSource> Source();
    // Forgets all state and the source (between tests, on restart).
    static void Reset();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name (see ParseKeyCode). An unknown name logs an error once and reads as false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();

    // Mouse buttons 0 (left), 1 (right), 2 (middle); other values read as false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();

    // "Mouse ScrollWheel" (this frame's wheel movement), "Mouse X" / "Mouse Y" (pointer
    // movement this frame), "Horizontal" / "Vertical" (-1, 0 or 1 from the arrow keys and
    // A/D, W/S). GetAxisRaw gives the same values: there is no smoothing. An unknown axis
    // logs an error once and reads as 0.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName) { return GetAxis(axisName); }
    static void ResetInputAxes();

    static int touchCount();
    // The touch at `index` in the order the fingers went down. An index out of range logs
    // an error and gives a default Touch.
    static Touch GetTouch(int index);
    static std::vector<Touch> touches();
    static bool touchSupported() { return true; }

    static int frameCount();
};

}  // namespace engine
