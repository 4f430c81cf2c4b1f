#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/Utf8.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/ChineseConvertLetter.h"
#include "ui/UIBindings.h"

namespace {

ChineseConvertLetter& Converter() { return *ChineseConvertLetter::GetInstance(); }

// Output and exit status of a shell command.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

std::string TempFile(const std::string& name, const std::string& content) {
    const std::string path = std::string(::testing::TempDir()) + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(ChineseConvertLetterTest, SpellCodesByCodePoint) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"中国人abc1", "ZGRABC1"},
        {"石头巨人", "STJR"},
        {"", ""},
        {"Hello, World! 09", "HELLO, WORLD! 09"},
        // The first character of each letter's range, and the last of A and Z.
        {"啊澳芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝座", "AABCDEFGHJKLMNOPQRSTWXYZZ"},
        // Between the end of X (D188) and the start of Y (D1B9): 选 D1A1, 迅 D1B8.
        {"选迅", "??"},
        // Two-byte codes outside the table: second-level hanzi, GBK extensions, full-width and
        // kana, Latin with diacritics.
        {"亍丂ａ①あü", "??????"},
        // No code page 936 form: Hangul, emoji, a character past the table, U+FFFD itself.
        {"한😀鿿\xEF\xBF\xBD", "????"},
        // Broken UTF-8 is U+FFFD per byte, so one "?" each.
        {"a\xFF\xC0\x80z", "A???Z"},
        // The one-byte euro sign stays itself.
        {"€", "€"},
    };
    for (const Case& c : cases) EXPECT_EQ(Converter().GetSpellCode(c.in), c.out) << c.in;
}

TEST(ChineseConvertLetterTest, RangeEdgesAndTheGap) {
    struct Case {
        unsigned code;
        char letter;
    };
    const Case cases[] = {{0xB0A0, '?'}, {0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xBBF6, 'H'}, {0xBBF7, 'J'},
                          {0xC5BD, 'O'}, {0xCEF3, 'W'}, {0xD188, 'X'}, {0xD189, '?'}, {0xD1B8, '?'}, {0xD1B9, 'Y'},
                          {0xD7F9, 'Z'}, {0xD7FA, '?'}, {0x0000, '?'}, {0xFFFF, '?'}};
    for (const Case& c : cases) EXPECT_EQ(ChineseConvertLetter::LetterOfCode(c.code), c.letter) << std::hex << c.code;
}

// The converter's bytes agree with the system's iconv command, character by character.
TEST(ChineseConvertLetterTest, EncodingMatchesTheIconvCommand) {
    const std::string encodable = "中国人石头巨人啊澳芭座选迅亍丂ａ①あü€aZ9 ~";
    const std::u32string cps = engine::DecodeUtf8(encodable);
    std::string lines;
    for (char32_t cp : cps) {
        engine::AppendUtf8(lines, cp);
        lines += '\n';
    }
    int status = 0;
    const std::string path = TempFile("spell_code_fixture.txt", lines);
    const std::string bytes = RunCommand("iconv -f UTF-8 -t CP936 < '" + path + "'", status);
    ASSERT_EQ(status, 0) << "iconv command failed";
    // GBK trail bytes are 0x40..0xFE, so a newline always ends a line.
    std::vector<std::string> expected;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            expected.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    ASSERT_EQ(expected.size(), cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) EXPECT_EQ(Converter().Encode(cps[i]), expected[i]) << "character " << i;

    // What the command refuses has no bytes here either.
    for (const char* refused : {"한", "😀", "鿿"}) {
        RunCommand("printf '%s' '" + std::string(refused) + "' | iconv -f UTF-8 -t CP936 >/dev/null 2>&1", status);
        EXPECT_NE(status, 0) << refused;
        EXPECT_EQ(Converter().Encode(engine::DecodeUtf8(refused)[0]), "") << refused;
    }
}

TEST(ChineseConvertLetterTest, FromLua) {
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    lua.DoString(R"(
        local c = ChineseConvertLetter.GetInstance()
        assert(c == ChineseConvertLetter.GetInstance())
        result = c:GetSpellCode("石头巨人 Golem")
    )");
    lua_getglobal(lua.L(), "result");
    EXPECT_STREQ(lua_tostring(lua.L(), -1), "STJR GOLEM");
}

}  // namespace
