/*
 * Converts between UTF-8 bytes and code points. Decoding and counting both step through
 * SequenceAt, so an index from CodePointsBefore matches a position in DecodeUtf8's result, even in
 * broken text. Encoding goes one code point at a time through AppendUtf8.
 */
#include "engine/ui/Utf8.h"

namespace engine {

namespace {
// Length of the valid sequence at s[i] and its value; 0 when the byte starts no valid sequence.
std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t extra;
    char32_t min;
    // The lead byte gives the number of continuation bytes, the first payload bits and the
    // smallest value that length may encode. E2 82 AC starts with 2, then becomes 0x82 and finally
    // 0x20AC.
    if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07, min = 0x10000;
    else return 0;
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is refused before any read past it.
    if (i + extra >= s.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view s, bool* invalid) {
    std::u32string out;
    out.reserve(s.size());
    bool bad = false;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = SequenceAt(s, i, cp);
        if (n == 0) {
            out.push_back(0xFFFD);
            bad = true;
            // Skips only the offending byte, so a valid character right after it survives: E2 41
            // gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    if (invalid) *invalid = bad;
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Replaced before the length is chosen, so the output is valid UTF-8 for any input value.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

std::size_t CodePointsBefore(std::string_view s, std::size_t byteOffset) {
    if (byteOffset > s.size()) byteOffset = s.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < byteOffset;) {
        char32_t cp = 0;
        const std::size_t n = SequenceAt(s, i, cp);
        // Must advance exactly as DecodeUtf8 does. An offset inside a sequence counts that whole
        // character: offset 1 in a two-byte character gives 1.
        i += n == 0 ? 1 : n;
        ++count;
    }
    return count;
}

}  // namespace engine
