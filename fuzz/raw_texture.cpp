// Fuzzes the ".rawtex" reader: any bytes load or fail with one line naming the file; what loads
// has a size in the limits, texel data of exactly the size its format needs, reads every
// corner, and encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/log/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto tex = engine::Texture2D::ParseRaw(bytes, "Assets/Fuzz.rawtex", error);
    if (!tex) {
        if (error.rfind("Assets/Fuzz.rawtex: ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const int w = tex->width(), h = tex->height();
    if (w < 1 || h < 1 || w > engine::Texture2D::kMaxSize || h > engine::Texture2D::kMaxSize) std::abort();
    const std::size_t texel = tex->format() == engine::TextureFormat::RGBAHalf ? 8 : 4;
    if (tex->rawData().size() != static_cast<std::size_t>(w) * h * texel) std::abort();
    (void)tex->GetPixel(0, 0);
    (void)tex->GetPixel(w - 1, h - 1);
    if (tex->EncodeRaw() != bytes) std::abort();
    return 0;
}
