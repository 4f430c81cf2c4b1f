#pragma once
// A string drawn in the rectangle with a font, size, style and alignment.
#include <string>

#include "engine/log/EnumTable.h"
#include "engine/core/Value.h"
#include "engine/ui/Graphic.h"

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
