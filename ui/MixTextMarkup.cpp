/*
 * Turns label markup into data for drawing and clicking: rewritten text, picture tags, texture
 * coordinates, a picture mesh and link boxes. GetOutputText comes first, ParseSpriteTags reads its
 * result, and MakeSpriteDraw makes one draw per tag. Once the glyphs exist, CalcQuadTag positions
 * the draws, BuildPictureMesh joins them and CalcHrefBoxes gives the links their rectangles for
 * HitHref. Text positions are counted in code points and multiplied by four to reach vertices, so
 * the caller's mesh must keep four vertices per character.
 */
#include "ui/MixTextMarkup.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ui/Utf8.h"

namespace UIExpand {

using engine::Vector2;
using engine::Vector3;

const RichTextPattern& SpriteTagPattern() {
    // The attributes must come in this order with single spaces between them. The pattern lets
    // through percent signs and fractions that ParseSpriteTags refuses afterwards.
    static const RichTextPattern pattern(
        R"(<quad size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) type=(.+?) index=(\d*\.?\d+%?) len=(\d*\.?\d+%?) />)");
    return pattern;
}

const RichTextPattern& HrefPattern() {
    // The link text is matched lazily, so two links in a row stay two matches.
    static const RichTextPattern pattern(R"(<a href=([^>\n\s]+)>(.*?)(</a>))");
    return pattern;
}

std::string GetOutputText(std::string_view text, std::vector<HrefInfo>& hrefs) {
    hrefs.clear();
    const std::string subject = RichTextPattern::Sanitize(text);
    std::string out;
    out.reserve(subject.size() + 32);
    std::size_t builderLength = 0;  // code points in `out`
    std::size_t lastByte = 0;
    auto append = [&](std::string_view piece) {
        out.append(piece);
        builderLength += engine::DecodeUtf8(piece).size();
    };
    // Byte offsets of each match, walked through in order.
    std::size_t point = 0, byte = 0;
    // Turns a code point index into a byte offset by stepping over UTF-8 continuation bytes: in
    // "é<a", index 1 is byte 2. The cursor only moves forward, so calls must come with rising
    // indices, as the matches below do.
    auto byteOf = [&](int cp) {
        while (point < static_cast<std::size_t>(cp) && byte < subject.size()) {
            ++byte;
            while (byte < subject.size() && (static_cast<unsigned char>(subject[byte]) & 0xC0) == 0x80) ++byte;
            ++point;
        }
        return byte;
    };
    for (const RichTextPattern::Match& m : HrefPattern().Matches(subject)) {
        const std::size_t begin = byteOf(m.index);
        append(std::string_view(subject).substr(lastByte, begin - lastByte));
        append("<color=blue>");
        HrefInfo info;
        // Taken after the colour tag is appended, whose characters count too. In "Hi <a
        // href=x>go</a>" the link text starts at 3 + 12 = 15, so startIndex is 60 and endIndex is
        // 17 * 4 - 1 = 67.
        info.startIndex = static_cast<int>(builderLength * 4);
        info.endIndex = static_cast<int>((builderLength + static_cast<std::size_t>(m.groups[2].length)) * 4) - 1;
        info.name = m.groups[1].text;
        hrefs.push_back(std::move(info));
        append(m.groups[2].text);
        append("</color>");
        lastByte = byteOf(m.index + m.length);
    }
    append(std::string_view(subject).substr(lastByte));
    return out;
}

namespace {
// Accepts digits only, so an empty string, "-1", "3.5" and "4%" fail, as does a number too large
// for int.
bool PlainInteger(std::string_view s, int& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
// Takes "1.5" and ".5" but not "50%" or "1.2.3"; the whole string has to be consumed.
bool PlainDecimal(std::string_view s, float& out) {
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

std::vector<SpriteTagInfor> ParseSpriteTags(std::string_view output, std::vector<std::string>* errors) {
    std::vector<SpriteTagInfor> tags;
    const std::string subject = RichTextPattern::Sanitize(output);
    for (const RichTextPattern::Match& m : SpriteTagPattern().Matches(subject)) {
        SpriteTagInfor tag;
        float size = 0.0f, width = 0.0f;
        if (!PlainDecimal(m.groups[1].text, size) || !PlainDecimal(m.groups[2].text, width) ||
            !PlainInteger(m.groups[4].text, tag.spIndex) || !PlainInteger(m.groups[5].text, tag.len)) {
            if (errors) errors->push_back("MixText: quad tag has a number that does not read: " + m.groups[0].text);
            // A refused tag gets no entry at all, so the caller's draw list still matches the tag
            // list.
            continue;
        }
        tag.type = m.groups[3].text;
        tag.strIndex = m.index;
        tag.Length = m.length;
        // The width attribute is a factor of the height: size=32 width=1.5 gives a picture 48 wide
        // and 32 high.
        tag.size = {size * width, size};
        tags.push_back(std::move(tag));
    }
    return tags;
}

bool IsStillPicture(const SpriteTagInfor& tag) {
    // Letter case is ignored for ASCII, so "Image" is a still picture too. Other types are treated
    // as animations.
    std::string lower = tag.type;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "image";
}

int AnimationLength(const std::vector<SpriteTagInfor>& tags, int current) {
    // The last tag decides for the whole label: a tag with len=4 followed by an image gives 1.
    // Without tags the current value stays.
    return tags.empty() ? current : IsStillPicture(tags.back()) ? 1 : tags.back().len;
}

SpriteDrawInfor MakeSpriteDraw(const SpriteTagInfor& tag, Vector2 texSize, Vector2 spSize) {
    SpriteDrawInfor d;
    d.aniLen = {static_cast<float>(tag.len), static_cast<float>(tag.spIndex)};
    const float W = texSize.x, H = texSize.y;
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(W > 0.0f) || !(H > 0.0f)) return d;
    if (IsStillPicture(tag)) {
        // A cell width of zero or less gives a single column.
        const int columns = spSize.x > 0.0f ? std::max(1, static_cast<int>(std::floor(W / spSize.x))) : 1;
        // Cells are numbered row by row from the top, while v grows upwards, hence the 1 - below.
        // On a 128 x 64 sheet with 32 x 32 cells there are 4 columns; index 5 starts at x 32, y 32
        // and covers u 0.25 to 0.5 and v 0 to 0.5.
        const float x = spSize.x * static_cast<float>(tag.spIndex % columns);
        const float y = spSize.y * static_cast<float>(tag.spIndex / columns);
        const float w = spSize.x, h = spSize.y;
        d.uv = {Vector2{x / W, 1.0f - (y + h) / H}, Vector2{(x + w) / W, 1.0f - y / H},
                Vector2{(x + w) / W, 1.0f - (y + h) / H}, Vector2{x / W, 1.0f - y / H}};
    } else {
        // An animation gets the cell at the texture origin whatever its index; the index and
        // length travel in aniLen instead. The corner order is lower left, upper right, lower
        // right, upper left, as in CalcQuadTag.
        d.uv = {Vector2{0, 0}, Vector2{spSize.x / W, spSize.y / H}, Vector2{spSize.x / W, 0}, Vector2{0, spSize.y / H}};
    }
    return d;
}

void CalcQuadTag(const std::vector<engine::UIVertex>& verts, const std::vector<SpriteTagInfor>& tags,
                 std::vector<SpriteDrawInfor>& draws) {
    for (std::size_t k = 0; k < tags.size() && k < draws.size(); ++k) {
        // The fourth vertex of the tag's first character serves as the picture's lower left
        // corner: for strIndex 5 that is vertex 23.
        const std::size_t at = static_cast<std::size_t>(tags[k].strIndex) * 4 + 3;
        // When the text mesh ends before the tag, the draw keeps the position it had.
        if (at >= verts.size()) continue;
        const Vector3 p = verts[at].position;
        const float w = tags[k].size.x, h = tags[k].size.y;
        draws[k].textpos = p;
        draws[k].vertices = {p, p + Vector3{w, h, 0}, p + Vector3{w, 0, 0}, p + Vector3{0, h, 0}};
    }
}

engine::UIMesh BuildPictureMesh(std::vector<SpriteDrawInfor>& draws) {
    engine::UIMesh mesh;
    engine::Color32 color{255, 255, 255, 255};
    for (std::size_t k = 0; k < draws.size(); ++k) {
        SpriteDrawInfor& d = draws[k];
        const int base = static_cast<int>(k * 4);
        // Two triangles share the diagonal from lower left to upper right; the second picture gets
        // 4, 5, 6, 5, 4, 7.
        d.triangles = {base, base + 1, base + 2, base + 1, base, base + 3};
        for (int c = 0; c < 4; ++c) {
            // The colour carries over to later pictures: the authored shader reads it.
            if (d.aniLen.x > 1.0f) {
                // Length and index are capped to fit a colour byte: len 8 with index 3 gives red 8
                // and green 3.
                color.r = static_cast<std::uint8_t>(std::min(255.0f, d.aniLen.x));
                color.g = static_cast<std::uint8_t>(std::clamp(d.aniLen.y, 0.0f, 255.0f));
            }
            engine::UIVertex v;
            v.position = d.vertices[static_cast<std::size_t>(c)];
            v.color = color;
            v.uv0 = d.uv[static_cast<std::size_t>(c)];
            v.uv1 = d.aniLen;
            mesh.vertices.push_back(v);
        }
        mesh.indices.insert(mesh.indices.end(), d.triangles.begin(), d.triangles.end());
    }
    return mesh;
}

void CalcHrefBoxes(const std::vector<engine::UIVertex>& verts, std::vector<HrefInfo>& hrefs) {
    const int count = static_cast<int>(verts.size());
    for (HrefInfo& h : hrefs) {
        h.boxes.clear();
        // A link that starts outside the mesh ends up with no boxes and cannot be hit.
        if (h.startIndex < 0 || h.startIndex >= count) continue;
        Vector3 p = verts[static_cast<std::size_t>(h.startIndex)].position;
        float x0 = p.x, y0 = p.y, x1 = p.x, y1 = p.y;
        // Grows a box around the link's vertices and closes it when one lies further left. A link
        // starting at x 120 that wraps to x 0 gets one box from 120 and another from 0.
        for (int i = h.startIndex; i < h.endIndex && i < count; ++i) {
            p = verts[static_cast<std::size_t>(i)].position;
            if (p.x < x0) {
                // Left of the box: the link goes on on the next line.
                h.boxes.push_back(engine::Rect::MinMaxRect(x0, y0, x1, y1));
                x0 = x1 = p.x;
                y0 = y1 = p.y;
            } else {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        }
        // Closes the last line's box, the only one for a link that does not wrap.
        h.boxes.push_back(engine::Rect::MinMaxRect(x0, y0, x1, y1));
    }
}

const HrefInfo* HitHref(const std::vector<HrefInfo>& hrefs, Vector2 local) {
    // Edges count as inside, and the earlier link wins where boxes overlap. The result points into
    // hrefs and holds only while that list is unchanged.
    for (const HrefInfo& h : hrefs)
        for (const engine::Rect& r : h.boxes)
            if (local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax()) return &h;
    return nullptr;
}

}  // namespace UIExpand
