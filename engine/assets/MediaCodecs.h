#pragma once
// Decoders of the media files that bundles carry: PNG images and WAV sound.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Any PNG colour type becomes 8-bit RGBA. nullopt and *error on a damaged or foreign file.
std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string* error);
// RGBA8 pixels (rows top to bottom) to PNG bytes; empty on failure.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

struct WavInfo {
    int channels = 0;
    int frequency = 0;
    int bitsPerSample = 0;
    std::int64_t samples = 0;  // per channel
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
    float length() const { return frequency > 0 ? static_cast<float>(static_cast<double>(samples) / frequency) : 0.0f; }
};

// RIFF/WAVE with PCM (format 1) or IEEE float (format 3) samples.
std::optional<WavInfo> ParseWav(const std::string& bytes, std::string* error);

} // namespace engine
