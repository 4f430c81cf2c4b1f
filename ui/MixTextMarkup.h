#pragma once
// The markup steps of a MixText label, apart from the component: link rewriting, quad tag
// parsing, picture cells and quads, link boxes and click hits. All positions count code points;
// vertex 4k is code point k of the laid-out text, as the text generator guarantees.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/VertexHelper.h"
#include "ui/RichTextPattern.h"

namespace UIExpand {

struct HrefInfo {
    int startIndex = 0;  // first vertex of the link text's glyphs
    int endIndex = 0;    // last vertex
    std::string name;    // the target exactly as written, quotes included
    std::vector<engine::Rect> boxes;
};

struct SpriteTagInfor {
    std::string type;
    int spIndex = 0;
    int strIndex = 0;
    engine::Vector2 size;  // (size x width, size)
    int len = 0;
    int Length = 0;
};

struct SpriteDrawInfor {
    engine::Vector3 textpos;
    std::array<engine::Vector3, 4> vertices{};  // bottom-left, top-right, bottom-right, top-left
    std::array<engine::Vector2, 4> uv{};
    std::array<int, 6> triangles{};
    engine::Vector2 aniLen;  // (len, spIndex)
};

// The shared patterns (compiled on first use).
const RichTextPattern& SpriteTagPattern();
const RichTextPattern& HrefPattern();

// Links rewritten as blue text; one record per link in `hrefs` (cleared first).
std::string GetOutputText(std::string_view text, std::vector<HrefInfo>& hrefs);
// The quad tags of the output text. A tag whose numbers do not read as required gets one line
// in `errors` naming it and no record; the others are kept.
std::vector<SpriteTagInfor> ParseSpriteTags(std::string_view output, std::vector<std::string>* errors = nullptr);
// The draw record of a tag on a sheet of `texSize` texels with cells of `spSize`.
SpriteDrawInfor MakeSpriteDraw(const SpriteTagInfor& tag, engine::Vector2 texSize, engine::Vector2 spSize);
bool IsStillPicture(const SpriteTagInfor& tag);
// The sprite graphic's frame count after these tags: the last tag's len, or 1 for a still one.
int AnimationLength(const std::vector<SpriteTagInfor>& tags, int current);
// Places each picture on its placeholder (its bottom-left at vertex 4 x strIndex + 3). Tags
// whose placeholder is past the vertices are left where they are.
void CalcQuadTag(const std::vector<engine::UIVertex>& verts, const std::vector<SpriteTagInfor>& tags,
                 std::vector<SpriteDrawInfor>& draws);
// The picture mesh: four vertices a record, aniLen as uv1, colour red = frame count and
// green = first frame from the first animated picture on.
engine::UIMesh BuildPictureMesh(std::vector<SpriteDrawInfor>& draws);
// One box a line for each link over the laid-out vertices.
void CalcHrefBoxes(const std::vector<engine::UIVertex>& verts, std::vector<HrefInfo>& hrefs);
// The first link with a box holding `local`, or null.
const HrefInfo* HitHref(const std::vector<HrefInfo>& hrefs, engine::Vector2 local);

}  // namespace UIExpand
