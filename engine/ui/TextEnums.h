#pragma once
// The settings a text lays out with: anchor, style and what happens at the rectangle's edges.
#include "engine/log/EnumTable.h"

namespace engine {

#define ENGINE_TEXT_ANCHOR_VALUES(x)                                 \
    x(UpperLeft, = 0) x(UpperCenter, = 1) x(UpperRight, = 2)         \
    x(MiddleLeft, = 3) x(MiddleCenter, = 4) x(MiddleRight, = 5)      \
    x(LowerLeft, = 6) x(LowerCenter, = 7) x(LowerRight, = 8)
ENGINE_ENUM(TextAnchor, ENGINE_TEXT_ANCHOR_VALUES);
#define ENGINE_FONT_STYLE_VALUES(x) x(Normal, = 0) x(Bold, = 1) x(Italic, = 2) x(BoldAndItalic, = 3)
ENGINE_ENUM(FontStyle, ENGINE_FONT_STYLE_VALUES);
#define ENGINE_HORIZONTAL_WRAP_MODE_VALUES(x) x(Wrap, = 0) x(Overflow, = 1)
ENGINE_ENUM(HorizontalWrapMode, ENGINE_HORIZONTAL_WRAP_MODE_VALUES);
#define ENGINE_VERTICAL_WRAP_MODE_VALUES(x) x(Truncate, = 0) x(Overflow, = 1)
ENGINE_ENUM(VerticalWrapMode, ENGINE_VERTICAL_WRAP_MODE_VALUES);

}  // namespace engine
