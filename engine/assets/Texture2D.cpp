/*
 * Stores texels in one byte vector, bottom row first, and converts between that layout and
 * colours, PNG and the raw texture form. The format decides the texel size, and with it every
 * offset into the vector. GetPixel and SetPixel go through the half-float conversions for RGBAHalf
 * and through 0..255 bytes for RGBA32. PNG rows are flipped on the way in and again on the way
 * out, while the raw form copies the vector unchanged behind a 20-byte header that ParseRaw checks
 * before it builds a texture.
 */
#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/MediaCodecs.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

// The function-local static builds the type description on the first call; later calls return the
// same reference.
const TypeInfo& Texture2D::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<Texture2D, Object>("Texture2D");
        b
         .ReadOnlyProperty("width", &Texture2D::width)
         .ReadOnlyProperty("height", &Texture2D::height)
         .ReadOnlyProperty("format", &Texture2D::format);
        return std::move(b).Done();
    }();
    return type;
}

// Works on the bit pattern: the sign is set aside, then the magnitude falls into one of four
// ranges, tested from the largest down. Each later branch relies on the earlier ones having
// returned.
std::uint16_t FloatToHalf(float value) {
    const std::uint32_t f = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (f >> 16) & 0x8000u;
    const std::uint32_t absBits = f & 0x7fffffffu;
    if (absBits >= 0x7f800000u)  // infinity or NaN (NaN keeps a quiet payload bit)
        return static_cast<std::uint16_t>(sign | 0x7c00u | (absBits > 0x7f800000u ? 0x200u : 0u));
    // 0x477ff000 is 65520, halfway between 65504, the largest finite half, and 65536. The tie goes
    // to infinity, and stopping here means the rounding below cannot carry into the infinity
    // exponent.
    if (absBits >= 0x477ff000u) return static_cast<std::uint16_t>(sign | 0x7c00u);  // rounds past 65504
    // 0x38800000 is 2^-14, the smallest normal half.
    if (absBits < 0x38800000u) {
        // Subnormal half (or zero): scale to units of 2^-24 and round to nearest even.
        const float a = std::bit_cast<float>(absBits);
        const float scaled = a * 16777216.0f;  // exact: a power-of-two scale
        // Under the default rounding mode nearbyint sends ties to even. A value just under 2^-14
        // may round up to 1024, which is 0x400, the bit pattern of the smallest normal half, so
        // the carry needs no special case.
        const auto n = static_cast<std::uint32_t>(std::nearbyint(scaled));
        return static_cast<std::uint16_t>(sign | n);
    }
    // Normal: rebias the exponent, round the 13 dropped mantissa bits to nearest even.
    std::uint32_t h = ((absBits >> 13) - (112u << 10));
    const std::uint32_t rest = absBits & 0x1fffu;
    // A carry out of the mantissa moves into the exponent, which is the correct next value.
    // Without rounding, 1.0f (0x3f800000) gives 0x1fc00 - 0x1c000 = 0x3c00.
    if (rest > 0x1000u || (rest == 0x1000u && (h & 1u))) ++h;
    return static_cast<std::uint16_t>(sign | h);
}

float HalfToFloat(std::uint16_t half) {
    const std::uint32_t sign = (static_cast<std::uint32_t>(half) & 0x8000u) << 16;
    const std::uint32_t exp = (half >> 10) & 0x1fu;
    const std::uint32_t mant = half & 0x3ffu;
    // Zero and subnormals have no implicit leading one: the value is mant * 2^-24. Negating the
    // float, not the integer, keeps negative zero.
    if (exp == 0) {
        const float v = static_cast<float>(mant) / 16777216.0f;
        return sign ? -v : v;
    }
    if (exp == 31) return std::bit_cast<float>(sign | 0x7f800000u | (mant << 13));
    // 112 is the difference of the exponent biases, 127 - 15. For 0x3c00 the exponent 15 becomes
    // 127, which is 1.0f.
    return std::bit_cast<float>(sign | ((exp + 112u) << 23) | (mant << 13));
}

namespace {

std::size_t BytesPerTexel(TextureFormat f) { return f == TextureFormat::RGBAHalf ? 8 : 4; }

// Takes long long so that a 32-bit size from a file header is compared at its full value and
// cannot turn negative.
bool SizeAllowed(long long w, long long h) {
    return w > 0 && h > 0 && w <= Texture2D::kMaxSize && h <= Texture2D::kMaxSize;
}

// Shifts put the low byte first whatever the byte order of the host; GetU32 is the reverse.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

std::uint32_t GetU32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // The cast through unsigned char stops bytes of 0x80 and above from sign-extending over the
    // higher ones. The caller makes sure that four bytes exist at the offset.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

} // namespace

// Makes an RGBA32 texture of zero bytes, with negative sides taken as 0. The data size reads
// width_ and height_, so they must stay declared before data_.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      data_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

std::unique_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    if (!SizeAllowed(width, height)) {
        Debug::LogError("Texture2D: refused size " + std::to_string(width) + "x" + std::to_string(height) +
                        " (each side 1.." + std::to_string(kMaxSize) + ")");
        return nullptr;
    }
    auto t = std::make_unique<Texture2D>();
    t->width_ = width;
    t->height_ = height;
    t->format_ = format;
    t->mipChain_ = mipChain;
    t->data_.assign(static_cast<std::size_t>(width) * height * BytesPerTexel(format), 0);
    return t;
}

Color Texture2D::GetPixel(int x, int y) const {
    // An empty texture has no edge texel to clamp to, and clamp needs a low bound no greater than
    // the high one.
    if (width_ == 0 || height_ == 0) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t texel = static_cast<std::size_t>(y) * width_ + x;
    if (format_ == TextureFormat::RGBAHalf) {
        const std::uint8_t* p = &data_[texel * 8];
        float c[4];
        for (int i = 0; i < 4; ++i) c[i] = HalfToFloat(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
        return {c[0], c[1], c[2], c[3]};
    }
    const std::uint8_t* p = &data_[texel * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t texel = static_cast<std::size_t>(y) * width_ + x;
    if (format_ == TextureFormat::RGBAHalf) {
        std::uint8_t* p = &data_[texel * 8];
        const float v[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < 4; ++i) {
            const std::uint16_t h = FloatToHalf(v[i]);
            p[2 * i] = static_cast<std::uint8_t>(h & 0xffu);
            p[2 * i + 1] = static_cast<std::uint8_t>(h >> 8);
        }
        return;
    }
    // Clamps first, then rounds to the nearest step: 0.5 becomes 127.5 and is stored as 128, so it
    // reads back as about 0.502.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::uint8_t* p = &data_[texel * 4];
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
}

// Adopt runs only after a successful decode, which is what leaves the texture unchanged on
// failure.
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
    // With a height of 3, texture row 0 is copied from PNG row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < image->height; ++y)
        std::copy_n(&image->rgba[static_cast<std::size_t>(image->height - 1 - y) * row], row, &rows.rgba[y * row]);
    return rows;
}

// The vector is taken as it is, so it must hold width * height * 4 bytes. mipChain_ and
// applyCount_ keep their values.
void Texture2D::Adopt(DecodedImage&& rows) {
    width_ = rows.width;
    height_ = rows.height;
    format_ = TextureFormat::RGBA32;
    data_ = std::move(rows.rgba);
}

std::string Texture2D::EncodeToPNG() const {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> topDown(row * height_);
    for (int y = 0; y < height_; ++y) {
        if (format_ == TextureFormat::RGBA32) {
            std::copy_n(&data_[static_cast<std::size_t>(y) * row], row, &topDown[(height_ - 1 - y) * row]);
            continue;
        }
        // Half-float rows cannot be copied whole: each texel is read as a colour and reduced to 8
        // bits a channel.
        for (int x = 0; x < width_; ++x) {
            const Color32 c = GetPixel(x, y);
            std::uint8_t* p = &topDown[(height_ - 1 - y) * row + static_cast<std::size_t>(x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return EncodePng(width_, height_, topDown);
}

std::string Texture2D::EncodeRaw() const {
    std::string out = "PTEX";
    PutU32(out, 1);
    PutU32(out, static_cast<std::uint32_t>(width_));
    PutU32(out, static_cast<std::uint32_t>(height_));
    PutU32(out, static_cast<std::uint32_t>(format_));
    out.append(data_.begin(), data_.end());
    return out;
}

std::unique_ptr<Texture2D> Texture2D::ParseRaw(const std::string& bytes, const std::string& path, std::string& error) {
    constexpr std::size_t kHeader = 20;
    auto fail = [&](const std::string& why) -> std::unique_ptr<Texture2D> {
        error = path + ": " + why;
        return nullptr;
    };
    // The length test comes first because the header reads below do no bounds checks of their own.
    if (bytes.size() < kHeader || bytes.compare(0, 4, "PTEX") != 0) return fail("not a raw texture (no PTEX header)");
    if (GetU32(bytes, 4) != 1) return fail("unsupported raw texture version " + std::to_string(GetU32(bytes, 4)));
    const std::uint32_t w = GetU32(bytes, 8), h = GetU32(bytes, 12);
    if (!SizeAllowed(w, h))
        return fail("bad size " + std::to_string(w) + "x" + std::to_string(h) + " (each side 1.." +
                    std::to_string(kMaxSize) + ")");
    auto format = EnumFromInt<TextureFormat>(GetU32(bytes, 16));
    if (!format) return fail("unknown texture format " + std::to_string(GetU32(bytes, 16)));
    // The size limit above keeps this product small: at most 16384 * 16384 * 8 bytes, or 2^31. A
    // 2x2 RGBAHalf texture expects 32 bytes, making a 52-byte file.
    const std::size_t expected = std::size_t{w} * h * BytesPerTexel(*format);
    // An exact match is needed, so both a cut file and one with trailing bytes are refused.
    if (bytes.size() - kHeader != expected)
        return fail("texel data is " + std::to_string(bytes.size() - kHeader) + " bytes, expected " +
                    std::to_string(expected));
    auto t = std::make_unique<Texture2D>();
    t->width_ = static_cast<int>(w);
    t->height_ = static_cast<int>(h);
    t->format_ = *format;
    t->data_.assign(bytes.begin() + kHeader, bytes.end());
    return t;
}

void RegisterRawTextureKind() {
    static bool done = false;
    if (done) return;
    done = true;
    // Raw textures are Texture2D assets too; the kind is named apart so PNGs keep theirs.
    RegisterParsedAssetKind<Texture2D>("RawTexture", ".rawtex", &Texture2D::ParseRaw);
}

} // namespace engine
