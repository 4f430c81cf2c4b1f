#pragma once
// Lowercase hexadecimal MD5 digests (OpenSSL EVP), for stamps and file checks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class UpdateMd5 {
public:
    static std::string Hex(std::string_view text);
    static std::string Hex(const std::uint8_t* data, std::size_t size);
};
