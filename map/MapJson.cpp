/*
 * Supplies the non-template half of the JSON reader and writer: number conversion, range and kind
 * checks, error wording, and parsing and dumping of text. The readers return false and put a bare
 * reason in why, to which the templates in the header add the field's path. Malformed text is
 * caught here and turned into an error string, so ParseDocument's callers need not handle parse
 * exceptions.
 */
#include "map/MapJson.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/log/Debug.h"

namespace mapjson {

// Widening 0.1f directly would be written as 0.10000000149011612. Printing the shortest float
// text, "0.1", and parsing that as a double makes the file say 0.1.
double FloatForJson(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[32];
    // One byte is held back because to_chars writes no terminator and strtod needs one.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

std::string KindName(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a fractional number";
    case json::value_t::string: return "a string";
    // The length is included so that a size error explains itself: "expected an array of 3
    // numbers, got an array of 2".
    case json::value_t::array: return "an array of " + std::to_string(j.size());
    case json::value_t::object: return "an object";
    default: return "something else";
    }
}

std::string PrintableKey(const std::string& key) {
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7f) return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
    return key;
}

bool ReadInt(const json& j, int& out, std::string& why) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit
        // number would become -1 and pass the range test.
        if (j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                   : (j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                      j.get<std::int64_t>() <= std::numeric_limits<int>::max())) {
            out = static_cast<int>(j.get<std::int64_t>());
            return true;
        }
        why = "integer out of range";
        return false;
    }
    // A number written as 1.0 is refused too, because the parser stores it as a fraction.
    why = "expected an integer, got " + KindName(j);
    return false;
}

bool ReadFloat(const json& j, float& out, std::string& why) {
    if (!j.is_number()) {
        why = "expected a number, got " + KindName(j);
        return false;
    }
    const double d = j.get<double>();
    const float f = static_cast<float>(d);
    // The test is on the narrowed value, since 1e39 is finite as a double but not as a float.
    if (!std::isfinite(f)) {
        why = "number out of range";
        return false;
    }
    out = f;
    return true;
}

// parts must have room for count floats. On failure the elements before the bad one have already
// been written.
bool ReadFloats(const json& j, float* parts, int count, std::string& why) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(count)) {
        why = "expected an array of " + std::to_string(count) + " numbers, got " + KindName(j);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!ReadFloat(j[static_cast<std::size_t>(i)], parts[i], why)) {
            why = "[" + std::to_string(i) + "]: " + why;
            return false;
        }
    }
    return true;
}

bool ReadCurve(const json& j, const std::string& path, engine::AnimationCurve& out, std::string& why) {
    std::string error;
    if (engine::AnimationCurve::FromJson(j, "curve", path, out, error)) return true;
    // The curve reader names a label of its own; keep its reason only.
    const auto p = error.find("\": ");
    // Skips the closing quote, the colon and the space, three characters; an error without that
    // mark is kept whole.
    why = p == std::string::npos ? error : error.substr(p + 3);
    // The reason may quote a key from the file: keep control characters out of the line.
    std::string clean;
    for (char c : why) {
        // Where char is signed, UTF-8 bytes would be negative and count as control characters
        // without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            clean += buf;
        } else {
            clean += c;
        }
    }
    why = std::move(clean);
    return false;
}

bool ParseDocument(const std::string& text, json& out, std::string& error) {
    try {
        out = json::parse(text);
        // This type is caught before its base class because only it carries the byte position.
        return true;
    } catch (const json::parse_error& e) {
        error = "(document): malformed JSON at byte " + std::to_string(e.byte);
    } catch (const json::exception&) {
        error = "(document): malformed JSON";
    }
    return false;
}

std::string Dump(const ordered_json& j) {
    return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

void LogLoadError(const std::string& fileName, const std::string& error) {
    engine::Debug::LogError("Failed to load \"" + fileName + "\": " + error);
}

} // namespace mapjson
