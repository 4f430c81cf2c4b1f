#include "ui/ChineseConvertLetter.h"

#include <iconv.h>

#include <array>

#include "engine/log/Debug.h"
#include "engine/ui/Utf8.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // iconv_open's failure value

struct LetterRange {
    char letter;
    unsigned from, to;
};

// Ranges of the first-level hanzi by the initial of their pinyin. I, U and V start no syllable;
// the codes between the end of X and the start of Y belong to no letter.
constexpr std::array<LetterRange, 23> kRanges{{
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
}};

}  // namespace

ChineseConvertLetter::ChineseConvertLetter() {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == kNoConverter) {
        engine::Debug::LogError("ChineseConvertLetter: no CP936 converter; Chinese characters give \"?\"");
        return;
    }
    cd_ = cd;
}

ChineseConvertLetter::~ChineseConvertLetter() {
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

ChineseConvertLetter* ChineseConvertLetter::GetInstance() {
    static ChineseConvertLetter instance;
    return &instance;
}

char ChineseConvertLetter::LetterOfCode(unsigned code) {
    for (const LetterRange& r : kRanges)
        if (code >= r.from && code <= r.to) return r.letter;
    return '?';
}

std::string ChineseConvertLetter::Encode(char32_t cp) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));  // ASCII is itself in code page 936
    std::string in;
    engine::AppendUtf8(in, cp);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!cd_) return {};
    auto cd = static_cast<iconv_t>(cd_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[8];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    // A character the code page lacks fails the call (EILSEQ): no bytes for it.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
    const std::size_t n = sizeof out - outLeft;
    if (n != 1 && n != 2) return {};
    return std::string(out, n);
}

std::string ChineseConvertLetter::GetSpellCode(std::string_view CnStr) {
    std::string result;
    const std::u32string cps = engine::DecodeUtf8(CnStr);
    result.reserve(cps.size());
    for (char32_t cp : cps) {
        const std::string bytes = Encode(cp);
        if (bytes.size() == 1) {
            // Code page 936's single bytes are ASCII (and the euro sign at 0x80 where a converter
            // has it): only a-z change case; anything else is the character itself.
            const auto b = static_cast<unsigned char>(bytes[0]);
            if (b < 0x80)
                result += static_cast<char>(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b);
            else
                engine::AppendUtf8(result, cp);
        } else if (bytes.size() == 2) {
            result += LetterOfCode(static_cast<unsigned char>(bytes[0]) * 256u + static_cast<unsigned char>(bytes[1]));
        } else {
            result += '?';
        }
    }
    return result;
}
