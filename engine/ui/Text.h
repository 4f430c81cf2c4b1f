#pragma once
// A string drawn in the rectangle with a font, size, style and alignment.
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/TextEnums.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Text : public MaskableGraphic {
    ENGINE_OBJECT(Text, MaskableGraphic)

    const std::string& text() const noexcept { return text_; }
    void SetText(std::string text);
    // The font as set; the built-in block font when none is set (or the one set is gone).
    AssetRef font() const;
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
    bool alignByGeometry() const noexcept { return alignByGeometry_; }
    void SetAlignByGeometry(bool v);

    // The built-in block font lays text out at one unit a pixel.
    float pixelsPerUnit() const noexcept { return 1.0f; }
    // The settings this label lays out with in a rectangle of `extents` (its pivot, style, colour).
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // The generator that laid out the label's mesh (brought up to date first).
    TextGenerator& cachedTextGenerator() const;
    // The generator's quads without its four closing vertices, one quad a code point.
    void OnPopulateMesh(VertexHelper& vh) override;
    // The generator preferred sizes measure with, apart so measuring keeps the layout cached.
    TextGenerator& cachedTextGeneratorForLayout() const { return layoutGenerator_; }
    // Width of the widest paragraph on one line; height of the text wrapped at the current width.
    float preferredWidth() const;
    float preferredHeight() const;

protected:
    // The string the label lays out, which preferred sizes measure (a label that rewrites its
    // text before layout says so here).
    virtual std::string LaidOutText() const { return text_; }
    // Lays `str` out as this label and adds its quads (what OnPopulateMesh does with the text).
    void PopulateQuads(VertexHelper& vh, const std::string& str);
    mutable TextGenerator generator_;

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
    bool alignByGeometry_ = false;
    mutable TextGenerator layoutGenerator_;
};

}  // namespace engine
