#pragma once
// An input source driven by a script of events at given frames: what tests and the
// command line (`--keys FRAME:KEY,...`) use to play input headless.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    // Key down at `frame`, held for `holdFrames` frames, up at frame + holdFrames.
    void PressKey(int frame, KeyCode key, int holdFrames = 1);
    void KeyDown(int frame, KeyCode key);
    void KeyUp(int frame, KeyCode key);
    // Mouse button 0..6 as a press, like PressKey.
    void ClickMouse(int frame, int button, int holdFrames = 1);
    void SetPointer(int frame, Vector2 position);
    // The pointer (mouse button 0, or a single finger) at a screen position in pixels, origin
    // bottom-left: it moves there, then goes down or up, in `frame`.
    void PointerDown(int frame, float x, float y);
    void PointerMove(int frame, float x, float y);
    void PointerUp(int frame, float x, float y);
    // Down at `frame`, up at the same place the next frame.
    void Click(int frame, float x, float y);
    // Down at (x1, y1) at `frame`, `moves` moves (at least 1) one a frame along the straight
    // line, the last at (x2, y2), and up there the frame after it.
    void Drag(int frame, float x1, float y1, float x2, float y2, int moves = 10);
    // A drag's moves are kept as one event a frame; more than this (about three minutes at
    // 60 fps) is a typo, not a gesture, and would only fill memory.
    static constexpr int kMaxDragMoves = 10000;
    // Wheel movement during `frame` ("Mouse ScrollWheel" reads delta in that frame only).
    void Scroll(int frame, float delta);
    void TouchBegin(int frame, int fingerId, Vector2 position);
    void TouchMove(int frame, int fingerId, Vector2 position);
    void TouchEnd(int frame, int fingerId, Vector2 position);
    void TouchCancel(int frame, int fingerId);
    void Add(int frame, const InputEvent& e);

    // Adds presses from "FRAME:KEY[:HOLD],..." such as "10:Escape,30:Space:5".
    // On a bad entry nothing is added and `error` names the entry.
    bool AddKeys(std::string_view keys, std::string& error);
    // Adds clicks from "FRAME:X,Y;..." such as "30:540,960;90:100.5,200". On a bad entry
    // nothing is added and `error` names the entry.
    bool AddClicks(std::string_view clicks, std::string& error);

    // Adds drags from "FRAME:X1,Y1>X2,Y2[:N];..." such as "30:100,500>100,200:20" (N moves,
    // 10 when left out). On a bad entry nothing is added and `error` names the entry.
    bool AddDrags(std::string_view drags, std::string& error);

    void Poll(int frame, std::vector<InputEvent>& out) override;
    bool Finished() const { return next_ >= events_.size(); }
    void Clear();

private:
    struct Timed {
        int frame;
        long order;  // insertion order, so events of one frame keep theirs
        InputEvent event;
    };
    std::vector<Timed> events_;
    std::size_t next_ = 0;
    long counter_ = 0;
    bool sorted_ = true;
};

}  // namespace engine
