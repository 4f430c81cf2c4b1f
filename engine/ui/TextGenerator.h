#pragma once
// Lays a string out as glyph quads with the built-in block font's fixed metric.
//
// At size s one dot is s/8 units. Every code point advances 6 dots; a glyph is a 5 x 7 dot quad
// whose bottom is one dot above the line's floor. A line is as tall as its tallest element
// (a character's 8 dots, or a quad placeholder's size) times the line spacing, and every element
// of a line rests on that line's floor. The generator emits four vertices for every code point it
// lays out (top-left, top-right, bottom-right, bottom-left), then four more at the end; markup,
// spaces, no-break spaces and line breaks get zero-area quads at the pen, so vertex 4k always
// belongs to code point k. Coordinates are in the rectangle's space with its pivot at the origin.
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/TextEnums.h"
#include "engine/ui/UIVertex.h"

namespace engine {

struct TextGenerationSettings {
    AssetRef font;
    Color color = Color::white();
    int fontSize = 14;
    float lineSpacing = 1.0f;
    bool richText = true;
    float scaleFactor = 1.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    // Align by the glyphs' own extent (6n - 1 dots) instead of their advances (6n dots).
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;
    Vector2 pivot{0.5f, 0.5f};
    bool generateOutOfBounds = false;

    friend bool operator==(const TextGenerationSettings&, const TextGenerationSettings&) = default;
};

struct UICharInfo {
    // Pen position of the character: its left edge and the top of its line.
    Vector2 cursorPos;
    // How far the character moves the pen (0 for markup and line breaks).
    float charWidth = 0.0f;
};

struct UILineInfo {
    int startCharIdx = 0;
    float height = 0.0f;
    float topY = 0.0f;
    // The part of the height that line spacing adds below the tallest element.
    float leading = 0.0f;
};

class TextGenerator {
public:
    // Lays `str` out; a second call with the same string and settings reuses the result.
    bool Populate(const std::string& str, const TextGenerationSettings& settings);
    bool PopulateWithErrors(const std::string& str, const TextGenerationSettings& settings) {
        return Populate(str, settings);
    }
    // Forgets the cached layout (the next Populate lays out again).
    void Invalidate();

    // The width that lays every paragraph on one line (glyph extent, not advance).
    float GetPreferredWidth(const std::string& str, const TextGenerationSettings& settings);
    // The summed line heights at the settings' width (wrapping as settings say, never truncating).
    float GetPreferredHeight(const std::string& str, const TextGenerationSettings& settings);

    // The string of the last layout (what vertex 4k's code point k indexes).
    const std::string& text() const noexcept { return text_; }
    const std::vector<UIVertex>& verts() const noexcept { return verts_; }
    const std::vector<UICharInfo>& characters() const noexcept { return characters_; }
    const std::vector<UILineInfo>& lines() const noexcept { return lines_; }
    int vertexCount() const noexcept { return static_cast<int>(verts_.size()); }
    // Laid-out code points plus one for the end of the text.
    int characterCount() const noexcept { return static_cast<int>(characters_.size()); }
    // Code points on the lines that were kept (Truncate drops lines below the rectangle).
    int characterCountVisible() const noexcept { return characterCount() > 0 ? characterCount() - 1 : 0; }
    int lineCount() const noexcept { return static_cast<int>(lines_.size()); }
    // Box of every emitted vertex (empty at the origin when nothing shows).
    Rect rectExtents() const noexcept { return extents_; }
    int fontSizeUsedForBestFit() const noexcept { return settings_.fontSize; }

    // The size of a block font dot at font size s.
    static constexpr float DotSize(float fontSize) { return fontSize / 8.0f; }

private:
    void Layout(const std::string& str, const TextGenerationSettings& settings);

    bool valid_ = false;
    std::string text_;
    TextGenerationSettings settings_;
    std::vector<UIVertex> verts_;
    std::vector<UICharInfo> characters_;
    std::vector<UILineInfo> lines_;
    Rect extents_;
};

}  // namespace engine
