/*
 * Lays out short strings with a fixed block metric and compares vertices, lines, characters and
 * preferred sizes with numbers worked out by hand. Each test fills a settings object, hands it
 * with the text to a generator and reads the results back from that generator, so a new Populate
 * replaces what the accessors show. Code points are the common index: markup and line breaks count
 * too, and code point n owns vertices 4n to 4n + 3. The last test covers the UTF-8 helpers on
 * which that count rests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextGenerator.h"
#include "engine/ui/Utf8.h"

using namespace engine;

namespace {

// Size 16 makes a dot 2 units: advance 12, glyph 10 x 14, line 16. The 200 x 100 rectangle has
// its pivot at the lower left, so positions read as distances from its edges.
TextGenerationSettings Settings(TextAnchor anchor = TextAnchor::UpperLeft, bool geometry = false) {
    TextGenerationSettings s;
    s.fontSize = 16;
    s.generationExtents = {200, 100};
    s.pivot = {0, 0};
    s.textAnchor = anchor;
    s.alignByGeometry = geometry;
    // Both directions overflow by default, so neither wrapping nor truncation affects a case that
    // does not ask for it.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return s;
}

// One expected quad. The corners are listed in vertex order: top left, top right, bottom right,
// bottom left.
struct QuadCase {
    const char* name;
    std::string text;
    TextGenerationSettings settings;
    int quad;               // code point index
    Vector2 tl, tr, br, bl;  // expected corners
};

::testing::AssertionResult At(const TextGenerator& g, int vertex, Vector2 want) {
    // A vertex past the end becomes a readable failure instead of a read outside the array.
    if (vertex >= g.vertexCount())
        return ::testing::AssertionFailure() << "vertex " << vertex << " of " << g.vertexCount();
    const Vector3 p = g.verts()[static_cast<std::size_t>(vertex)].position;
    if (std::abs(p.x - want.x) < 1e-3f && std::abs(p.y - want.y) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "vertex " << vertex << " at (" << p.x << ", " << p.y << "), want ("
                                         << want.x << ", " << want.y << ")";
}

// A width of 40 holds three glyphs, since the third ends at 2 * 12 + 10 = 34 and a fourth would
// end at 46. In the ideograph cases the only break lies between the two ideographs, so the second
// one starts line two with "ab" behind it, and "c" is cut off to line three.
TextGenerationSettings Wrapped(float width) {
    TextGenerationSettings s = Settings();
    s.generationExtents = {width, 100};
    s.horizontalOverflow = HorizontalWrapMode::Wrap;
    return s;
}

}  // namespace

// Heights count up from the bottom edge: the first line spans 100 to 84, its glyphs 100 to 86, and
// empty quads collapse to a point at the pen on 84. The index includes markup, so the A of
// "<b>A</b>" is quad 3 and the B after "<size=32>A</size>" is quad 17.
TEST(TextGeneratorTest, QuadCornersFollowTheBlockMetric) {
    // With mixed sizes the tallest element sets the line and the others stand on its floor. Size
    // 32 gives a line from 100 to 68, so a size 16 glyph beside it spans 84 to 70. Centring by
    // advances uses the 24 x 16 box, giving x = (200 - 24) / 2 = 88 and top (100 + 16) / 2 = 58;
    // centring by geometry uses the inked 22 x 14, giving 89 and 57.
    const QuadCase cases[] = {
        {"first glyph", "AB", Settings(), 0, {0, 100}, {10, 100}, {10, 86}, {0, 86}},
        {"second glyph advances 6 dots", "AB", Settings(), 1, {12, 100}, {22, 100}, {22, 86}, {12, 86}},
        {"end quad at the pen", "AB", Settings(), 2, {24, 84}, {24, 84}, {24, 84}, {24, 84}},
        {"space is empty at the pen", " A", Settings(), 0, {0, 84}, {0, 84}, {0, 84}, {0, 84}},
        {"glyph after a space", " A", Settings(), 1, {12, 100}, {22, 100}, {22, 86}, {12, 86}},
        {"markup takes no room", "<b>A</b>", Settings(), 3, {0, 100}, {10, 100}, {10, 86}, {0, 86}},
        {"markup quad at the pen", "<b>A</b>", Settings(), 5, {12, 84}, {12, 84}, {12, 84}, {12, 84}},
        {"unknown tag is literal", "<foo>A", Settings(), 5, {60, 100}, {70, 100}, {70, 86}, {60, 86}},
        {"closing without opening is literal", "</b>A", Settings(), 4, {48, 100}, {58, 100}, {58, 86}, {48, 86}},
        {"italic leans one dot", "<i>A</i>", Settings(), 3, {2, 100}, {12, 100}, {10, 86}, {0, 86}},
        {"newline empty at the end of its line", "a\nb", Settings(), 1, {12, 84}, {12, 84}, {12, 84}, {12, 84}},
        {"next line starts at the left", "a\nb", Settings(), 2, {0, 84}, {10, 84}, {10, 70}, {0, 70}},
        {"larger size sets the line", "<size=32>A</size>B", Settings(), 9, {0, 100}, {20, 100}, {20, 72}, {0, 72}},
        {"smaller glyph on the same floor", "<size=32>A</size>B", Settings(), 17, {24, 84}, {34, 84}, {34, 70}, {24, 70}},
        {"quad placeholder size x width", "<quad size=30 width=1.5 />A", Settings(), 0, {0, 100}, {45, 100}, {45, 70}, {0, 70}},
        {"quad tag's rest after the placeholder", "<quad size=30 width=1.5 />A", Settings(), 1, {45, 70}, {45, 70}, {45, 70}, {45, 70}},
        {"glyph after a placeholder", "<quad size=30 width=1.5 />A", Settings(), 26, {45, 86}, {55, 86}, {55, 72}, {45, 72}},
        {"quad ignores unknown attributes", "<quad size=20 width=2 type=image index=1 len=1 />", Settings(), 0, {0, 100}, {40, 100}, {40, 80}, {0, 80}},
        {"invalid byte is one glyph", "\xff" "A", Settings(), 1, {12, 100}, {22, 100}, {22, 86}, {12, 86}},
        {"centre by advances", "AB", Settings(TextAnchor::MiddleCenter), 0, {88, 58}, {98, 58}, {98, 44}, {88, 44}},
        {"centre by geometry", "AB", Settings(TextAnchor::MiddleCenter, true), 0, {89, 57}, {99, 57}, {99, 43}, {89, 43}},
        {"lower right by advances", "AB", Settings(TextAnchor::LowerRight), 1, {188, 16}, {198, 16}, {198, 2}, {188, 2}},
        {"lower right by geometry", "AB", Settings(TextAnchor::LowerRight, true), 1, {190, 14}, {200, 14}, {200, 0}, {190, 0}},
        {"upper right", "AB", Settings(TextAnchor::UpperRight), 0, {176, 100}, {186, 100}, {186, 86}, {176, 86}},
        {"lower left", "A", Settings(TextAnchor::LowerLeft), 0, {0, 16}, {10, 16}, {10, 2}, {0, 2}},
        {"wrap after a space", "ab cd", Wrapped(40), 3, {0, 84}, {10, 84}, {10, 70}, {0, 70}},
        {"breaking space stays behind", "ab cd", Wrapped(40), 2, {24, 84}, {24, 84}, {24, 84}, {24, 84}},
        {"no break at a no-break space", "a b\xc2\xa0" "c", Wrapped(40), 4, {24, 84}, {34, 84}, {34, 70}, {24, 70}},
        {"plain space breaks there", "a b c", Wrapped(40), 4, {0, 84}, {10, 84}, {10, 70}, {0, 70}},
        {"over-long word is cut", "abcdefg", Wrapped(40), 3, {0, 84}, {10, 84}, {10, 70}, {0, 70}},
        {"break between ideographs", "\xe4\xb8\xad\xe5\x9b\xbd" "abc", Wrapped(40), 1, {0, 84}, {10, 84}, {10, 70}, {0, 70}},
        {"latin after an ideograph is cut", "\xe4\xb8\xad\xe5\x9b\xbd" "abc", Wrapped(40), 4, {0, 68}, {10, 68}, {10, 54}, {0, 54}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextGenerator g;
        g.Populate(c.text, c.settings);
        EXPECT_TRUE(At(g, 4 * c.quad + 0, c.tl));
        EXPECT_TRUE(At(g, 4 * c.quad + 1, c.tr));
        EXPECT_TRUE(At(g, 4 * c.quad + 2, c.br));
        EXPECT_TRUE(At(g, 4 * c.quad + 3, c.bl));
    }
}

// The four extra vertices are the end quad at the pen, and the extra character is its counterpart.
// Empty text therefore still yields 4 vertices and 1 character. Tags, line breaks and each broken
// byte count as code points: "<color=red>a" is 11 + 1 = 12.
TEST(TextGeneratorTest, FourVerticesPerCodePointPlusFour) {
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {"a", 1}, {"<b>x</b>", 8}, {"\xe4\xb8\xad\xe6\x96\x87", 2}, {"\xff\xfe", 2},
        {"<color=red>a", 12}, {"a\n\nb", 4}, {"<quad size=10 />", 16}, {"<<>>", 4},
    };
    for (const auto& [text, codePoints] : cases) {
        SCOPED_TRACE(text);
        TextGenerator g;
        g.Populate(text, Settings());
        EXPECT_EQ(g.vertexCount(), 4 * codePoints + 4);
        EXPECT_EQ(g.characterCount(), codePoints + 1);
    }
}

TEST(TextGeneratorTest, MarkupColoursAndStyle) {
    TextGenerationSettings s = Settings();
    s.color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    TextGenerator g;
    // a blue, b red, c the base colour; d takes #RRGGBBAA; "bad" colour stays literal.
    const std::string text = "<color=red><color=blue>a</color>b</color>c<color=#00FF0080>d<color=nope>";
    g.Populate(text, s);
    // Reads the first vertex of a quad, through the generator, so it follows whatever was
    // populated last.
    auto colorOf = [&](std::size_t cp) { return g.verts()[4 * cp].color; };
    // The two opening tags take 11 + 12 = 23 code points, which puts a at 23. A letter and its
    // "</color>" take 9, so b is at 32 and c at 41; c and the 17 of "<color=#00FF0080>" put d at
    // 59.
    const std::size_t a = 23, b = a + 9, c = b + 9, d = c + 18;
    EXPECT_EQ(colorOf(a), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(colorOf(b), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(colorOf(c), Color32(s.color));
    EXPECT_EQ(colorOf(d), (Color32{0, 255, 0, 128}));
    // "<color=nope>" draws as glyphs (non-zero uv) in d's colour.
    EXPECT_EQ(g.verts()[4 * (d + 1) + 1].uv0, (Vector2{1, 1}));
    // The green tag is never closed and the bad one is refused, so the colour in force carries on.
    EXPECT_EQ(colorOf(d + 1), (Color32{0, 255, 0, 128}));

    g.Populate("<b>x</b>y", s);
    // x is code point 3, after "<b>", and y is code point 8, after "</b>".
    EXPECT_EQ(g.verts()[4 * 3].uv1.x, 1.0f);  // bold marked for the painter
    EXPECT_EQ(g.verts()[4 * 8].uv1.x, 0.0f);
    // Markup quads carry all-zero uv so painters skip them; glyphs the unit square.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g.verts()[static_cast<std::size_t>(k)].uv0, (Vector2{0, 0}));
    // Vertices 12 and 14 are the top left and bottom right of x, so v runs upward from 0 at the
    // bottom to 1 at the top.
    EXPECT_EQ(g.verts()[12].uv0, (Vector2{0, 1}));
    EXPECT_EQ(g.verts()[14].uv0, (Vector2{1, 0}));
}

TEST(TextGeneratorTest, TruncateKeepsLinesThatFit) {
    TextGenerationSettings s = Settings();
    s.generationExtents = {200, 40};
    s.verticalOverflow = VerticalWrapMode::Truncate;
    TextGenerator g;
    // Line k's glyphs reach 16k + 14 below the top: two lines fit in 40.
    g.Populate("a\nb\nc", s);
    EXPECT_EQ(g.lineCount(), 2);
    // The visible characters are a, b and both line breaks, since a line owns the break that ends
    // it.
    EXPECT_EQ(g.characterCountVisible(), 4);
    EXPECT_EQ(g.vertexCount(), 4 * 4 + 4);
    // The third line reaches exactly 2 * 16 + 14 = 46, so a line that just touches the limit is
    // kept.
    s.generationExtents = {200, 46};
    g.Populate("a\nb\nc", s);
    EXPECT_EQ(g.lineCount(), 3);
    EXPECT_EQ(g.characterCountVisible(), 5);
    // Not even the first line's 14 units fit, which leaves no lines and only the end quad.
    s.generationExtents = {200, 13};
    g.Populate("a\nb\nc", s);
    EXPECT_EQ(g.lineCount(), 0);
    EXPECT_EQ(g.characterCountVisible(), 0);
    EXPECT_EQ(g.vertexCount(), 4);
}

TEST(TextGeneratorTest, LinesAndCharacters) {
    TextGenerationSettings s = Settings();
    s.lineSpacing = 1.5f;
    TextGenerator g;
    g.Populate("ab\ncd", s);
    // The fatal assertion stops the test before lines()[1] could be read from a shorter list.
    ASSERT_EQ(g.lineCount(), 2);
    EXPECT_EQ(g.lines()[0].startCharIdx, 0);
    // Spacing multiplies the 16-unit line to 24 and the added 8 is reported as leading. The second
    // line then starts at 100 - 24 = 76.
    EXPECT_FLOAT_EQ(g.lines()[0].height, 24.0f);
    EXPECT_FLOAT_EQ(g.lines()[0].leading, 8.0f);
    EXPECT_FLOAT_EQ(g.lines()[0].topY, 100.0f);
    // The line break at index 2 belongs to the first line, so the second starts at 3.
    EXPECT_EQ(g.lines()[1].startCharIdx, 3);
    EXPECT_FLOAT_EQ(g.lines()[1].topY, 76.0f);
    ASSERT_EQ(g.characterCount(), 6);
    EXPECT_FLOAT_EQ(g.characters()[1].cursorPos.x, 12.0f);
    EXPECT_FLOAT_EQ(g.characters()[1].charWidth, 12.0f);
    EXPECT_FLOAT_EQ(g.characters()[2].charWidth, 0.0f);  // the line break
    EXPECT_TRUE(At(g, 4 * 3, {0, 76}));                  // spacing goes below the tallest element
}

TEST(TextGeneratorTest, PreferredSizes) {
    TextGenerator g;
    TextGenerationSettings s = Settings();
    // The gap after the last glyph is left out: three letters are 17 dots of 2 units, or 34, where
    // the advances would add up to 36.
    EXPECT_FLOAT_EQ(g.GetPreferredWidth("abc\nde", s), 34.0f);  // 6n - 1 dots of the widest line
    EXPECT_FLOAT_EQ(g.GetPreferredHeight("abc\nde", s), 32.0f);
    EXPECT_FLOAT_EQ(g.GetPreferredWidth("<b>abc</b>", s), 34.0f);
    // The placeholder is 30 * 2 = 60 wide after one advance of 12. It ends the line without a gap,
    // so nothing is taken off.
    EXPECT_FLOAT_EQ(g.GetPreferredWidth("a<quad size=30 width=2 />", s), 72.0f);
    EXPECT_FLOAT_EQ(g.GetPreferredHeight("a<quad size=30 width=2 />", s), 30.0f);
    EXPECT_FLOAT_EQ(g.GetPreferredWidth("", s), 0.0f);
    s.lineSpacing = 1.5f;
    EXPECT_FLOAT_EQ(g.GetPreferredHeight("abc\nde", s), 48.0f);
    // Line spacing is back at its default here. The 48 comes from three wrapped lines of 16, one
    // for each word.
    EXPECT_FLOAT_EQ(g.GetPreferredHeight("ab cd ef", Wrapped(40)), 48.0f);
    // A rectangle of the preferred width holds the text on one line.
    TextGenerationSettings w = Wrapped(g.GetPreferredWidth("abc def", Settings()));
    // The preferred width is 82 while the advances add up to 84, so wrapping must measure to the
    // end of the last glyph, or the text would break in two.
    g.Populate("abc def", w);
    EXPECT_EQ(g.lineCount(), 1);
}

// Settings() builds a new object for each call, so reuse depends on equal values and not on the
// same object. The saved pointer is only compared, never read through. With font size 8 a dot is 1
// unit, and the second glyph moves from x = 12 to 6.
TEST(TextGeneratorTest, RepeatedPopulateReusesTheLayout) {
    TextGenerator g;
    g.Populate("ab", Settings());
    const UIVertex* first = g.verts().data();
    g.Populate("ab", Settings());
    EXPECT_EQ(g.verts().data(), first);
    TextGenerationSettings s = Settings();
    s.fontSize = 8;
    g.Populate("ab", s);
    EXPECT_TRUE(At(g, 4, {6, 100}));
}

// Huge, negative and non-numeric sizes, bad colours, long or unclosed tags and broken bytes must
// neither change the vertex count nor put an infinity or NaN into a position. Wrapping is on so
// that these values also pass through the line breaking.
TEST(TextGeneratorTest, HostileMarkupStaysBounded) {
    const std::string cases[] = {
        std::string(5000, '<'), "<size=1e30>a", "<size=99999999>a</size>", "<quad size=-5 width=nan />x",
        "<color=#GGHHII>a", "<material=x>a", std::string("<") + std::string(1000, 'b') + ">", "\xc0\x80\xed\xa0\x80",
    };
    for (const std::string& text : cases) {
        TextGenerator g;
        TextGenerationSettings s = Wrapped(50);
        g.Populate(text, s);
        EXPECT_EQ(g.vertexCount(), 4 * static_cast<int>(DecodeUtf8(text).size()) + 4);
        for (const UIVertex& v : g.verts()) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        }
    }
}

TEST(Utf8Test, DecodesAndReplacesBrokenSequences) {
    bool bad = false;
    EXPECT_EQ(DecodeUtf8("a\xe4\xb8\xad", &bad), (std::u32string{U'a', 0x4E2D}));
    EXPECT_FALSE(bad);
    // Overlong, surrogate and truncated sequences: one U+FFFD per byte.
    EXPECT_EQ(DecodeUtf8("\xc0\x80", &bad), (std::u32string{0xFFFD, 0xFFFD}));
    // The flag was still false before the broken string, so this call is the one that raised it.
    EXPECT_TRUE(bad);
    EXPECT_EQ(DecodeUtf8("\xed\xa0\x80").size(), 3u);
    EXPECT_EQ(DecodeUtf8("\xe4\xb8").size(), 2u);
    // The round trip covers sequences of one, three and four bytes.
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("x\xe4\xb8\xad\xf0\x9f\x98\x80")), "x\xe4\xb8\xad\xf0\x9f\x98\x80");
    // The second argument is a byte offset: 4 bytes hold the one-byte a and a three-byte
    // ideograph, so 2 code points. Broken bytes count one each.
    EXPECT_EQ(CodePointsBefore("a\xe4\xb8\xad" "b", 4), 2u);
    EXPECT_EQ(CodePointsBefore("\xff\xff" "b", 2), 2u);
}
