/*
 * Registers the cipher, the hexadecimal conversions and the enciphered file operations for Lua.
 * The AESUtil entries are small lambdas that turn the script's string into bytes, call the C++
 * function and turn the result back into a string.
 */
#include "update/AESUtilBindings.h"

#include "core/GameHelper.h"
#include "script/Binding.h"
#include "update/AESUtil.h"
#include "update/GameHelperFiles.h"

#include <optional>
#include <string>

namespace {

// Keeps failure apart from an empty result: deciphering a lone padding block succeeds with an
// empty string, while an error stays nullopt.
std::optional<std::string> AsString(const std::optional<AESUtil::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return AESUtil::ToString(*bytes);
}

} // namespace

void BindAESUtil(lua_State* L) {
    using Str = const std::string&;
    script::Class<AESUtil>(L, "AESUtil")
        .StaticMethod("AESEncrypt", [](Str data, Str key, Str vector) {
            return AsString(AESUtil::AESEncrypt(AESUtil::ToBytes(data), key, vector));
        })
        .StaticMethod("AESDecrypt", [](Str data, Str key, Str vector) {
            return AsString(AESUtil::AESDecrypt(AESUtil::ToBytes(data), key, vector));
        })
        .StaticMethod("parseByte2HexStr", [](Str buf) { return AESUtil::parseByte2HexStr(AESUtil::ToBytes(buf)); })
        .StaticMethod("parseHexStr2Byte", [](Str hexStr) { return AESUtil::ToString(AESUtil::parseHexStr2Byte(hexStr)); });

    // GameHelper's operations that use the cipher with its key settings, on the one table.
    using G = GameHelperFiles;
    // The table carries GameHelper's name, but its members here are defined in GameHelperFiles, so
    // changes to them belong there.
    script::Class<GameHelper>(L, "GameHelper")
        .StaticField("encryptKey", &G::encryptKey)
        .StaticField("encryptIv", &G::encryptIv)
        .StaticMethod("ReadFile", &G::ReadFile)
        .StaticMethod("WriteFile", &G::WriteFile)
        .StaticMethod("EncryptUserDataStr", &G::EncryptUserDataStr)
        .StaticMethod("DecryptUserDataStr", &G::DecryptUserDataStr);
}
