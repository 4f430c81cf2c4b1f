/*
 * Reads and writes whole files, optionally enciphered, and converts user-data strings to and from
 * enciphered text. All four operations use the same static key and vector at the moment of the
 * call, so changing either makes earlier data unreadable until the old values are restored.
 * Failures differ by direction: reading returns nothing, writing a file throws, and enciphering a
 * string returns an empty one.
 */
#include "update/GameHelperFiles.h"

#include "update/AESUtil.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

// The cipher settings: the one place their defaults live. Data written with one key reads
// back only with the same key, so a game sets its own before it writes anything.
std::string GameHelperFiles::encryptKey = "Pennacrest-UserData-Key-2026-v01";
std::string GameHelperFiles::encryptIv = "Pennacrest-IV-01";

std::optional<std::string> GameHelperFiles::ReadFile(const std::string& path, bool isEncrypt) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    // The stream stands at the end, so its position is the size in bytes; a failed seek gives -1.
    // An empty file has length 0 and, read without the cipher, returns an empty string, which
    // callers can tell from nothing.
    const std::streamoff length = in.tellg();
    if (length < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    in.read(bytes.data(), length);
    if (in.gcount() != length) return std::nullopt;
    if (!isEncrypt) return bytes;
    auto plain = AESUtil::AESDecrypt(AESUtil::ToBytes(bytes), encryptKey, encryptIv);
    if (!plain) return std::nullopt;
    return AESUtil::ToString(*plain);
}

void GameHelperFiles::WriteFile(const std::string& path, const std::string& content, bool isEncrypt) {
    std::string bytes = content;
    if (isEncrypt) {
        // Enciphering happens before the file is opened, because opening truncates it: a cipher
        // failure leaves the existing file as it was.
        auto cipher = AESUtil::AESEncrypt(AESUtil::ToBytes(content), encryptKey, encryptIv);
        if (!cipher) throw std::runtime_error("WriteFile: the content could not be enciphered");
        bytes = AESUtil::ToString(*cipher);
    }
    if (path.empty()) throw std::runtime_error("WriteFile: the path is empty");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        throw std::runtime_error("WriteFile: cannot open \"" + path + "\": " + std::strerror(err));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, which flushes the buffer, so an error that shows up only then is also
    // reported.
    if (!out) throw std::runtime_error("WriteFile: cannot write \"" + path + "\"");
}

std::string GameHelperFiles::EncryptUserDataStr(const std::string& str) {
    auto cipher = AESUtil::AESEncrypt(AESUtil::ToBytes(str), encryptKey, encryptIv);
    return cipher ? AESUtil::parseByte2HexStr(*cipher) : std::string();
}

std::optional<std::string> GameHelperFiles::DecryptUserDataStr(const std::string& str) {
    // Undoes EncryptUserDataStr in reverse order: text to bytes first, then decipher.
    auto plain = AESUtil::AESDecrypt(AESUtil::parseHexStr2Byte(str), encryptKey, encryptIv);
    if (!plain) return std::nullopt;
    return AESUtil::ToString(*plain);
}

