// Fuzzes the decoders of the media files that bundles carry (PNG images, WAV sound): any bytes
// give a decoded result or a refusal with a reason, never a crash, and what decodes is
// consistent with the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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
    }
    return 0;
}
