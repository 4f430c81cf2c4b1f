/*
 * Builds a sprite from a texture, rectangle and pivot, starts it with a two-triangle quad that
 * SetMesh can replace, and registers its read-only properties.
 */
#include "engine/assets/Sprite.h"

#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& Sprite::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<Sprite, Object>("Sprite");
        b
         .ReadOnlyProperty("texture", [](const Sprite& s) { return Ref<Texture2D>(s.texture()); })
         .ReadOnlyProperty("rect", &Sprite::rect)
         .ReadOnlyProperty("pivot", &Sprite::pivot)
         .ReadOnlyProperty("pixelsPerUnit", &Sprite::pixelsPerUnit);
        return std::move(b).Done();
    }();
    return type;
}

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    auto s = std::make_unique<Sprite>();
    s->texture_ = Ref<Texture2D>(texture);
    s->rect_ = rect;
    // Normalised to pixels: pivot (0.5, 0.5) on a 64x32 rectangle becomes (32, 16).
    s->pivot_ = {pivot.x * rect.width, pivot.y * rect.height};
    // NaN fails the comparison as well, so it also ends as 100.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->vertices_ = {{0, 0}, {rect.width, 0}, {rect.width, rect.height}, {0, rect.height}};
    // Both triangles run clockwise with y up: (0,0), (0,h), (w,h), then (w,h), (w,0), (0,0).
    s->triangles_ = {0, 3, 2, 2, 1, 0};
    return s;
}

void Sprite::SetMesh(std::vector<Vector2> vertices, std::vector<std::uint16_t> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
}

} // namespace engine
