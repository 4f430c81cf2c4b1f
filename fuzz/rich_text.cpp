// Fuzzes a chat label's markup: any bytes go through link rewriting, quad tag parsing, layout,
// the hidden placeholders, the picture mesh and the link boxes. Nothing may crash, every record
// must point inside the laid-out vertices, and every index of the picture mesh inside its
// vertices. The first byte picks the wrap width.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log/Debug.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/Utf8.h"
#include "ui/MixTextMarkup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<UIExpand::HrefInfo> hrefs;
    const std::string output = UIExpand::GetOutputText(text, hrefs);
    std::vector<std::string> errors;
    const std::vector<UIExpand::SpriteTagInfor> tags = UIExpand::ParseSpriteTags(output, &errors);

    engine::TextGenerationSettings s;
    s.fontSize = 16;
    s.generationExtents = {static_cast<float>(data[0]) * 4.0f, 200.0f};
    s.verticalOverflow = engine::VerticalWrapMode::Overflow;
    s.alignByGeometry = true;
    engine::TextGenerator g;
    g.Populate(output, s);
    const std::size_t codePoints = engine::DecodeUtf8(output).size();
    if (g.verts().size() != codePoints * 4 + 4) std::abort();
    std::vector<engine::UIVertex> verts = g.verts();
    verts.resize(verts.size() - 4);
    for (const engine::UIVertex& v : verts)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) std::abort();

    std::vector<UIExpand::SpriteDrawInfor> draws;
    for (const UIExpand::SpriteTagInfor& t : tags) {
        if (t.strIndex < 0 || static_cast<std::size_t>(t.strIndex) * 4 + 3 >= verts.size()) std::abort();
        for (int c = 0; c < 4; ++c) verts[static_cast<std::size_t>(t.strIndex * 4 + c)].uv0 = {0, 0};
        draws.push_back(UIExpand::MakeSpriteDraw(t, {128, 128}, {32, 32}));
    }
    UIExpand::CalcQuadTag(verts, tags, draws);
    const engine::UIMesh mesh = UIExpand::BuildPictureMesh(draws);
    for (int i : mesh.indices)
        if (i < 0 || static_cast<std::size_t>(i) >= mesh.vertices.size()) std::abort();
    UIExpand::CalcHrefBoxes(verts, hrefs);
    for (const UIExpand::HrefInfo& h : hrefs)
        if (h.startIndex < 0 || h.startIndex > h.endIndex + 1 || static_cast<std::size_t>(h.startIndex) > verts.size())
            std::abort();
    UIExpand::HitHref(hrefs, {10, 190});
    return 0;
}
