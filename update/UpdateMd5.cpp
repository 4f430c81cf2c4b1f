/*
 * Both overloads end in one EVP_Digest call, whose raw bytes are then spelled out as two
 * characters each, 32 in all for MD5.
 */
#include "update/UpdateMd5.h"

#include <openssl/evp.h>

std::string UpdateMd5::Hex(std::string_view text) {
    return Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string UpdateMd5::Hex(const std::uint8_t* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3f gives '3', then 'f'.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}
