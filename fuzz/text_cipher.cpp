// Fuzzes the text cipher and the JSON difference, which read saves and user data from disk:
// any input must give a result or a clear refusal, never a crash, and what deciphers must
// encipher back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/GameHelper.h"
#include "engine/log/Debug.h"
#include "update/AESUtil.h"

// JsonParse logs every difference: keep the fuzzer's output readable.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        AESUtil::Bytes bytes;
        try {
            bytes = AESUtil::parseHexStr2Byte(text);
        } catch (const std::invalid_argument&) {
            return 0;
        }
        if (bytes.size() != text.size() / 2) std::abort();
        std::string upper = text.substr(0, bytes.size() * 2);
        for (char& c : upper)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        if (AESUtil::parseByte2HexStr(bytes) != upper) std::abort();
        break;
    }
    case 1: {
        const AESUtil::Bytes cipher = AESUtil::ToBytes(text);
        auto plain = AESUtil::AESDecrypt(cipher, "fuzz key", "fuzz vector");
        if (!plain) return 0;
        auto again = AESUtil::AESEncrypt(*plain, "fuzz key", "fuzz vector");
        if (!again || *again != cipher) std::abort();
        break;
    }
    default: {
        const std::size_t cut = text.find('\n');
        if (cut == std::string::npos) return 0;
        try {
            GameHelper::JsonParse(text.substr(0, cut), text.substr(cut + 1));
        } catch (const std::invalid_argument&) {
        }
        break;
    }
    }
    return 0;
}
