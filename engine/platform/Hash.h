#pragma once
// Digests as lowercase hexadecimal text: the one form the content stamps, the texture checks
// and the scripts' GetMD5 all compare.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

namespace engine {

// Lowercase hexadecimal of raw bytes ("0aff...").
std::string HexLower(const std::uint8_t* data, std::size_t size);

// MD5 of `bytes`; empty when the digest is unavailable (a crypto provider without MD5).
std::string Md5Hex(std::string_view bytes);

// MD5 of what is left in the stream (from its position to its end), read in pieces; empty
// when reading fails before the end.
std::string Md5HexOfStream(std::istream& in);

// MD5 of a file's content, read in pieces; empty when the file cannot be read.
std::string Md5HexOfFile(const std::filesystem::path& path);

} // namespace engine
