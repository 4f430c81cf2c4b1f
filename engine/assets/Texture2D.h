#pragma once
// A decoded image: 8-bit RGBA pixels, rows from the bottom up as the engines address them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/MediaCodecs.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {

class Texture2D : public Object {
    ENGINE_OBJECT(Texture2D, Object)

    Texture2D() = default;
    Texture2D(int width, int height);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    // Row 0 is the bottom row.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    const std::vector<std::uint8_t>& rawData() const noexcept { return rgba_; }

    // From PNG bytes; false (texture unchanged) when they do not decode.
    bool LoadImage(const std::string& pngBytes, std::string* error = nullptr);
    // The two halves of LoadImage: the decode (rows put in texture order) touches no engine
    // object, so an asynchronous load runs it on a worker; Adopt takes its pixels.
    static std::optional<DecodedImage> DecodeRows(const std::string& pngBytes, std::string* error = nullptr);
    void Adopt(DecodedImage&& rows);
    std::string EncodeToPNG() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;  // bottom row first
};

} // namespace engine
