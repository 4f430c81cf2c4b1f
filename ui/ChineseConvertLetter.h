#pragma once
// ChineseConvertLetter: the initial letters of a Chinese text's pinyin, for sorting and searching
// names ("石头巨人" -> "STJR"). Each character is looked up by where its two-byte GBK (code page
// 936) code falls: the first-level hanzi are stored in pinyin order, so ranges give the letter.
// Characters that encode to one byte are kept, upper-cased; everything else gives "?".
#include <mutex>
#include <string>
#include <string_view>

class ChineseConvertLetter {
public:
    ChineseConvertLetter();
    ~ChineseConvertLetter();
    ChineseConvertLetter(const ChineseConvertLetter&) = delete;
    ChineseConvertLetter& operator=(const ChineseConvertLetter&) = delete;

    // Created on first use; holds no state beyond the converter.
    static ChineseConvertLetter* GetInstance();

    // One letter (or "?", or the one-byte character upper-cased) per code point of `CnStr`;
    // broken UTF-8 counts as U+FFFD, which gives "?".
    std::string GetSpellCode(std::string_view CnStr);

    // The letter of a two-byte GBK code (first byte * 256 + second), '?' outside the ranges.
    static char LetterOfCode(unsigned code);
    // The GBK bytes of one code point: 1 or 2 bytes, or empty when it has none.
    std::string Encode(char32_t cp);

private:
    std::mutex mutex_;
    void* cd_ = nullptr;  // iconv_t; null when the converter could not be opened
};
