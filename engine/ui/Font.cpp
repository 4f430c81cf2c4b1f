/*
 * Publishes the read-only metrics of the font type and gives access to the block font, which is
 * made once per world and owned by that world's storage.
 */
#include "engine/ui/Font.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// One built-in font a world, made when first read.
struct BuiltinFonts {
    BuiltinFonts() : block(std::make_unique<Font>()) { block->SetName("BlockFont"); }
    std::unique_ptr<Font> block;
};
}  // namespace

const TypeInfo& Font::StaticType() {
    // Built on the first call and kept; later calls return the same description.
    static const TypeInfo& type = TypeInfo::Build<Font, Object>("Font")
                                      .ReadOnlyProperty("fontSize", &Font::fontSize)
                                      .ReadOnlyProperty("lineHeight", &Font::lineHeight)
                                      .ReadOnlyProperty("dynamic", &Font::dynamic)
                                      .ReadOnlyProperty("advanceDots", &Font::advanceDots)
                                      .ReadOnlyProperty("glyphWidthDots", &Font::glyphWidthDots)
                                      .ReadOnlyProperty("glyphHeightDots", &Font::glyphHeightDots);
    return type;
}

// The world keeps ownership, so callers must not delete the pointer or carry it over to another
// world.
Font* Font::builtin() { return World::Current().Get<BuiltinFonts>().block.get(); }

}  // namespace engine
