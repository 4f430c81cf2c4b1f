/*
 * Holds a label's text and style and turns them into quads and preferred sizes. The setters store
 * a value and call Changed, which marks both the graphic and the surrounding layout for
 * rebuilding. GetGenerationSettings gathers the stored state for two generators: generator_ fills
 * the mesh in PopulateQuads, while layoutGenerator_ answers the preferred sizes, so measuring
 * doesn't overwrite the glyphs behind the mesh.
 */
#include "engine/ui/Text.h"

#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/ui/Font.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {
// The number is printed because a value outside the enumeration has no name to show.
template <class E>
void BadValue(const char* member, E value) {
    Debug::LogWarning(std::string("Text.") + member + ": " + std::to_string(static_cast<int>(value)) +
                      " is not a valid value");
}
// What a label measures changed: its mesh and the layout it sits in.
void Changed(Text& t) {
    t.SetAllDirty();
    LayoutRebuilder::MarkLayoutForRebuild(t.rectTransform());
}
}  // namespace

const TypeInfo& Text::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<Text, MaskableGraphic>("Text")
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
            .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit)
            .Property("alignByGeometry", &Text::alignByGeometry, &Text::SetAlignByGeometry)
            .ReadOnlyProperty("pixelsPerUnit", &Text::pixelsPerUnit)
            .ReadOnlyProperty("preferredWidth", &Text::preferredWidth)
            .ReadOnlyProperty("preferredHeight", &Text::preferredHeight);
    return type;
}

void Text::SetText(std::string text) {
    // Setting the same text again costs no rebuild, so callers may assign it every frame.
    if (text == text_) return;
    bool invalid = false;
    // Decoded just to find broken bytes; the text is stored as it was given.
    DecodeUtf8(text, &invalid);
    // Layout, markup and character indices all read U+FFFD for each broken byte.
    if (invalid) Debug::LogWarning("Text.text: invalid UTF-8 is shown as U+FFFD");
    text_ = std::move(text);
    Changed(*this);
}
// An unset font reads as the built-in one with an empty path. SetFont recognises that pair, so
// assigning font() back leaves the font unset.
AssetRef Text::font() const {
    if (!font_.empty()) return font_;
    return AssetRef{std::string(), Ref<Object>(Font::builtin())};
}

void Text::SetFont(AssetRef font) {
    // The built-in font is what "no font" reads as: keep it unset, so files write no font.
    if (font.path.empty() && font.object && font.object.get() == Font::builtin()) font = AssetRef{};
    font_ = std::move(font);
    Changed(*this);
}
void Text::SetFontSize(int size) {
    // Negative sizes are stored as 0.
    fontSize_ = size < 0 ? 0 : size;
    Changed(*this);
}
void Text::SetFontStyle(FontStyle style) {
    // A value cast from an integer can lie outside the enumeration. It is refused before anything
    // is stored, so the old style stays and no rebuild is asked for. The other enum setters do the
    // same.
    if (style < FontStyle::Normal || style > FontStyle::BoldAndItalic) {
        BadValue("fontStyle", style);
        return;
    }
    fontStyle_ = style;
    Changed(*this);
}
void Text::SetAlignment(TextAnchor anchor) {
    if (anchor < TextAnchor::UpperLeft || anchor > TextAnchor::LowerRight) {
        BadValue("alignment", anchor);
        return;
    }
    alignment_ = anchor;
    Changed(*this);
}
void Text::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    Changed(*this);
}
void Text::SetSupportRichText(bool v) {
    supportRichText_ = v;
    Changed(*this);
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    if (m != HorizontalWrapMode::Wrap && m != HorizontalWrapMode::Overflow) {
        BadValue("horizontalOverflow", m);
        return;
    }
    horizontalOverflow_ = m;
    Changed(*this);
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    if (m != VerticalWrapMode::Truncate && m != VerticalWrapMode::Overflow) {
        BadValue("verticalOverflow", m);
        return;
    }
    verticalOverflow_ = m;
    Changed(*this);
}
void Text::SetResizeTextForBestFit(bool v) {
    resizeTextForBestFit_ = v;
    Changed(*this);
}

void Text::SetAlignByGeometry(bool v) {
    alignByGeometry_ = v;
    Changed(*this);
}

// `extents` is the box to lay out in: the mesh passes its rectangle, preferredWidth passes zero,
// and preferredHeight passes a width alone. Without a RectTransform the pivot keeps its default.
TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    s.font = font();
    s.color = color();
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing_;
    s.richText = supportRichText_;
    s.fontStyle = fontStyle_;
    s.textAnchor = alignment_;
    s.alignByGeometry = alignByGeometry_;
    s.resizeTextForBestFit = resizeTextForBestFit_;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    s.generationExtents = extents;
    if (const RectTransform* rt = rectTransform()) s.pivot = rt->pivot();
    return s;
}

TextGenerator& Text::cachedTextGenerator() const {
    // Called for its effect, not its result: a rebuild of the mesh is what refills generator_
    // through PopulateQuads.
    mesh();
    return generator_;
}

void Text::OnPopulateMesh(VertexHelper& vh) { PopulateQuads(vh, text_); }

void Text::PopulateQuads(VertexHelper& vh, const std::string& str) {
    vh.Clear();
    const Rect r = GetPixelAdjustedRect();
    generator_.Populate(str, GetGenerationSettings({r.width, r.height}));
    const std::vector<UIVertex>& verts = generator_.verts();
    // The generator's positions are in pixels: at 2 pixels per unit, an x of 30 becomes 15.
    const float unitsPerPixel = 1.0f / pixelsPerUnit();
    UIVertex quad[4];
    // The last four vertices are left out: 12 vertices give two quads, from 0 to 7. Adding 4 to i,
    // instead of subtracting it from the unsigned size, keeps an empty list from wrapping round.
    for (std::size_t i = 0; i + 4 < verts.size(); ++i) {
        UIVertex v = verts[i];
        v.position = v.position * unitsPerPixel;
        // i & 3 is the corner within the quad; the fourth corner completes it and sends it off.
        quad[i & 3] = v;
        if ((i & 3) == 3) vh.AddUIVertexQuad(quad);
    }
}

float Text::preferredWidth() const {
    return layoutGenerator_.GetPreferredWidth(LaidOutText(), GetGenerationSettings({})) / pixelsPerUnit();
}

float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    // The height depends on the rectangle's current width, since wrapping sets the number of
    // lines. A layout therefore has to settle the width before it asks for this.
    const float width = rt ? rt->rect().width : 0.0f;
    return layoutGenerator_.GetPreferredHeight(LaidOutText(), GetGenerationSettings({width, 0.0f})) / pixelsPerUnit();
}

}  // namespace engine
