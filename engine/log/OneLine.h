#pragma once
// Outside text placed in one log line (a parser's message quotes the bytes it stopped at, which
// may hold line breaks or other control characters): those are written as \n, \r, \t or \xNN, so
// an error stays one line and a damaged file cannot forge log lines.
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

inline std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += ch;
    }
    return out;
}

} // namespace engine
