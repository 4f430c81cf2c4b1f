#include "engine/assets/MediaCodecs.h"

#include <png.h>

#include <cstring>

namespace engine {

std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string* error) {
    // The simplified libpng API reports errors through the image struct, not longjmp.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = std::string("not a PNG image (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        if (error) *error = "PNG image size out of range";
        png_image_free(&image);
        return std::nullopt;
    }
    DecodedImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        if (error) *error = std::string("damaged PNG image (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

namespace {
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
} // namespace

std::optional<WavInfo> ParseWav(const std::string& bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<WavInfo> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return fail("not a WAV file");
    WavInfo info;
    bool haveFormat = false, haveData = false;
    int format = 0, blockAlign = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        std::uint64_t size = U32(bytes, at + 4);
        std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) return fail("truncated WAV format chunk");
            format = U16(bytes, body);
            info.channels = U16(bytes, body + 2);
            info.frequency = static_cast<int>(U32(bytes, body + 4));
            blockAlign = U16(bytes, body + 12);
            info.bitsPerSample = U16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("WAV data before format");
            if (body + size > bytes.size()) return fail("truncated WAV data");
            info.dataOffset = body;
            info.dataSize = static_cast<std::size_t>(size);
            haveData = true;
            break;
        }
        at = body + static_cast<std::size_t>(size) + (size & 1);
    }
    if (!haveFormat) return fail("WAV file without format chunk");
    if (!haveData) return fail("WAV file without data chunk");
    if (format != 1 && format != 3 && format != 0xFFFE) return fail("unsupported WAV sample format");
    if (info.channels <= 0 || info.frequency <= 0 || blockAlign <= 0) return fail("bad WAV format values");
    info.samples = static_cast<std::int64_t>(info.dataSize / static_cast<std::size_t>(blockAlign));
    return info;
}

} // namespace engine
