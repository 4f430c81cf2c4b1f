#pragma once
// A decoded image, rows from the bottom up as the engines address them. Two pixel formats:
// RGBA32 (8 bits a channel) and RGBAHalf (IEEE binary16 a channel, for data textures such as
// baked animation maps). ".rawtex" files carry either format as they are in memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/MediaCodecs.h"
#include "engine/core/Object.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Color.h"

namespace engine {

#define ENGINE_TEXTURE_FORMAT_VALUES(x) x(RGBA32, = 4) x(RGBAHalf, = 17)
ENGINE_ENUM(TextureFormat, ENGINE_TEXTURE_FORMAT_VALUES);

// IEEE 754 binary16, round to nearest even (overflow to infinity, NaN kept).
std::uint16_t FloatToHalf(float value);
float HalfToFloat(std::uint16_t half);

class Texture2D : public Object {
    ENGINE_OBJECT(Texture2D, Object)

    // Largest side a texture may have; larger or non-positive sizes are refused.
    static constexpr int kMaxSize = 16384;

    Texture2D() = default;
    Texture2D(int width, int height);
    // Null (after an error naming the size) when a side is <= 0 or > kMaxSize.
    static std::unique_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    TextureFormat format() const noexcept { return format_; }
    bool mipChain() const noexcept { return mipChain_; }
    // Row 0 is the bottom row. Reads clamp to the edge; writes outside are ignored.
    // RGBAHalf stores each channel rounded to binary16, so a read gives the rounded value.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    // Uploads to the GPU in a real engine; here it counts, so callers can check they called it.
    void Apply() { ++applyCount_; }
    int applyCount() const noexcept { return applyCount_; }
    // RGBA32: 4 bytes a texel. RGBAHalf: 8 bytes a texel, each channel little-endian binary16.
    const std::vector<std::uint8_t>& rawData() const noexcept { return data_; }
    std::string GetRawTextureData() const { return {data_.begin(), data_.end()}; }

    // From PNG bytes; false (texture unchanged) when they do not decode. Makes it RGBA32.
    bool LoadImage(const std::string& pngBytes, std::string* error = nullptr);
    // The two halves of LoadImage: the decode (rows put in texture order) touches no engine
    // object, so an asynchronous load runs it on a worker; Adopt takes its pixels (RGBA32).
    static std::optional<DecodedImage> DecodeRows(const std::string& pngBytes, std::string* error = nullptr);
    void Adopt(DecodedImage&& rows);
    std::string EncodeToPNG() const;

    // ".rawtex": "PTEX", then little-endian u32 version (1), width, height, format (the
    // TextureFormat value), then the texels as GetRawTextureData gives them.
    std::string EncodeRaw() const;
    // Null with `error` naming `path` when the bytes are not a whole, valid raw texture.
    static std::unique_ptr<Texture2D> ParseRaw(const std::string& bytes, const std::string& path, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    int applyCount_ = 0;
    std::vector<std::uint8_t> data_;  // bottom row first
};

// The asset kind and bundle loader of ".rawtex" files. Idempotent.
void RegisterRawTextureKind();

} // namespace engine
