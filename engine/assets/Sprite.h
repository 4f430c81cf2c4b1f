#pragma once
// A rectangle of a texture with a pivot and an optional polygon mesh. Several sprites of
// one sheet are sub-assets of their texture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Object.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Sprite : public Object {
    ENGINE_OBJECT(Sprite, Object)

    Sprite() = default;
    // pivot is normalised (0..1 over the rectangle); pixelsPerUnit as the engines default.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100.0f);

    Texture2D* texture() const { return texture_.get(); }
    Rect rect() const noexcept { return rect_; }
    Vector2 pivot() const noexcept { return pivot_; }  // in pixels from the rectangle's corner
    float pixelsPerUnit() const noexcept { return pixelsPerUnit_; }
    // Polygon mesh in pixels relative to the rectangle; a quad when none was authored.
    const std::vector<Vector2>& vertices() const noexcept { return vertices_; }
    const std::vector<std::uint16_t>& triangles() const noexcept { return triangles_; }
    void SetMesh(std::vector<Vector2> vertices, std::vector<std::uint16_t> triangles);

private:
    Ref<Texture2D> texture_;
    Rect rect_{};
    Vector2 pivot_{};
    float pixelsPerUnit_ = 100.0f;
    std::vector<Vector2> vertices_;
    std::vector<std::uint16_t> triangles_;
};

} // namespace engine
