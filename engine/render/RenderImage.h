#pragma once
// The picture the debug renderer paints into: 8-bit RGBA pixels of a screen, addressed in
// screen pixels with y growing upwards (as the canvas places things), stored top row first
// (as PNG files keep them). Painting blends with the usual "source over" rule.
#include <cstdint>
#include <functional>
#include <string>
#include <limits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class RenderImage {
public:
    RenderImage() = default;
    // Sizes below 1 make an empty image.
    RenderImage(int width, int height, Color fill = Color::clear());

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    bool empty() const noexcept { return width_ <= 0 || height_ <= 0; }
    // Rows top to bottom, 4 bytes a pixel.
    const std::vector<std::uint8_t>& rgba() const noexcept { return rgba_; }

    // x from the left, y from the bottom; outside the image: clear black.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    // Blends `c` over the pixel by its alpha; nothing outside the image.
    void BlendPixel(int x, int y, Color c);

    void Fill(Color c);
    // Blends `c` over the pixels whose centres lie in [x0, x1) x [y0, y1).
    void FillRect(float x0, float y0, float x1, float y1, Color c);
    // The parallelogram origin + u * edgeU + v * edgeV for u, v in [0, 1): every pixel whose
    // centre lies inside gets shade(u, v) blended over it. Degenerate shapes paint nothing.
    using Shader = std::function<bool(float u, float v, Color& out)>;
    void FillParallelogram(Vector2 origin, Vector2 edgeU, Vector2 edgeV, const Shader& shade);
    void FillParallelogram(Vector2 origin, Vector2 edgeU, Vector2 edgeV, Color c);
    // While set, only pixels whose centres lie in [x0, x1) x [y0, y1) are drawn (the clip of a
    // mask); ClearClip lets every pixel be drawn again.
    void SetClip(float x0, float y0, float x1, float y1);
    void ClearClip();
    // A one-pixel line between two points (pixel coordinates).
    void DrawLine(Vector2 a, Vector2 b, Color c);

    // PNG bytes; empty for an empty image.
    std::string EncodePng() const;
    // Writes the PNG to `path` through a temporary file beside it and a rename, so a reader
    // never sees half a picture. False with *error set when it cannot.
    bool WritePng(const std::string& path, std::string* error = nullptr) const;

private:
    std::uint8_t* At(int x, int y) { return rgba_.data() + (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4; }
    const std::uint8_t* At(int x, int y) const {
        return rgba_.data() + (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
    }

    bool Clipped(int x, int y) const { return x < clipX0_ || y < clipY0_ || x >= clipX1_ || y >= clipY1_; }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
    int clipX0_ = 0, clipY0_ = 0;
    int clipX1_ = std::numeric_limits<int>::max(), clipY1_ = std::numeric_limits<int>::max();
};

}  // namespace engine
