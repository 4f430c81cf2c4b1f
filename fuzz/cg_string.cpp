// Fuzzes the caption file reader (packaged and hot-update content): any bytes read without a
// crash; every key is valid UTF-8 without "|", "=" or white space at either end, and every
// value is valid UTF-8 without "|" or "="; each warning and error names the file or quotes an
// entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/log/Debug.h"
#include "engine/ui/Utf8.h"
#include "timeline/TimelineStore.h"

namespace {

bool ValidUtf8(const std::string& s) {
    bool invalid = false;
    engine::DecodeUtf8(s, &invalid);
    return !invalid;
}

bool OuterSpace(const std::u32string& k) {
    auto space = [](char32_t c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    };
    return !k.empty() && (space(k.front()) || space(k.back()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CaptionFile f = ParseCGString(bytes, "Data/CGString/Fuzz.txt");
    for (const auto& [key, value] : f.strings) {
        if (!ValidUtf8(key) || !ValidUtf8(value)) std::abort();
        if (key.find_first_of("|=") != std::string::npos || value.find_first_of("|=") != std::string::npos) std::abort();
        if (OuterSpace(engine::DecodeUtf8(key))) std::abort();
    }
    for (const std::string& w : f.warnings)
        if (w.rfind("error text:", 0) != 0 && w.find("Data/CGString/Fuzz.txt") == std::string::npos) std::abort();
    for (const std::string& e : f.errors)
        if (e.find("Data/CGString/Fuzz.txt") == std::string::npos) std::abort();
    if (f.warnings.size() + f.strings.size() + f.errors.size() > size + 2) std::abort();
    return 0;
}
