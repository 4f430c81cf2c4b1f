/*
 * Changes a label's alignment, width or content, and does nothing when handed a null label or
 * rectangle.
 */
#include "ui/GameHelperText.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/Utf8.h"

void GameHelperText::SetTextAnchor(engine::Text* text, int anchor) {
    if (text) text->SetAlignment(static_cast<engine::TextAnchor>(anchor));
}

void GameHelperText::UIMatchWidth(engine::RectTransform* r, float size) {
    if (r && size < r->rect().width) r->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size);
}

void GameHelperText::SetTextWithEllipsis(engine::Text* text, const std::string& value) {
    if (!text) return;
    const engine::RectTransform* rt = text->rectTransform();
    const engine::Rect r = rt ? rt->rect() : engine::Rect{};
    engine::TextGenerator generator;
    generator.Populate(value, text->GetGenerationSettings({r.width, r.height}));
    // Cutting by code points rather than bytes keeps a multi-byte character from being split.
    const std::u32string chars = engine::DecodeUtf8(value);
    const auto fit = static_cast<std::size_t>(generator.characterCountVisible());
    if (fit >= chars.size()) {
        text->SetText(value);
        return;
    }
    // The last fitting character gives up its place to the ellipsis: of 10 characters with 6
    // fitting, keep is 5 and six signs are shown.
    const std::size_t keep = fit > 1 ? fit - 1 : 0;
    text->SetText(engine::EncodeUtf8(std::u32string_view(chars).substr(0, keep)) + "\xE2\x80\xA6");
}
