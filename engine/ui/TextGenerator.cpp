/*
 * Turns a UTF-8 string into positioned quads in four passes: Classify gives each code point an
 * Item with its markup resolved, BreakLines cuts the items into contiguous lines, MeasureLine
 * sizes each line, and Layout drops lines that do not fit, aligns the rest and emits vertices.
 * Items, code points and character records share one index, so a pass may change an item but must
 * not add or remove one. The two preferred-size methods run the first three passes only and leave
 * the stored layout alone. Populate keeps the last result and reuses it while string and settings
 * compare equal.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Slack for the wrap and truncate comparisons, so that rounding does not wrap or drop text in a
// rectangle sized exactly to fit it.
constexpr float kEpsilon = 1e-3f;
// Sizes past this are refused as markup (they only come from broken or hostile text).
constexpr float kMaxTagSize = 4096.0f;
// Longer "tags" are literal text: keeps a label of many '<' linear.
constexpr std::size_t kMaxTagLength = 256;

enum class Kind : std::uint8_t {
    Glyph,        // a drawn 5 x 7 quad
    Blank,        // no-break space: measured like a glyph, drawn as nothing, no break before it
    Space,        // U+0020: advances, a break opportunity after it
    Markup,       // part of a tag: no advance
    Newline,      // ends its line
    Placeholder,  // a quad tag's first character
};

// The later passes read style from here and never look at the tags again.
struct Item {
    Kind kind = Kind::Glyph;
    bool bold = false;
    bool italic = false;
    float size = 0.0f;   // font size in effect; a placeholder's height
    float width = 0.0f;  // a placeholder's width
    Color32 color;
};

// Two of these side by side may be split by a wrap without a space between them. Kana, Hangul and
// CJK punctuation lie outside the ranges, so they wrap only as letters do.
bool IsIdeograph(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Kinds that can trigger a wrap and that count towards a line's width. Space is left out, so
// trailing spaces may hang past the edge without starting a new line or shifting aligned text.
bool Visible(Kind k) { return k == Kind::Glyph || k == Kind::Blank || k == Kind::Placeholder; }

// Six dots for a character: at size 16 a dot is 2 units and the pen moves 12. A placeholder moves
// it by exactly its width, with no gap added.
float Advance(const Item& it) {
    switch (it.kind) {
        case Kind::Glyph:
        case Kind::Blank:
        case Kind::Space: return TextGenerator::DotSize(it.size) * 6.0f;
        case Kind::Placeholder: return it.width;
        default: return 0.0f;
    }
}
// From the pen to the element's right edge.
float Extent(const Item& it) {
    // Five dots leave out the empty sixth column, so three glyphs at size 16 reach 12 + 12 + 10 =
    // 34 units, not 36.
    return it.kind == Kind::Placeholder ? it.width : TextGenerator::DotSize(it.size) * 5.0f;
}
// Height of the element's box on the line (a character's cell is 8 dots = its size).
float Height(const Item& it) { return it.size; }
// Space between the line's floor and the element's drawn bottom.
float BottomGap(const Item& it) { return it.kind == Kind::Placeholder ? 0.0f : TextGenerator::DotSize(it.size); }

// An empty result means either empty input or a character outside ASCII; ApplyTag treats both as
// not a tag.
std::string Ascii(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c >= 0x80) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string_view Unquote(std::string_view v) {
    // The length check keeps a lone quote character from matching itself as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The whole string must be a plain number: trailing characters, exponents and a leading plus fail.
// from_chars accepts "inf" and "nan", hence the isfinite test. out is written only on success, so
// callers keep their defaults.
bool ParseDecimal(std::string_view s, float& out) {
    if (s.empty()) return false;
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Unlike ParseDecimal, this may write out before it fails (for "-1" or "12x"), so use out only
// when it returns true.
bool ParseIndex(std::string_view s, int& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes #rrggbb, #rrggbbaa or a colour name in any letter case, optionally quoted. Six digits
// leave alpha at 255: #ff8000 becomes 255, 128, 0, 255. On failure out is unchanged.
bool ParseColor(std::string_view v, Color32& out) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        std::uint8_t bytes[4] = {0, 0, 0, 255};
        // k steps over digit pairs, offset by one for the '#': the pair at v[3] and v[4] has k = 2
        // and fills bytes[1].
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            const int hi = HexDigit(v[k + 1]), lo = HexDigit(v[k + 2]);
            if (hi < 0 || lo < 0) return false;
            bytes[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        out = {bytes[0], bytes[1], bytes[2], bytes[3]};
        return true;
    }
    struct Named {
        std::string_view name;
        Color32 color;
    };
    static constexpr Named kNames[] = {
        {"aqua", {0, 255, 255, 255}},      {"black", {0, 0, 0, 255}},         {"blue", {0, 0, 255, 255}},
        {"brown", {165, 42, 42, 255}},     {"cyan", {0, 255, 255, 255}},      {"darkblue", {0, 0, 160, 255}},
        {"fuchsia", {255, 0, 255, 255}},   {"green", {0, 128, 0, 255}},       {"grey", {128, 128, 128, 255}},
        {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},      {"magenta", {255, 0, 255, 255}},
        {"maroon", {128, 0, 0, 255}},      {"navy", {0, 0, 128, 255}},        {"olive", {128, 128, 0, 255}},
        {"orange", {255, 165, 0, 255}},    {"purple", {128, 0, 128, 255}},    {"red", {255, 0, 0, 255}},
        {"silver", {192, 192, 192, 255}},  {"teal", {0, 128, 128, 255}},      {"white", {255, 255, 255, 255}},
        {"yellow", {255, 255, 0, 255}},
    };
    std::string lower(v);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const Named& n : kNames)
        if (n.name == lower) {
            out = n.color;
            return true;
        }
    return false;
}

bool ParseSize(std::string_view v, float& out) {
    float s = 0.0f;
    if (!ParseDecimal(Unquote(v), s) || s < 0.0f || s > kMaxTagSize) return false;
    out = s;
    return true;
}

// The markup state while scanning: what is open, innermost last.
struct Style {
    // Counts rather than flags, so nested tags stay in force until the outermost one closes.
    int bold = 0;
    int italic = 0;
    std::vector<Color32> colors;
    std::vector<float> sizes;
    // Only records that a material is open, so that its closing tag is recognised; no item takes
    // anything from it.
    std::vector<int> materials;
};

// Whether cps[i..close] is a tag this generator understands; applies it to `style` and, for a
// quad, fills the placeholder's size and width.
bool ApplyTag(std::u32string_view body, Style& style, float currentSize, bool& quad, float& qSize, float& qWidth) {
    // Tag names must match exactly, in lower case. A false return leaves style untouched, and the
    // caller then shows the tag as literal text.
    const std::string tag = Ascii(body);
    if (tag.empty()) return false;
    std::string_view t = tag;
    quad = false;
    if (t == "b") return ++style.bold, true;
    if (t == "i") return ++style.italic, true;
    if (t == "/b") return style.bold > 0 ? (--style.bold, true) : false;
    if (t == "/i") return style.italic > 0 ? (--style.italic, true) : false;
    // Each kind of tag has its own stack, so different kinds may close in any order. A closing tag
    // with nothing open is literal text.
    auto closes = [&](auto& stack) {
        if (stack.empty()) return false;
        stack.pop_back();
        return true;
    };
    if (t == "/color") return closes(style.colors);
    if (t == "/size") return closes(style.sizes);
    if (t == "/material") return closes(style.materials);
    const std::size_t eq = t.find('=');
    if (eq != std::string_view::npos) {
        const std::string_view name = t.substr(0, eq), value = t.substr(eq + 1);
        if (name == "color") {
            Color32 c;
            if (!ParseColor(value, c)) return false;
            style.colors.push_back(c);
            return true;
        }
        if (name == "size") {
            float s = 0.0f;
            if (!ParseSize(value, s)) return false;
            style.sizes.push_back(s);
            return true;
        }
        if (name == "material") {
            int m = 0;
            if (!ParseIndex(Unquote(value), m)) return false;
            style.materials.push_back(m);
            return true;
        }
    }
    // A quad with attributes also contains '=' and gets here because its text before the '='
    // matches none of the names above. The fifth character is checked so that a longer word such
    // as "quads" is not taken for a quad.
    if (t.size() >= 4 && t.substr(0, 4) == "quad" && (t.size() == 4 || t[4] == ' ' || t[4] == '/')) {
        quad = true;
        qSize = currentSize;
        qWidth = 1.0f;
        std::string_view rest = t.substr(4);
        if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        // Attributes are name=value words; ones the layout does not use are ignored, and a value
        // that does not read as a number keeps the default.
        while (!rest.empty()) {
            const std::size_t start = rest.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const std::size_t end = std::min(rest.find(' '), rest.size());
            const std::string_view word = rest.substr(0, end);
            rest.remove_prefix(end);
            const std::size_t e = word.find('=');
            if (e == std::string_view::npos) continue;
            const std::string_view key = word.substr(0, e), value = Unquote(word.substr(e + 1));
            float v = 0.0f;
            if (key == "size" && ParseSize(value, v)) qSize = v;
            else if (key == "width" && ParseDecimal(value, v) && v >= 0.0f && v <= kMaxTagSize) qWidth = v;
        }
        // The width attribute is a multiple of the height, applied after the loop so that
        // attribute order does not matter: size=20 width=2 gives a box 40 wide and 20 high.
        qWidth *= qSize;
        return true;
    }
    return false;
}

// One item per code point, with the markup resolved.
std::vector<Item> Classify(const std::u32string& cps, const TextGenerationSettings& s) {
    std::vector<Item> items(cps.size());
    Style style;
    const float baseSize = static_cast<float>(std::max(0, s.fontSize));
    const Color32 baseColor = s.color;
    const bool baseBold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    const bool baseItalic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    // Snapshot of the style at this point: the innermost open size and color replace those of the
    // settings, while bold and italic add to the base font style.
    auto current = [&](Kind kind) {
        Item it;
        it.kind = kind;
        it.size = style.sizes.empty() ? baseSize : style.sizes.back();
        it.color = style.colors.empty() ? baseColor : style.colors.back();
        it.bold = baseBold || style.bold > 0;
        it.italic = baseItalic || style.italic > 0;
        return it;
    };
    std::size_t close = 0;  // the first '>' at or after the current position
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (s.richText && c == U'<') {
            // Search again only once the last '>' found is behind i. When none is left, close
            // stays npos and no later '<' searches, so the text is scanned for '>' once in total.
            if (close != std::u32string::npos && close <= i) close = cps.find(U'>', i + 1);
            if (close != std::u32string::npos && close - i - 1 <= kMaxTagLength) {
                // Taken before ApplyTag changes style, so the tag's own characters carry the style
                // in effect before it, and a quad without a size takes that size.
                const Item before = current(Kind::Markup);
                bool quad = false;
                float qSize = 0.0f, qWidth = 0.0f;
                const std::u32string_view body(cps.data() + i + 1, close - i - 1);
                if (ApplyTag(body, style, before.size, quad, qSize, qWidth)) {
                    for (std::size_t k = i; k <= close; ++k) items[k] = before;
                    // Only the first character of a quad carries its box; the rest stay Markup
                    // with no advance, so the box is counted once.
                    if (quad) {
                        items[i].kind = Kind::Placeholder;
                        items[i].size = qSize;
                        items[i].width = qWidth;
                    }
                    i = close;
                    continue;
                }
            }
        }
        // Also reached when a '<' did not open a known tag. Only that one character is consumed,
        // so a stray '<' directly before a real bold tag is drawn and the tag still applies. A
        // code point not named below, a tab included, becomes a glyph.
        Kind kind = Kind::Glyph;
        if (c == U'\n') kind = Kind::Newline;
        else if (c == U'\r') kind = Kind::Markup;  // a CR before a line break takes no room
        else if (c == U' ') kind = Kind::Space;
        else if (c == 0xA0) kind = Kind::Blank;
        items[i] = current(kind);
    }
    return items;
}

struct Line {
    std::size_t begin = 0, end = 0;  // code points [begin, end)
    float tallest = 0.0f;
    // Smallest gap under a visible element, so it marks the line's lowest drawn edge.
    float bottomGap = 0.0f;
    float height = 0.0f;
    // Right edge of the last visible element; advanceWidth adds that glyph's empty sixth column.
    // Trailing spaces count in neither.
    float geometryWidth = 0.0f;
    float advanceWidth = 0.0f;
};

// Breaks the items into lines: at line breaks and, when wrapping, after spaces or between
// ideographs before an element that would cross `width`, cutting a word that alone is too wide.
std::vector<Line> BreakLines(const std::vector<Item>& items, const std::u32string& cps, bool wrap, float width) {
    std::vector<Line> lines;
    std::size_t start = 0;
    const std::size_t n = items.size();
    // One pass per paragraph. The lines cover the items without gaps or overlap, and there is at
    // least one: an empty string gives one empty line, and a final line break is followed by
    // another.
    while (true) {
        std::size_t lineStart = start;
        float pen = 0.0f;
        std::size_t lastBreak = 0;  // 0: none yet on this line
        bool anyVisible = false;
        std::size_t i = start;
        char32_t prevCp = 0;
        while (i < n && items[i].kind != Kind::Newline) {
            const Item& it = items[i];
            if (Visible(it.kind)) {
                // prevCp skips markup, so a tag between two ideographs does not prevent the break
                // and stays at the end of the earlier line.
                if (IsIdeograph(cps[i]) && IsIdeograph(prevCp) && i > lineStart) lastBreak = i;
                // The first visible element of a line never wraps, however wide it is. So each
                // line takes at least one element, which the loop needs in order to end, because
                // this branch continues without advancing i.
                if (wrap && anyVisible && pen + Extent(it) > width + kEpsilon) {
                    // With "ab cd" at size 16 and width 50, d starts at 48 and would end at 58, so
                    // the line is cut at index 3, after the space.
                    const std::size_t at = lastBreak > lineStart ? lastBreak : i;
                    lines.push_back({lineStart, at});
                    lineStart = at;
                    lastBreak = 0;
                    pen = 0.0f;
                    anyVisible = false;
                    // Elements between the cut and i move to the new line, so the pen is rebuilt
                    // from them. In the same example c puts it at 12, and d then ends at 22.
                    for (std::size_t k = at; k < i; ++k) {
                        pen += Advance(items[k]);
                        anyVisible = anyVisible || Visible(items[k].kind);
                    }
                    continue;
                }
                anyVisible = true;
                prevCp = cps[i];
            } else if (it.kind == Kind::Space) {
                prevCp = cps[i];
            }
            pen += Advance(it);
            if (it.kind == Kind::Space) lastBreak = i + 1;
            ++i;
        }
        if (i >= n) {
            lines.push_back({lineStart, n});
            break;
        }
        lines.push_back({lineStart, i + 1});  // the line break belongs to the line it ends
        start = i + 1;
    }
    return lines;
}

void MeasureLine(Line& line, const std::vector<Item>& items, float lineSpacing, float fallbackSize) {
    float pen = 0.0f;
    bool anyBox = false, anyVisible = false;
    line.bottomGap = 0.0f;
    for (std::size_t k = line.begin; k < line.end; ++k) {
        const Item& it = items[k];
        // Spaces and the line break count towards the height at their own size, though only
        // visible elements set the widths and the gap.
        if (it.kind != Kind::Markup) {
            line.tallest = anyBox ? std::max(line.tallest, Height(it)) : Height(it);
            anyBox = true;
        }
        if (Visible(it.kind)) {
            line.geometryWidth = pen + Extent(it);
            line.advanceWidth = pen + Advance(it);
            line.bottomGap = anyVisible ? std::min(line.bottomGap, BottomGap(it)) : BottomGap(it);
            anyVisible = true;
        }
        pen += Advance(it);
    }
    // A line of markup alone, or the empty line at the end of the text, still needs a height: it
    // takes the size at its first item, or the base size when there is no item.
    if (!anyBox) line.tallest = line.begin < items.size() ? items[line.begin].size : fallbackSize;
    if (!anyVisible) line.bottomGap = TextGenerator::DotSize(line.tallest);
    line.height = line.tallest * lineSpacing;
}

// uv1 carries flags for whoever paints the quad: x is 1 for bold, and Layout sets y to 1 for a
// placeholder.
UIVertex Vert(float x, float y, const Item& it, Vector2 uv) {
    UIVertex v;
    v.position = {x, y, 0.0f};
    v.color = it.color;
    v.uv0 = uv;
    v.uv1 = {it.bold ? 1.0f : 0.0f, 0.0f};
    return v;
}

}  // namespace

// Only clears the flag: text(), verts() and the rest keep the old layout until the next Populate.
void TextGenerator::Invalidate() { valid_ = false; }

bool TextGenerator::Populate(const std::string& str, const TextGenerationSettings& settings) {
    // The comparison takes in every setting, so a change to one the layout does not read, such as
    // font, still lays out again.
    if (valid_ && str == text_ && settings == settings_) return true;
    Layout(str, settings);
    text_ = str;
    settings_ = settings;
    valid_ = true;
    return true;
}

void TextGenerator::Layout(const std::string& str, const TextGenerationSettings& s) {
    verts_.clear();
    characters_.clear();
    lines_.clear();
    const std::u32string cps = DecodeUtf8(str);
    const std::vector<Item> items = Classify(cps, s);
    // Negative extents count as 0. With wrapping on, two glyphs of nonzero size then never share a
    // line.
    const float w = std::max(0.0f, s.generationExtents.x), h = std::max(0.0f, s.generationExtents.y);
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<Line> lines = BreakLines(items, cps, wrap, w);
    const float baseSize = static_cast<float>(std::max(0, s.fontSize));
    for (Line& line : lines) MeasureLine(line, items, s.lineSpacing, baseSize);

    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        std::size_t fit = 0;
        float above = 0.0f;
        // Measures down to the line's lowest drawn edge, not to its floor. At size 16 and spacing
        // 1, two lines fit in 30 units (16 + 16 - 2), although their heights add up to 32. The
        // first line that does not fit ends the text.
        while (fit < lines.size() && above + lines[fit].tallest - lines[fit].bottomGap <= h + kEpsilon)
            above += lines[fit++].height;
        lines.resize(fit);
    }

    const float left = -s.pivot.x * w, bottom = -s.pivot.y * h, top = bottom + h;
    float block = 0.0f;
    // When aligning by geometry, the last line counts only to its lowest drawn edge, so its empty
    // bottom row and line spacing do not shift centred or bottom-aligned text.
    for (std::size_t k = 0; k < lines.size(); ++k)
        block += (s.alignByGeometry && k + 1 == lines.size()) ? lines[k].tallest - lines[k].bottomGap : lines[k].height;
    // Relies on TextAnchor running row by row from 0 to 8: MiddleRight = 5 gives column 2, row 1.
    const int anchor = static_cast<int>(s.textAnchor);
    const int column = anchor % 3, row = anchor / 3;
    // With h = 100 and block = 32, a middle row starts 66 above the bottom and ends 34 above it. A
    // taller block than the rectangle then spills evenly at both ends.
    float lineTop = row == 0 ? top : row == 1 ? bottom + (h + block) * 0.5f : bottom + block;

    const std::size_t laidOut = lines.empty() ? 0 : lines.back().end;
    verts_.reserve(laidOut * 4 + 4);
    characters_.reserve(laidOut + 1);
    lines_.reserve(lines.size());
    // Starting values for when no line was kept: the closing vertices then land on the left edge
    // at lineTop.
    Vector2 pen{left, lineTop};
    float floorY = lineTop;
    for (const Line& line : lines) {
        const float lineWidth = s.alignByGeometry ? line.geometryWidth : line.advanceWidth;
        float x = column == 0 ? left : column == 1 ? left + (w - lineWidth) * 0.5f : left + w - lineWidth;
        floorY = lineTop - line.tallest;
        // The last value, the leading, is negative when line spacing is below 1.
        lines_.push_back({static_cast<int>(line.begin), line.height, lineTop, line.height - line.tallest});
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const Item& it = items[k];
            const float advance = Advance(it);
            characters_.push_back({{x, lineTop}, advance});
            if (it.kind == Kind::Glyph) {
                const float d = DotSize(it.size);
                // Italic shifts only the two top corners, by one dot. The advance stays the same,
                // so slanting never changes wrapping or alignment.
                const float lean = it.italic ? d : 0.0f;
                const float y0 = floorY + d, y1 = floorY + 8.0f * d;
                verts_.push_back(Vert(x + lean, y1, it, {0, 1}));
                verts_.push_back(Vert(x + 5.0f * d + lean, y1, it, {1, 1}));
                verts_.push_back(Vert(x + 5.0f * d, y0, it, {1, 0}));
                verts_.push_back(Vert(x, y0, it, {0, 0}));
            } else if (it.kind == Kind::Placeholder) {
                const float y1 = floorY + it.size;
                verts_.push_back(Vert(x, y1, it, {0, 1}));
                verts_.push_back(Vert(x + it.width, y1, it, {1, 1}));
                verts_.push_back(Vert(x + it.width, floorY, it, {1, 0}));
                verts_.push_back(Vert(x, floorY, it, {0, 0}));
                // Marked for painters: the placeholder's picture is another graphic's to draw.
                for (std::size_t q = verts_.size() - 4; q < verts_.size(); ++q) verts_[q].uv1.y = 1.0f;
            } else {
                for (int q = 0; q < 4; ++q) verts_.push_back(Vert(x, floorY, it, {0, 0}));
            }
            x += advance;
        }
        pen = {x, floorY};
        lineTop -= line.height;
    }
    // The end marker takes the settings' colour, whatever tags are still open at the end.
    Item endItem;
    endItem.color = s.color;
    endItem.size = baseSize;
    characters_.push_back({{pen.x, pen.y}, 0.0f});
    for (int q = 0; q < 4; ++q) verts_.push_back(Vert(pen.x, pen.y, endItem, {0, 0}));

    // front() is valid even for an empty string, because the four closing vertices were just
    // added. Undrawn quads count too, so trailing spaces can widen the box.
    float x0 = verts_.front().position.x, x1 = x0, y0 = verts_.front().position.y, y1 = y0;
    for (const UIVertex& v : verts_) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    extents_ = Rect::MinMaxRect(x0, y0, x1, y1);
}

float TextGenerator::GetPreferredWidth(const std::string& str, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    const std::u32string cps = DecodeUtf8(str);
    const std::vector<Item> items = Classify(cps, s);
    // With wrapping off only line breaks end a line, and the width passed here is not used.
    std::vector<Line> lines = BreakLines(items, cps, false, 0.0f);
    float widest = 0.0f;
    for (Line& line : lines) {
        MeasureLine(line, items, s.lineSpacing, static_cast<float>(std::max(0, s.fontSize)));
        // BreakLines tests the same extents, so a rectangle of exactly this width holds the widest
        // line unwrapped.
        widest = std::max(widest, line.geometryWidth);
    }
    return widest;
}

// An empty string still returns one line's height: 14 at size 14 and spacing 1. The last line
// counts with its full spacing, whatever alignByGeometry says.
float TextGenerator::GetPreferredHeight(const std::string& str, const TextGenerationSettings& settings) {
    const std::u32string cps = DecodeUtf8(str);
    const std::vector<Item> items = Classify(cps, settings);
    std::vector<Line> lines = BreakLines(items, cps, settings.horizontalOverflow == HorizontalWrapMode::Wrap,
                                         std::max(0.0f, settings.generationExtents.x));
    float total = 0.0f;
    for (Line& line : lines) {
        MeasureLine(line, items, settings.lineSpacing, static_cast<float>(std::max(0, settings.fontSize)));
        total += line.height;
    }
    return total;
}

}  // namespace engine
