#pragma once
// A tiny block font for debug pictures: 5 x 7 dots per character of printable ASCII, one
// byte per row (top row first, bit 4 the leftmost dot). Anything else shows as a hollow box.
#include <array>
#include <cstdint>

namespace engine {

struct PixelFont {
    static constexpr int kColumns = 5;
    static constexpr int kRows = 7;
    // A character cell: the glyph plus one dot of space to the right and one below.
    static constexpr int kAdvance = 6;
    static constexpr int kLineHeight = 8;

    using Glyph = std::array<std::uint8_t, kRows>;
    // Glyph of a Unicode code point.
    static const Glyph& Get(char32_t codePoint);
    // Rows the glyph is drawn below the others: the tails of g, j, p, q and y hang into the
    // spacing row under the baseline instead of sitting on it like capitals.
    static int Descent(char32_t codePoint);
    static bool Dot(const Glyph& glyph, int column, int row) {
        return column >= 0 && column < kColumns && row >= 0 && row < kRows &&
               (glyph[static_cast<std::size_t>(row)] >> (kColumns - 1 - column)) & 1;
    }
};

}  // namespace engine
