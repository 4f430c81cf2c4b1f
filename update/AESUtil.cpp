/*
 * Enciphers and deciphers byte arrays through OpenSSL's EVP calls and turns bytes into hexadecimal
 * text and back. Both cipher directions derive key and vector from text in the same way, so equal
 * texts on both sides are what makes a round trip work. Every call creates its own context and
 * shares no state. Cipher failures come back as nullopt, while malformed hexadecimal text throws.
 */
#include "update/AESUtil.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// The Chars sizes count UTF-16 units and govern padding; the Bytes sizes count UTF-8 bytes and
// govern the cut.
constexpr std::size_t kKeyChars = 32;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kIvChars = 16;
constexpr std::size_t kIvBytes = 16;
constexpr std::size_t kBlock = 16;
constexpr std::size_t kReadChunk = 1024;

// Length in UTF-16 units of UTF-8 text: the unit in which the scripts' padding counts.
// A four-byte sequence is a surrogate pair; continuation bytes add nothing.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Padding goes by units, the cut by bytes. Three characters of three bytes each are 3 units and 9
// bytes, so a key gets 29 blanks, and the resulting 38 bytes are cut to 32. The cut may fall
// inside a character.
AESUtil::Bytes AESUtil::DeriveKeyBytes(std::string_view text, std::size_t chars, std::size_t bytes) {
    std::string padded(text);
    const std::size_t units = Utf16Length(text);
    if (units < chars) padded.append(chars - units, ' ');
    if (padded.size() > bytes) padded.resize(bytes);
    return ToBytes(padded);
}

std::optional<AESUtil::Bytes> AESUtil::AESEncrypt(const Bytes& Data, std::string_view Key, std::string_view Vector) {
    const Bytes key = DeriveKeyBytes(Key, kKeyChars, kKeyBytes);
    const Bytes iv = DeriveKeyBytes(Vector, kIvChars, kIvBytes);
    // Valid UTF-8 has at least as many bytes as units, so it always fills the size. Malformed text
    // can fall short: sixteen lone 0xF0 bytes count as 32 units, get no blanks and leave 16 bytes.
    if (key.size() != kKeyBytes || iv.size() != kIvBytes) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 become
    // 32.
    Bytes out(Data.size() + kBlock);
    int written = 0;
    if (!Data.empty() &&
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, Data.data(), static_cast<int>(Data.size())) != 1)
        return std::nullopt;
    int tail = 0;
    // For empty input this call alone produces the output, one whole block of padding.
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

std::optional<AESUtil::Bytes> AESUtil::AESDecrypt(const Bytes& Data, std::string_view Key, std::string_view Vector) {
    // An empty or partial block can never be valid ciphertext.
    if (Data.empty() || Data.size() % kBlock != 0) return std::nullopt;
    const Bytes key = DeriveKeyBytes(Key, kKeyChars, kKeyBytes);
    const Bytes iv = DeriveKeyBytes(Vector, kIvChars, kIvBytes);
    if (key.size() != kKeyBytes || iv.size() != kIvBytes) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1)
        return std::nullopt;
    Bytes out(Data.size() + kBlock);
    std::size_t produced = 0;
    // Decrypt in bounded chunks so a large file never needs a second full-size buffer.
    for (std::size_t offset = 0; offset < Data.size(); offset += kReadChunk) {
        const std::size_t n = std::min(kReadChunk, Data.size() - offset);
        int written = 0;
        if (EVP_DecryptUpdate(ctx.get(), out.data() + produced, &written, Data.data() + offset,
                              static_cast<int>(n)) != 1)
            return std::nullopt;
        // OpenSSL holds back the latest block, since it may carry the padding: a first chunk of
        // 1024 bytes yields 1008. The write position must therefore follow this sum, not offset.
        produced += static_cast<std::size_t>(written);
    }
    int tail = 0;
    // Checks and strips the padding of the held block; a failure drops everything decrypted so
    // far.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + produced, &tail) != 1) return std::nullopt;
    out.resize(produced + static_cast<std::size_t>(tail));
    return out;
}

std::string AESUtil::parseByte2HexStr(const Bytes& buf) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(buf.size() * 2);
    for (std::uint8_t b : buf) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

AESUtil::Bytes AESUtil::parseHexStr2Byte(std::string_view hexStr) {
    Bytes out(hexStr.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = HexDigit(hexStr[2 * i]);
        const int lo = HexDigit(hexStr[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw std::invalid_argument("parseHexStr2Byte: \"" + std::string(hexStr.substr(2 * i, 2)) +
                                        "\" at position " + std::to_string(2 * i) +
                                        " is not a hexadecimal pair");
        // The first digit is the high half: "1F" gives 1 * 16 + 15 = 31.
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}
