#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextGenerator.h"
#include "ui/MixTextMarkup.h"

using namespace engine;
using namespace UIExpand;

namespace {

// The label's mesh vertices for `output`: the generator's quads without the closing four, at
// size 16 (2 units a dot) in a rectangle of `width` x 200 with its pivot at the lower left.
std::vector<UIVertex> LaidOut(const std::string& output, float width = 400) {
    TextGenerationSettings s;
    s.fontSize = 16;
    s.generationExtents = {width, 200};
    s.pivot = {0, 0};
    s.alignByGeometry = true;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    TextGenerator g;
    g.Populate(output, s);
    std::vector<UIVertex> verts = g.verts();
    verts.resize(verts.size() - 4);
    return verts;
}

}  // namespace

TEST(MixTextMarkupTest, LinksBecomeBlueTextWithVertexRanges) {
    std::vector<HrefInfo> hrefs;
    const std::string out = GetOutputText("x<a href=row:4711>hello</a>y", hrefs);
    EXPECT_EQ(out, "x<color=blue>hello</color>y");
    ASSERT_EQ(hrefs.size(), 1u);
    EXPECT_EQ(hrefs[0].startIndex, 52);
    EXPECT_EQ(hrefs[0].endIndex, 71);
    EXPECT_EQ(hrefs[0].name, "row:4711");

    const std::vector<UIVertex> verts = LaidOut(out);
    EXPECT_EQ(verts[52].color, (Color32{0, 0, 255, 255}));  // the link text is blue
    CalcHrefBoxes(verts, hrefs);
    ASSERT_EQ(hrefs[0].boxes.size(), 1u);
    // "hello" starts after x (12 units) and its glyphs stand 14 high under the top (200).
    const HrefInfo* hit = HitHref(hrefs, {12 + 30, 193});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, "row:4711");
    EXPECT_EQ(HitHref(hrefs, {4, 193}), nullptr);   // on the x
    EXPECT_EQ(HitHref(hrefs, {40, 150}), nullptr);  // below the line

    // Multi-byte text before a link counts code points; quotes stay in the name.
    const std::string out2 = GetOutputText("\xe4\xb8\xad<a href=\"q\">ab</a>", hrefs);
    EXPECT_EQ(out2, "\xe4\xb8\xad<color=blue>ab</color>");
    EXPECT_EQ(hrefs[0].startIndex, 4 * 13);
    EXPECT_EQ(hrefs[0].name, "\"q\"");
    // A target with a blank or a closing bracket is no link.
    EXPECT_EQ(GetOutputText("<a href=a b>c</a>", hrefs), "<a href=a b>c</a>");
    EXPECT_TRUE(hrefs.empty());
}

TEST(MixTextMarkupTest, AWrappedLinkHasABoxOnEachLine) {
    std::vector<HrefInfo> hrefs;
    const std::string out = GetOutputText("ab <a href=t>cd ef</a>", hrefs);
    // At 70 wide "ab cd " fits and "ef" goes to the second line.
    std::vector<UIVertex> verts = LaidOut(out, 70);
    CalcHrefBoxes(verts, hrefs);
    ASSERT_EQ(hrefs[0].boxes.size(), 2u);
    EXPECT_EQ(HitHref(hrefs, {40, 193})->name, "t");  // c
    EXPECT_EQ(HitHref(hrefs, {4, 177})->name, "t");   // e, under a
    EXPECT_EQ(HitHref(hrefs, {4, 193}), nullptr);     // a
}

TEST(MixTextMarkupTest, QuadTagsGiveCellsAndPictureQuads) {
    const std::string text = "a<quad size=30 width=1.5 type=image index=5 len=1 />b"
                             "<quad size=16 width=1 type=anim index=8 len=4 /><quad size=16 width=1 type=Image index=0 len=1 />";
    std::vector<std::string> errors;
    const std::vector<SpriteTagInfor> tags = ParseSpriteTags(text, &errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].strIndex, 1);
    EXPECT_EQ(tags[0].size, (Vector2{45, 30}));
    EXPECT_EQ(tags[0].spIndex, 5);
    EXPECT_EQ(tags[1].type, "anim");
    EXPECT_FALSE(IsStillPicture(tags[1]));
    EXPECT_TRUE(IsStillPicture(tags[2]));  // compared case-insensitively
    EXPECT_EQ(AnimationLength(tags, 1), 1);  // the last tag decides
    EXPECT_EQ(AnimationLength({tags[0], tags[1]}, 1), 4);

    // Index 5 on a 128 x 128 sheet of 32 x 32 cells: column 1, row 1 from the top-left.
    std::vector<SpriteDrawInfor> draws;
    for (const SpriteTagInfor& t : tags) draws.push_back(MakeSpriteDraw(t, {128, 128}, {32, 32}));
    EXPECT_EQ(draws[0].uv[0], (Vector2{0.25f, 0.5f}));
    EXPECT_EQ(draws[0].uv[1], (Vector2{0.5f, 0.75f}));
    EXPECT_EQ(draws[0].uv[2], (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(draws[0].uv[3], (Vector2{0.25f, 0.75f}));
    // Animated: the bottom-left cell.
    EXPECT_EQ(draws[1].uv[0], (Vector2{0, 0}));
    EXPECT_EQ(draws[1].uv[1], (Vector2{0.25f, 0.25f}));
    EXPECT_EQ(draws[1].aniLen, (Vector2{4, 8}));

    // The picture lies on its 45 x 30 placeholder.
    const std::vector<UIVertex> verts = LaidOut(text);
    CalcQuadTag(verts, tags, draws);
    EXPECT_EQ(draws[0].textpos, verts[4 * 1 + 3].position);
    EXPECT_EQ(draws[0].vertices[1], verts[4 * 1 + 1].position);  // top-right on the placeholder's
    EXPECT_FLOAT_EQ(draws[0].vertices[1].x - draws[0].vertices[0].x, 45.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[1].y - draws[0].vertices[0].y, 30.0f);

    const UIMesh mesh = BuildPictureMesh(draws);
    ASSERT_EQ(mesh.vertices.size(), 12u);
    EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2, 1, 0, 3, 4, 5, 6, 5, 4, 7, 8, 9, 10, 9, 8, 11}));
    EXPECT_EQ(mesh.vertices[0].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(mesh.vertices[4].color, (Color32{4, 8, 255, 255}));
    // Kept as the drawing has it: a still picture after an animated one keeps its colour.
    EXPECT_EQ(mesh.vertices[8].color, (Color32{4, 8, 255, 255}));
    EXPECT_EQ(mesh.vertices[4].uv1, (Vector2{4, 8}));
}

TEST(MixTextMarkupTest, BadNumbersSkipOnlyTheirTag) {
    std::vector<std::string> errors;
    const std::vector<SpriteTagInfor> tags = ParseSpriteTags(
        "<quad size=10 width=1 type=image index=1.5 len=1 /><quad size=50% width=1 type=image index=1 len=1 />"
        "<quad size=10 width=2 type=image index=1 len=1 />",
        &errors);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].size, (Vector2{20, 10}));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("index=1.5"), std::string::npos);
    EXPECT_NE(errors[1].find("size=50%"), std::string::npos);
    // Zero-size sheets and cells: no division by zero, one column.
    SpriteTagInfor still{"image", 3, 0, {10, 10}, 1, 0};
    SpriteDrawInfor d = MakeSpriteDraw(still, {64, 64}, {0, 16});
    EXPECT_EQ(d.uv[0], (Vector2{0, 1.0f - 64.0f / 64.0f}));
    d = MakeSpriteDraw(still, {0, 0}, {32, 32});
    EXPECT_EQ(d.uv[1], (Vector2{0, 0}));
}

TEST(MixTextMarkupTest, PlainTextHasNoPicturesOrLinks) {
    std::vector<HrefInfo> hrefs;
    const std::string out = GetOutputText("just words", hrefs);
    EXPECT_EQ(out, "just words");
    EXPECT_TRUE(hrefs.empty());
    EXPECT_TRUE(ParseSpriteTags(out).empty());
    std::vector<SpriteDrawInfor> none;
    EXPECT_TRUE(BuildPictureMesh(none).vertices.empty());
}

TEST(MixTextMarkupTest, PatternsCountCodePointsAndSurviveBrokenText) {
    const RichTextPattern& p = HrefPattern();
    EXPECT_EQ(RichTextPattern::Sanitize("a\xff"), "a\xef\xbf\xbd");
    const auto matches = p.Matches(RichTextPattern::Sanitize("\xff\xe4\xb8\xad<a href=x>\n</a>"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].index, 2);
    EXPECT_EQ(matches[0].groups[2].text, "\n");  // dot matches a line break
    EXPECT_EQ(matches[0].groups[2].index, 12);
    // Broken bytes inside markup: every record stays inside the laid-out vertices.
    std::vector<HrefInfo> hrefs;
    const std::string out = GetOutputText("<a href=\xff>\xfe\xfd</a>\xc0", hrefs);
    const std::vector<UIVertex> verts = LaidOut(out);
    CalcHrefBoxes(verts, hrefs);
    ASSERT_EQ(hrefs.size(), 1u);
    EXPECT_LT(hrefs[0].endIndex, static_cast<int>(verts.size()));
    // Unclosed links and tags stay text.
    EXPECT_EQ(GetOutputText("<a href=x>open", hrefs), "<a href=x>open");
}
