#include "engine/ui/Text.h"

#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {
template <class E>
void BadValue(const char* member, E value) {
    Debug::LogWarning(std::string("Text.") + member + ": " + std::to_string(static_cast<int>(value)) +
                      " is not a valid value");
}
}  // namespace

const TypeInfo& Text::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<Text, Graphic>("Text")
            .Property("text", &Text::text, &Text::SetText)
            .Property("font", &Text::font, &Text::SetFont)
            .AssetType("Font")
            .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
            .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
            .Property("alignment", &Text::alignment, &Text::SetAlignment)
            .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
            .Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText)
            .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow)
            .Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow)
            .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit);
    return type;
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    SetAllDirty();
}
void Text::SetFont(AssetRef font) {
    font_ = std::move(font);
    SetAllDirty();
}
void Text::SetFontSize(int size) {
    fontSize_ = size < 0 ? 0 : size;
    SetAllDirty();
}
void Text::SetFontStyle(FontStyle style) {
    if (style < FontStyle::Normal || style > FontStyle::BoldAndItalic) {
        BadValue("fontStyle", style);
        return;
    }
    fontStyle_ = style;
    SetAllDirty();
}
void Text::SetAlignment(TextAnchor anchor) {
    if (anchor < TextAnchor::UpperLeft || anchor > TextAnchor::LowerRight) {
        BadValue("alignment", anchor);
        return;
    }
    alignment_ = anchor;
    SetAllDirty();
}
void Text::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    SetAllDirty();
}
void Text::SetSupportRichText(bool v) {
    supportRichText_ = v;
    SetAllDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    if (m != HorizontalWrapMode::Wrap && m != HorizontalWrapMode::Overflow) {
        BadValue("horizontalOverflow", m);
        return;
    }
    horizontalOverflow_ = m;
    SetAllDirty();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    if (m != VerticalWrapMode::Truncate && m != VerticalWrapMode::Overflow) {
        BadValue("verticalOverflow", m);
        return;
    }
    verticalOverflow_ = m;
    SetAllDirty();
}
void Text::SetResizeTextForBestFit(bool v) {
    resizeTextForBestFit_ = v;
    SetAllDirty();
}

}  // namespace engine
