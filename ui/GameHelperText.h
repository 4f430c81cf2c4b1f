#pragma once
// GameHelper's operations on labels and their rectangles. Scripts reach them on the one
// GameHelper table (GameHelper.SetTextWithEllipsis).
#include <string>

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class GameHelperText {
public:
    // Alignment by anchor number (upper-left 0 ... lower-right 8, row by row); others are refused
    // with the label's warning.
    static void SetTextAnchor(engine::Text* text, int anchor);
    // Narrows the rectangle to `size` along its current anchors; never widens it.
    static void UIMatchWidth(engine::RectTransform* r, float size);
    // Shows `value`, or as many of its first characters as fit less one, then "…". When at most
    // one character fits, "…" alone.
    static void SetTextWithEllipsis(engine::Text* text, const std::string& value);
};
