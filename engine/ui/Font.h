#pragma once
// The font of a text. The one built-in font is the block font every label lays out and paints
// with: at size s a dot is s/8 units, every code point advances 6 dots, a glyph is 5 x 7 dots
// and a line 8. A label with no font (or a font that is not loaded) reads the built-in one.
#include <memory>

#include "engine/core/Object.h"

namespace engine {

class Font : public Object {
    ENGINE_OBJECT(Font, Object)

    // The size at which one dot is one unit.
    int fontSize() const noexcept { return kDotsPerLine; }
    // Line height at fontSize.
    float lineHeight() const noexcept { return static_cast<float>(kDotsPerLine); }
    // Glyphs are drawn at any size, never from a texture of rasterised ones.
    bool dynamic() const noexcept { return false; }
    int advanceDots() const noexcept { return kAdvanceDots; }
    int glyphWidthDots() const noexcept { return kGlyphWidthDots; }
    int glyphHeightDots() const noexcept { return kGlyphHeightDots; }
    // Pen advance of one code point at `size` (6 dots of size/8).
    float GetAdvance(int size) const noexcept { return static_cast<float>(kAdvanceDots) * static_cast<float>(size) / 8.0f; }

    // The world's built-in block font ("BlockFont").
    static Font* builtin();

    static constexpr int kDotsPerLine = 8;
    static constexpr int kAdvanceDots = 6;
    static constexpr int kGlyphWidthDots = 5;
    static constexpr int kGlyphHeightDots = 7;
};

}  // namespace engine
