// Text layout and graphic meshes for scripts: a script lays a string out with a TextGenerator
// (or reads a label's), reads its vertices, characters and lines, and fills or rewrites meshes
// through a VertexHelper. Generators, settings, vertices and helpers made by scripts belong to
// Lua; what a label or an effect hands out is a copy, so nothing a script keeps can dangle.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"
#include "script/Binding.h"
#include "script/engine/ui/UIBindingParts.h"

namespace script {

namespace {

using engine::TextGenerationSettings;
using engine::TextGenerator;
using engine::UIVertex;
using engine::VertexHelper;

// Reports the index as the script passed it, counted from 0: a helper with 4 vertices asked for
// number 4 gives "VertexHelper.SetUIVertex: index 4 is outside the 4 vertices". It always throws,
// so callers need no return after it.
[[noreturn]] void IndexError(const char* member, int i, int count) {
    throw std::out_of_range(std::string(member) + ": index " + std::to_string(i) + " is outside the " +
                            std::to_string(count) + " vertices");
}

// simpleVert is returned by value on each read, so a script can change the vertex it gets without
// altering the engine's own. The color accessors convert on both ways, and because the mesh keeps
// bytes, a value such as 0.5 may read back slightly different.
void BindVertex(lua_State* L) {
    Class<UIVertex>(L, "UIVertex")
        .Constructor<>()
        .StaticProperty("simpleVert", [] { return UIVertex::simpleVert(); })
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("tangent", &UIVertex::tangent)
        // Bytes in the mesh; scripts read and write the 0..1 colour.
        .Property("color", [](const UIVertex& v) { return engine::Color(v.color); },
                  [](UIVertex& v, engine::Color c) { v.color = c; })
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("uv2", &UIVertex::uv2)
        .Field("uv3", &UIVertex::uv3);
    Class<engine::UICharInfo>(L, "UICharInfo")
        .Constructor<>()
        .Field("cursorPos", &engine::UICharInfo::cursorPos)
        .Field("charWidth", &engine::UICharInfo::charWidth);
    Class<engine::UILineInfo>(L, "UILineInfo")
        .Constructor<>()
        .Field("startCharIdx", &engine::UILineInfo::startCharIdx)
        .Field("height", &engine::UILineInfo::height)
        .Field("topY", &engine::UILineInfo::topY)
        .Field("leading", &engine::UILineInfo::leading);
}

// Settings are plain fields apart from the font, which needs accessors because it is kept as an
// asset reference and not as a bare object.
void BindGenerator(lua_State* L) {
    using S = TextGenerationSettings;
    Class<S>(L, "TextGenerationSettings")
        .Constructor<>()
        // The font object; nil reads as the built-in block font, which every text lays out with.
        .Property("font",
                  [](const S& s) -> engine::Object* {
                      // A script that sets the font to nil and reads it back therefore gets the
                      // built-in font, not nil. The setter replaces the whole reference, so
                      // nothing of the earlier font stays behind.
                      return s.font.object ? s.font.object.get() : engine::Font::builtin();
                  },
                  [](S& s, engine::Object* font) { s.font = engine::AssetRef{std::string(), engine::Ref<engine::Object>(font)}; })
        .Field("color", &S::color)
        .Field("fontSize", &S::fontSize)
        .Field("lineSpacing", &S::lineSpacing)
        .Field("richText", &S::richText)
        .Field("scaleFactor", &S::scaleFactor)
        .Field("fontStyle", &S::fontStyle)
        .Field("textAnchor", &S::textAnchor)
        .Field("alignByGeometry", &S::alignByGeometry)
        .Field("resizeTextForBestFit", &S::resizeTextForBestFit)
        .Field("resizeTextMinSize", &S::resizeTextMinSize)
        .Field("resizeTextMaxSize", &S::resizeTextMaxSize)
        .Field("updateBounds", &S::updateBounds)
        .Field("verticalOverflow", &S::verticalOverflow)
        .Field("horizontalOverflow", &S::horizontalOverflow)
        .Field("generationExtents", &S::generationExtents)
        .Field("pivot", &S::pivot)
        .Field("generateOutOfBounds", &S::generateOutOfBounds);

    using G = TextGenerator;
    // Each read of verts, characters or lines copies the whole list, so a script that loops over
    // one should keep it in a local first; the count properties avoid the copy. The property and
    // the matching Array method, such as verts and GetVerticesArray, return the same data.
    Class<G>(L, "TextGenerator")
        .Constructor<>()
        .Method("Populate", [](G& g, const std::string& text, const S& s) { return g.Populate(text, s); })
        .Method("PopulateWithErrors", [](G& g, const std::string& text, const S& s) { return g.PopulateWithErrors(text, s); })
        .Method("Invalidate", &G::Invalidate)
        .Method("GetPreferredWidth", [](G& g, const std::string& text, const S& s) { return g.GetPreferredWidth(text, s); })
        .Method("GetPreferredHeight", [](G& g, const std::string& text, const S& s) { return g.GetPreferredHeight(text, s); })
        // Lists are copies, indexed from 1 in Lua (vertex 4k of the engine is verts[4k + 1]).
        .Property("verts", [](const G& g) { return g.verts(); })
        .Property("characters", [](const G& g) { return g.characters(); })
        .Property("lines", [](const G& g) { return g.lines(); })
        .Method("GetVerticesArray", [](const G& g) { return g.verts(); })
        .Method("GetCharactersArray", [](const G& g) { return g.characters(); })
        .Method("GetLinesArray", [](const G& g) { return g.lines(); })
        .Property("text", [](const G& g) { return g.text(); })
        .Property("vertexCount", &G::vertexCount)
        .Property("characterCount", &G::characterCount)
        .Property("characterCountVisible", &G::characterCountVisible)
        .Property("lineCount", &G::lineCount)
        .Property("rectExtents", &G::rectExtents)
        .Property("fontSizeUsedForBestFit", &G::fontSizeUsedForBestFit);
}

// Vertex numbers given to the helper count from 0, although the Lua lists that carry vertices
// count from 1. Where the engine reports a bad index by returning false, the wrapper turns that
// into an exception, so a script cannot miss it.
void BindVertexHelper(lua_State* L) {
    using V = VertexHelper;
    Class<V>(L, "VertexHelper")
        .Constructor<>()
        .Method("Clear", &V::Clear)
        .Property("currentVertCount", &V::currentVertCount)
        .Property("currentIndexCount", &V::currentIndexCount)
        .Method("AddVert", [](V& vh, const UIVertex& v) { vh.AddVert(v); })
        .Method("AddVert",
                [](V& vh, engine::Vector3 position, engine::Color color, engine::Vector2 uv0) {
                    vh.AddVert(position, color, uv0);
                })
        .Method("AddTriangle",
                [](V& vh, int a, int b, int c) {
                    // With 4 vertices the valid indices are 0 to 3, so AddTriangle(0, 1, 4)
                    // throws. The engine's false does not tell which of the three was wrong, so
                    // the message gives only the vertex count.
                    if (!vh.AddTriangle(a, b, c))
                        throw std::out_of_range("VertexHelper.AddTriangle: an index is outside the " +
                                                std::to_string(vh.currentVertCount()) + " vertices");
                })
        .Method("AddUIVertexQuad",
                [](V& vh, const std::vector<UIVertex>& quad) {
                    // The count must be checked before the copy below, which reads quad[0] to
                    // quad[3] and would run past the end of a shorter list.
                    if (quad.size() != 4)
                        throw std::invalid_argument("VertexHelper.AddUIVertexQuad: 4 vertices expected, got " +
                                                    std::to_string(quad.size()));
                    // The engine takes a C array of four vertices, so the list is copied into one.
                    const UIVertex q[4] = {quad[0], quad[1], quad[2], quad[3]};
                    vh.AddUIVertexQuad(q);
                })
        .Method("AddUIVertexStream",
                [](V& vh, const std::vector<UIVertex>& verts, const std::vector<int>& indices) {
                    // All indices are checked before the helper is called, so a bad one leaves the
                    // mesh as it was. They count from 0 within `verts`, not within the helper's
                    // existing vertices: with 3 vertices, 2 passes and 3 throws. The sign is
                    // tested first because the cast would turn -1 into a huge number. An empty
                    // index list passes.
                    for (int i : indices)
                        if (i < 0 || static_cast<std::size_t>(i) >= verts.size())
                            IndexError("VertexHelper.AddUIVertexStream", i, static_cast<int>(verts.size()));
                    vh.AddUIVertexStream(verts, indices);
                })
        .Method("AddUIVertexTriangleStream", [](V& vh, const std::vector<UIVertex>& verts) { vh.AddUIVertexTriangleStream(verts); })
        .Method("GetUIVertexStream",
                [](const V& vh) {
                    // The engine fills a vector given by reference; the wrapper returns it as a
                    // result, so each call hands the script a new list.
                    std::vector<UIVertex> stream;
                    vh.GetUIVertexStream(stream);
                    return stream;
                })
        // Fills `v` (a UIVertex) with vertex i (from 0, as the engine counts).
        .Method("PopulateUIVertex",
                [](const V& vh, UIVertex& v, int i) {
                    // `v` is taken by reference, so the script's own vertex is filled in place and
                    // nothing is returned.
                    if (!vh.PopulateUIVertex(v, i)) IndexError("VertexHelper.PopulateUIVertex", i, vh.currentVertCount());
                })
        .Method("SetUIVertex",
                [](V& vh, const UIVertex& v, int i) {
                    // The counterpart of PopulateUIVertex: a script reads a vertex out, changes it
                    // and writes it back under the same index, since changing its own vertex does
                    // not touch the mesh.
                    if (!vh.SetUIVertex(v, i)) IndexError("VertexHelper.SetUIVertex", i, vh.currentVertCount());
                });
}

// The helpers are taken by reference here, so OnPopulateMesh and ModifyMesh work on the very
// helper the script passes in, and the script can read or change the result afterwards.
void BindMeshMembers(lua_State* L) {
    Class<engine::Graphic>(L, "Graphic")
        // Fills `vh` with what this graphic would draw (before mesh effects).
        .Method("OnPopulateMesh", [](engine::Graphic& g, VertexHelper& vh) { g.OnPopulateMesh(vh); });
    Class<engine::BaseMeshEffect>(L, "BaseMeshEffect")
        .Property("graphic", &engine::BaseMeshEffect::graphic)
        .Method("ModifyMesh", [](engine::BaseMeshEffect& e, VertexHelper& vh) { e.ModifyMesh(vh); });
    // effectColor, effectDistance and useGraphicAlpha are described.
    Class<engine::Shadow>(L, "Shadow");
    Class<engine::Outline>(L, "Outline");
    using engine::Text;
    // The return types are values, so calling Populate or Invalidate on a generator obtained here
    // leaves the label's own cached one alone. Reading the property again gives a new copy.
    Class<Text>(L, "Text")
        .Property("cachedTextGenerator", [](const Text& t) -> TextGenerator { return t.cachedTextGenerator(); })
        .Property("cachedTextGeneratorForLayout",
                  [](const Text& t) -> TextGenerator { return t.cachedTextGeneratorForLayout(); })
        .Method("GetGenerationSettings", [](const Text& t, engine::Vector2 extents) { return t.GetGenerationSettings(extents); });
    // builtin is a property, read without parentheses; it is the same font that the settings
    // report when none is set.
    Class<engine::Font>(L, "Font")
        .StaticProperty("builtin", [] { return engine::Font::builtin(); })
        .Method("GetAdvance", &engine::Font::GetAdvance);
}

}  // namespace

// Vertices are registered first, then the generator and helper whose methods take or return them,
// then the components that hand those out.
void BindUIText(lua_State* L) {
    BindVertex(L);
    BindGenerator(L);
    BindVertexHelper(L);
    BindMeshMembers(L);
}

}  // namespace script
