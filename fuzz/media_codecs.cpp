// Fuzzes the decoders of the media files that bundles carry (PNG images, WAV sound): any bytes
// give a decoded result or a refusal with a reason, never a crash, and what decodes is
// consistent with the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/MediaCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    if (data[0] & 1) {
        auto image = engine::DecodePng(bytes, &error);
        if (!image) {
            if (error.empty()) std::abort();
            return 0;
        }
        if (image->width <= 0 || image->height <= 0) std::abort();
        if (image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) std::abort();
        // Small images go round the encoder: the same pixels must come back.
        if (image->rgba.size() <= 64 * 1024) {
            const std::string png = engine::EncodePng(image->width, image->height, image->rgba);
            if (png.empty()) std::abort();
            auto again = engine::DecodePng(png, &error);
            if (!again || again->width != image->width || again->height != image->height || again->rgba != image->rgba)
                std::abort();
        }
    } else {
        auto wav = engine::ParseWav(bytes, &error);
        if (!wav) {
            if (error.empty()) std::abort();
            return 0;
        }
        if (wav->channels <= 0 || wav->frequency <= 0 || wav->samples < 0) std::abort();
        if (wav->dataOffset > bytes.size() || wav->dataSize > bytes.size() - wav->dataOffset) std::abort();
        if (!(wav->length() >= 0.0f)) std::abort();
        if (wav->channels > 2) std::abort();
        // What parses converts: one float in [-1, 1] per whole sample of the data chunk.
        const std::string_view data(bytes.data() + wav->dataOffset, wav->dataSize);
        const std::vector<float> samples = engine::WavSamplesToFloat(*wav, data);
        if (samples.size() != data.size() / static_cast<std::size_t>(wav->bitsPerSample / 8)) std::abort();
        for (float f : samples)
            if (!(f >= -1.0f && f <= 1.0f)) std::abort();
        // A small mix goes round the 16-bit writer and parses back with its frame count.
        if (samples.size() <= 64 * 1024) {
            const std::string again = engine::EncodeWav16(samples, wav->channels, wav->frequency);
            auto back = engine::ParseWav(again, &error);
            if (!back || back->channels != wav->channels || back->samples != static_cast<std::int64_t>(samples.size()) / wav->channels)
                std::abort();
        }
    }
    return 0;
}
