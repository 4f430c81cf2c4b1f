#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/MediaCodecs.h"
#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& Texture2D::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<Texture2D, Object>("Texture2D");
        b
         .ReadOnlyProperty("width", &Texture2D::width)
         .ReadOnlyProperty("height", &Texture2D::height);
        return std::move(b).Done();
    }();
    return type;
}

Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      rgba_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

Color Texture2D::GetPixel(int x, int y) const {
    if (width_ == 0 || height_ == 0) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
}

bool Texture2D::LoadImage(const std::string& pngBytes, std::string* error) {
    auto rows = DecodeRows(pngBytes, error);
    if (!rows) return false;
    Adopt(std::move(*rows));
    return true;
}

std::optional<DecodedImage> Texture2D::DecodeRows(const std::string& pngBytes, std::string* error) {
    auto image = DecodePng(pngBytes, error);
    if (!image) return std::nullopt;
    // PNG rows run top down; textures are addressed from the bottom row.
    const std::size_t row = static_cast<std::size_t>(image->width) * 4;
    DecodedImage rows{image->width, image->height, std::vector<std::uint8_t>(image->rgba.size())};
    for (int y = 0; y < image->height; ++y)
        std::copy_n(&image->rgba[static_cast<std::size_t>(image->height - 1 - y) * row], row, &rows.rgba[y * row]);
    return rows;
}

void Texture2D::Adopt(DecodedImage&& rows) {
    width_ = rows.width;
    height_ = rows.height;
    rgba_ = std::move(rows.rgba);
}

std::string Texture2D::EncodeToPNG() const {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> topDown(rgba_.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(&rgba_[static_cast<std::size_t>(height_ - 1 - y) * row], row, &topDown[y * row]);
    return EncodePng(width_, height_, topDown);
}

} // namespace engine
