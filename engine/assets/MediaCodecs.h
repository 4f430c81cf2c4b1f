#pragma once
// Decoders of the media files that bundles carry: PNG images and WAV sound.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    bool floatSamples = false;  // IEEE float, else integer PCM
    float length() const { return frequency > 0 ? static_cast<float>(static_cast<double>(samples) / frequency) : 0.0f; }
};

// RIFF/WAVE with PCM (format 1) or IEEE float (format 3) samples, plain or in the extensible
// header: 1 or 2 channels; PCM of 8, 16, 24 or 32 bits, float of 32 or 64 bits; a block size of
// channels x bytes per sample. Anything else is refused with the reason in *error.
std::optional<WavInfo> ParseWav(const std::string& bytes, std::string* error);
// The interleaved samples of `bytes` (the data chunk of a parsed file) as floats in [-1, 1].
// A trailing partial sample is dropped; non-finite floats become 0.
std::vector<float> WavSamplesToFloat(const WavInfo& info, std::string_view bytes);
// Interleaved float samples (clipped to [-1, 1]) as a 16-bit PCM WAV file.
std::string EncodeWav16(const std::vector<float>& interleaved, int channels, int frequency);

} // namespace engine
