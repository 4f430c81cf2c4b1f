// Fuzzes pinyin initials: any bytes (names typed by other players) go through the UTF-8
// decoder and the code page converter. Nothing may crash, and the result has one letter per
// code point, except one-byte characters past ASCII, which are kept as they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log/Debug.h"
#include "engine/ui/Utf8.h"
#include "ui/ChineseConvertLetter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string code = ChineseConvertLetter::GetInstance()->GetSpellCode(text);
    const std::u32string in = engine::DecodeUtf8(text);
    const std::u32string out = engine::DecodeUtf8(code);
    if (out.size() != in.size()) std::abort();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char32_t c = out[i];
        const bool letter = (c >= 'A' && c <= 'Z') || c == '?';
        const bool kept = c == in[i] && !(c >= 'a' && c <= 'z');
        if (!letter && !kept) std::abort();
    }
    return 0;
}
