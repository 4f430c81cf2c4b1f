#pragma once
// A string drawn in the rectangle with a font, size, style and alignment.
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
    ENGINE_OBJECT(Text, Graphic)

    const std::string& text() const noexcept { return text_; }
    void SetText(std::string text);
    const AssetRef& font() const noexcept { return font_; }
    void SetFont(AssetRef font);
    // Values below 0 become 0.
    int fontSize() const noexcept { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const noexcept { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const noexcept { return alignment_; }
    void SetAlignment(TextAnchor anchor);
    float lineSpacing() const noexcept { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    bool supportRichText() const noexcept { return supportRichText_; }
    void SetSupportRichText(bool v);
    HorizontalWrapMode horizontalOverflow() const noexcept { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const noexcept { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m);
    bool resizeTextForBestFit() const noexcept { return resizeTextForBestFit_; }
    void SetResizeTextForBestFit(bool v);

private:
    std::string text_;
    AssetRef font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    bool supportRichText_ = true;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit_ = false;
};

}  // namespace engine
