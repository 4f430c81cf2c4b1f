#pragma once
// UTF-8 to code points and back. Text layout, rich-text patterns and character indices all
// count code points, so every layer decodes the same way: a broken or overlong sequence, a
// surrogate or a value past U+10FFFF becomes one U+FFFD per offending byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Code points of `s`. When `invalid` is given it is set to whether anything was replaced.
std::u32string DecodeUtf8(std::string_view s, bool* invalid = nullptr);
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view s);
// Code points in the first `byteOffset` bytes of `s` (a match offset turned into an index).
std::size_t CodePointsBefore(std::string_view s, std::size_t byteOffset);

}  // namespace engine
