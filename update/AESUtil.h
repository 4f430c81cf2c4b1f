#pragma once
// AES-256-CBC with PKCS#7 padding over byte arrays, keyed by text, plus the hexadecimal
// text form of byte arrays. Static, holds no key: callers pass the key and vector texts.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class AESUtil {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The ciphertext (a multiple of 16 bytes, at least 16), or nothing on any error.
    static std::optional<Bytes> AESEncrypt(const Bytes& Data, std::string_view Key, std::string_view Vector);
    // The plaintext, or nothing on any error (wrong key or vector, partial block, bad padding).
    static std::optional<Bytes> AESDecrypt(const Bytes& Data, std::string_view Key, std::string_view Vector);

    // Upper-case, two digits per byte, no separators.
    static std::string parseByte2HexStr(const Bytes& buf);
    // Either case; a trailing odd digit is ignored. Throws std::invalid_argument on a pair
    // that is not hexadecimal.
    static Bytes parseHexStr2Byte(std::string_view hexStr);

    // Key and vector bytes as the cipher uses them: the text padded on the right with blanks
    // to `chars` characters (UTF-16 units, as the scripts' strings count them), its UTF-8
    // form cut to `bytes` bytes. Exposed for tests and tools that must match it.
    static Bytes DeriveKeyBytes(std::string_view text, std::size_t chars, std::size_t bytes);

    static Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
    static std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
};
