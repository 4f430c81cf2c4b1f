/*
 * Converts between file bytes held in memory and plain pixels or samples. PNG work goes through
 * libpng's simplified API, while WAV headers are read and written by hand, byte by byte, so the
 * host's byte order doesn't matter for them. ParseWav validates the header and reports where the
 * sample data lies; the caller passes that range with the WavInfo to WavSamplesToFloat, which
 * relies on the bit depths ParseWav lets through. EncodeWav16 goes the other way and writes a
 * complete file.
 */
#include "engine/assets/MediaCodecs.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string* error) {
    // The simplified libpng API reports errors through the image struct, not longjmp.
    png_image image;
    // libpng needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // This reads only the header, which is enough to know the dimensions before any pixel memory
    // is allocated.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = std::string("not a PNG image (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    // Setting the format between the two read calls makes libpng convert to 8-bit RGBA.
    // PNG_IMAGE_SIZE depends on it too, so it must come before the resize.
    image.format = PNG_FORMAT_RGBA;
    // The limit bounds the allocation: 16384 x 16384 pixels at 4 bytes each is 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        if (error) *error = "PNG image size out of range";
        png_image_free(&image);
        return std::nullopt;
    }
    DecodedImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, matching the buffer size. On success libpng
    // releases its own read state, so no free follows.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        if (error) *error = std::string("damaged PNG image (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The cast comes first so that the product is computed in size_t rather than int. A longer
    // buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size needed; the second call then writes into a
    // string of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

namespace {
// Little-endian read; the caller must make sure that four bytes exist at `at`. Going through
// unsigned char stops bytes from 0x80 up being sign-extended over the others. Bytes 44 AC 00 00
// give 0xAC44, or 44100.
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

// Walks the chunk list from byte 12, remembers the format fields, stops at the first data chunk
// and only then judges the format. Chunks with other ids are skipped, and the size field of the
// RIFF header is not consulted.
std::optional<WavInfo> ParseWav(const std::string& bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<WavInfo> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return fail("not a WAV file");
    WavInfo info;
    bool haveFormat = false, haveData = false;
    int format = 0, blockAlign = 0, extSubFormat = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        // Held in 64 bits so that adding a size near 4 GiB to an offset can't wrap round in the
        // bounds check below.
        std::uint64_t size = U32(bytes, at + 4);
        std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) return fail("truncated WAV format chunk");
            format = U16(bytes, body);
            info.channels = U16(bytes, body + 2);
            // A rate of 2^31 or more turns negative here and is refused by the check for positive
            // values.
            info.frequency = static_cast<int>(U32(bytes, body + 4));
            blockAlign = U16(bytes, body + 12);
            info.bitsPerSample = U16(bytes, body + 14);
            // WAVE_FORMAT_EXTENSIBLE: cbSize (2), valid bits (2), channel mask (4), GUID (16).
            if (format == 0xFFFE && size >= 40 && body + 26 <= bytes.size()) extSubFormat = U16(bytes, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("WAV data before format");
            if (body + size > bytes.size()) return fail("truncated WAV data");
            info.dataOffset = body;
            info.dataSize = static_cast<std::size_t>(size);
            haveData = true;
            break;
        }
        // Chunks are padded to an even length: a 5-byte body at offset 20 puts the next chunk at
        // 26. A size running past the end simply ends the loop.
        at = body + static_cast<std::size_t>(size) + (size & 1);
    }
    if (!haveFormat) return fail("WAV file without format chunk");
    if (!haveData) return fail("WAV file without data chunk");
    if (format == 0xFFFE) {
        // The extensible header names the real format in the first two bytes of its GUID.
        if (extSubFormat == 0) return fail("truncated WAV extensible format");
        format = extSubFormat;
    }
    if (format != 1 && format != 3) return fail("unsupported WAV sample format");
    if (info.channels <= 0 || info.frequency <= 0 || blockAlign <= 0) return fail("bad WAV format values");
    // Only what the mixer can play: mono or stereo, whole-byte depths it converts.
    if (info.channels > 2) return fail("WAV files with more than 2 channels are not supported");
    const int bits = info.bitsPerSample;
    if (format == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail("unsupported WAV bit depth (PCM takes 8, 16, 24 or 32 bits)");
    if (format == 3 && bits != 32 && bits != 64) return fail("unsupported WAV bit depth (float takes 32 or 64 bits)");
    // Stereo 16-bit must give 2 x 2 = 4. This refuses samples padded into wider containers, which
    // WavSamplesToFloat would misread as it steps by bit depth alone.
    if (blockAlign != info.channels * (bits / 8)) return fail("WAV block size does not match channels and bit depth");
    if (info.frequency > 384000) return fail("WAV sample rate above 384000 Hz");
    info.floatSamples = format == 3;
    // Counts frames, not single values: 176400 bytes in blocks of 4 are 44100 samples per channel.
    // An incomplete last block is dropped.
    info.samples = static_cast<std::int64_t>(info.dataSize / static_cast<std::size_t>(blockAlign));
    return info;
}

std::vector<float> WavSamplesToFloat(const WavInfo& info, std::string_view bytes) {
    std::vector<float> out;
    const int width = info.bitsPerSample / 8;
    if (width <= 0 || info.channels <= 0) return out;
    // Here each channel's value counts separately, so stereo yields two floats per frame.
    const std::size_t count = bytes.size() / static_cast<std::size_t>(width);
    out.resize(count);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i, p += width) {
        float v = 0.0f;
        if (info.floatSamples) {
            if (width == 4) {
                std::uint32_t u = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
                float f;
                std::memcpy(&f, &u, 4);
                v = f;
            } else {
                std::uint64_t u = 0;
                for (int b = 7; b >= 0; --b) u = u << 8 | p[b];
                double d;
                std::memcpy(&d, &u, 8);
                v = static_cast<float>(d);
            }
            // Damaged files may carry NaN or huge values: never hand them to the mixer.
            if (!std::isfinite(v)) v = 0.0f;
            v = std::clamp(v, -1.0f, 1.0f);
        } else if (width == 1) {
            // 8-bit PCM is unsigned with silence at 128, so 0 becomes -1 and 255 becomes about
            // 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (width == 2) {
            v = static_cast<std::int16_t>(p[0] | p[1] << 8) / 32768.0f;
        } else if (width == 3) {
            // The three bytes go into the top of a 32-bit word, and shifting back down by 8
            // extends the sign: FF FF FF becomes 0xFFFFFF00, then -1.
            std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24) >> 8;
            v = static_cast<float>(s / 8388608.0);
        } else {
            std::int32_t s = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
            // Divided as a double because a float can't hold every 32-bit integer exactly.
            v = static_cast<float>(s / 2147483648.0);
        }
        out[i] = v;
    }
    return out;
}

std::string EncodeWav16(const std::vector<float>& interleaved, int channels, int frequency) {
    auto put32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::string& s, std::uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes a sample keep this even, so the data chunk needs no padding byte.
    const auto dataSize = static_cast<std::uint32_t>(interleaved.size() * 2);
    std::string s;
    s.reserve(44 + dataSize);
    s += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
    put32(s, 36 + dataSize);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, static_cast<std::uint16_t>(channels));
    put32(s, static_cast<std::uint32_t>(frequency));
    put32(s, static_cast<std::uint32_t>(frequency * channels * 2));
    put16(s, static_cast<std::uint16_t>(channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, dataSize);
    for (float f : interleaved) {
        const float c = std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps 1.0 within 16 bits; -1.0 becomes -32767. WavSamplesToFloat
        // divides by 32768, so full scale reads back slightly below 1.
        put16(s, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return s;
}

} // namespace engine
