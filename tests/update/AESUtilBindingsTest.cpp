/*
 * Runs the AES and hex functions inside a Lua state: one script checks round trips, nil results
 * and error text with its own asserts, and a second leaves ciphertext in a global for C++ to
 * decrypt.
 */
#include "update/AESUtil.h"
#include "update/AESUtilBindings.h"

#include "script/LuaState.h"

#include <gtest/gtest.h>

TEST(AESUtilBindingsTest, ScriptsCipherByteStringsAndSeeErrors) {
    script::LuaState state;
    BindAESUtil(state.L());
    // The checks are Lua asserts, so they count here only because DoString is expected to turn a
    // script error into a C++ exception.
    EXPECT_NO_THROW(state.DoString(R"(
        local key, iv = "k", "v"
        local c = AESUtil.AESEncrypt("", key, iv)
        assert(#c == 16)
        assert(AESUtil.AESDecrypt(c, key, iv) == "")
        local data = "bytes\0with\255zero"
        c = AESUtil.AESEncrypt(data, key, iv)
        assert(AESUtil.AESDecrypt(c, key, iv) == data)
        assert(AESUtil.AESDecrypt(c:sub(1, 15), key, iv) == nil)
        assert(AESUtil.AESDecrypt("", key, iv) == nil)
        assert(AESUtil.parseByte2HexStr("\10\255") == "0AFF")
        assert(AESUtil.parseHexStr2Byte("0aff") == "\10\255")
        assert(AESUtil.parseHexStr2Byte("0AF") == "\10")
        local ok, err = pcall(AESUtil.parseHexStr2Byte, "0AzZ")
        assert(not ok and err:find('"zZ" at position 2 is not a hexadecimal pair', 1, true), err)
    )"));
    // What a script enciphers, C++ deciphers.
    state.DoString(R"(cipher = AESUtil.AESEncrypt("from lua", "key", "iv"))");
    lua_getglobal(state.L(), "cipher");
    std::size_t n = 0;
    // Ciphertext may contain zero bytes, so the length has to come from Lua. The pointer belongs
    // to the Lua string, which stays on the stack until the bytes are copied.
    const char* p = lua_tolstring(state.L(), -1, &n);
    auto plain = AESUtil::AESDecrypt(AESUtil::Bytes(p, p + n), "key", "iv");
    ASSERT_TRUE(plain);
    EXPECT_EQ(AESUtil::ToString(*plain), "from lua");
}
