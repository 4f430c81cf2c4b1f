/*
 * Holds the AES-256-CBC code to the openssl command line as an independent reference, then checks
 * malformed input, wrong keys and the hex conversions. KeyCases pairs key and vector strings with
 * hand-written expected bytes. The derivation test compares those bytes directly, and the
 * encryption test passes them to openssl, so a derivation error cannot hide by appearing on both
 * sides. An openssl program must be reachable from the shell.
 */
#include "update/AESUtil.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace fs = std::filesystem;
using Bytes = AESUtil::Bytes;

namespace {

std::string Hex(const Bytes& b) { return AESUtil::parseByte2HexStr(b); }

// A file that cannot be opened reads as empty rather than raising, so OpensslEnc also checks the
// exit code.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Runs the openssl command line on `input` with raw key and vector bytes.
Bytes OpensslEnc(const Bytes& input, const Bytes& key, const Bytes& iv, bool decrypt, bool nopad = false) {
    const testsupport::TempDir folder("aesutil-");
    const fs::path& dir = folder.path();
    const fs::path in = dir / "in.bin", out = dir / "out.bin";
    WriteAll(in, input);
    // -K and -iv take the key and vector as hex, so openssl derives nothing from a passphrase and
    // writes no salt header. With -nopad the input length must be a multiple of 16.
    const std::string cmd = "openssl enc -aes-256-cbc " + std::string(decrypt ? "-d " : "") +
                            (nopad ? "-nopad " : "") + "-K " + Hex(key) + " -iv " + Hex(iv) + " -in " +
                            in.string() + " -out " + out.string() + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    // This is an EXPECT because a fatal ASSERT needs a function returning void.
    EXPECT_EQ(rc, 0) << cmd;
    return ReadAll(out);
}

// The mt19937 sequence is fixed by the standard, so a seed gives the same bytes on each run and a
// failing size can be reproduced. The cast keeps the low eight bits of each number.
Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

struct KeyCase {
    const char* name;
    std::string key;
    std::string iv;
    std::string expectedKeyBytes; // what the cipher must be keyed with
    std::string expectedIvBytes;
};

std::vector<KeyCase> KeyCases() {
    // Forty characters exceed both the 32-byte key and the 16-byte vector, so one string tests
    // both cuts.
    const std::string k40 = "0123456789abcdefghijABCDEFGHIJ0123456789";
    // "密" is three bytes in UTF-8: ten of them are 30 bytes, padded by 22 blanks to 32
    // characters, so the key is those 30 bytes plus two blanks.
    std::string cjk;
    for (int i = 0; i < 10; ++i) cjk += "\xE5\xAF\x86";
    // Eleven of them are 33 bytes: the cut falls inside the eleventh character.
    const std::string cjk11 = cjk + "\xE5\xAF\x86";
    // A character outside the basic plane counts two units, as the scripts' strings count it.
    const std::string emoji = "\xF0\x9F\x94\x91";
    // Blanks are counted in UTF-16 units, while the cut counts bytes. The emoji is two units and
    // four bytes: a key gets 32 - 2 = 30 blanks, making 34 bytes, and the cut to 32 leaves the
    // emoji and 28 blanks. As a vector it gets 14 blanks, and the cut to 16 leaves 12.
    return {
        {"short key padded with blanks", "abc", "iv", "abc" + std::string(29, ' '), "iv" + std::string(14, ' ')},
        {"empty key and vector", "", "", std::string(32, ' '), std::string(16, ' ')},
        {"forty ASCII characters cut to 32", k40, k40, k40.substr(0, 32), k40.substr(0, 16)},
        {"non-ASCII key padded by characters", cjk, "v", cjk + "  ", "v" + std::string(15, ' ')},
        {"non-ASCII key cut inside a character", cjk11, cjk, cjk11.substr(0, 32), cjk.substr(0, 16)},
        {"surrogate pair counts two", emoji, emoji, emoji + std::string(28, ' '),
         emoji + std::string(12, ' ')},
    };
}

} // namespace

TEST(AESUtilTest, KeyAndVectorBytesArePaddedByCharactersAndCutByBytes) {
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AESUtil::ToString(AESUtil::DeriveKeyBytes(c.key, 32, 32)), c.expectedKeyBytes);
        EXPECT_EQ(AESUtil::ToString(AESUtil::DeriveKeyBytes(c.iv, 16, 16)), c.expectedIvBytes);
    }
}

TEST(AESUtilTest, EncryptEqualsOpensslCommandLineAndRoundTrips) {
    // The sizes sit on and beside the 16-byte block and 1024 bytes, where padding or chunking
    // mistakes would show.
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 1023, 1024, 1025, 5000};
    unsigned seed = 1;
    for (const KeyCase& c : KeyCases()) {
        for (std::size_t n : sizes) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " bytes");
            const Bytes plain = RandomBytes(n, seed++);
            auto ours = AESUtil::AESEncrypt(plain, c.key, c.iv);
            ASSERT_TRUE(ours.has_value());
            // Padding adds 1 to 16 bytes, so a full block gains another: 15 bytes become 16, but
            // 16 become 32.
            EXPECT_EQ(ours->size(), (n / 16 + 1) * 16);
            const Bytes theirs = OpensslEnc(plain, AESUtil::ToBytes(c.expectedKeyBytes),
                                            AESUtil::ToBytes(c.expectedIvBytes), false);
            EXPECT_EQ(Hex(*ours), Hex(theirs));
            // Decrypting the output of openssl rather than our own checks this direction against
            // the reference too.
            auto back = AESUtil::AESDecrypt(theirs, c.key, c.iv);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(*back, plain);
        }
    }
}

TEST(AESUtilTest, EmptyInputIsOnePaddingBlock) {
    auto enc = AESUtil::AESEncrypt({}, "key", "iv");
    ASSERT_TRUE(enc.has_value());
    EXPECT_EQ(enc->size(), 16u);
    auto dec = AESUtil::AESDecrypt(*enc, "key", "iv");
    ASSERT_TRUE(dec.has_value());
    // A present but empty result means success. Malformed input gives no value at all, so the two
    // stay distinguishable.
    EXPECT_TRUE(dec->empty());
}

TEST(AESUtilTest, MalformedCiphertextGivesNothing) {
    // The text is 39 bytes and encrypts to 48, so the cases below have 47, 49 and 8 bytes, none a
    // multiple of 16.
    const Bytes plain = AESUtil::ToBytes("a secret of more than one block, surely");
    const Bytes enc = *AESUtil::AESEncrypt(plain, "key", "iv");
    // A last block that decrypts to a zero byte can never carry valid padding.
    Bytes badPadding = OpensslEnc(Bytes(32, 0), AESUtil::DeriveKeyBytes("key", 32, 32),
                                  AESUtil::DeriveKeyBytes("iv", 16, 16), false, true);
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte short", Bytes(enc.begin(), enc.end() - 1)},
        {"one byte long", [&] { Bytes b = enc; b.push_back(0); return b; }()},
        {"half a block", Bytes(enc.begin(), enc.begin() + 8)},
        {"bad padding", badPadding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(AESUtil::AESDecrypt(c.data, "key", "iv").has_value());
    }
}

TEST(AESUtilTest, WrongVectorChangesOnlyTheFirstBlock) {
    const Bytes plain = AESUtil::ToBytes("0123456789ABCDEF0123456789abcdef-third block");
    const Bytes enc = *AESUtil::AESEncrypt(plain, "key", "right vector");
    auto dec = AESUtil::AESDecrypt(enc, "key", "wrong vector");
    ASSERT_TRUE(dec.has_value());
    ASSERT_EQ(dec->size(), plain.size());
    // CBC mixes the vector into the first block only, and later blocks use the ciphertext before
    // them. The 44 bytes of text fill three blocks, so the padding in the last one stays valid and
    // decryption still succeeds.
    EXPECT_NE(Bytes(dec->begin(), dec->begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
    EXPECT_EQ(Bytes(dec->begin() + 16, dec->end()), Bytes(plain.begin() + 16, plain.end()));
}

TEST(AESUtilTest, WrongKeyNeverRaisesAndNeverGivesThePlaintext) {
    const Bytes plain = AESUtil::ToBytes("{\"gold\":100}");
    const Bytes enc = *AESUtil::AESEncrypt(plain, "the right key", "iv");
    for (int i = 0; i < 50; ++i) {
        const std::string key = "wrong key " + std::to_string(i);
        std::optional<Bytes> dec;
        ASSERT_NO_THROW(dec = AESUtil::AESDecrypt(enc, key, "iv"));
        // A wrong key can produce valid-looking padding by chance, roughly once in 256 tries. A
        // value is therefore allowed here, as long as it is not the plaintext.
        if (dec) {
            EXPECT_NE(*dec, plain);
        }
    }
}

TEST(AESUtilTest, HexTextForms) {
    struct Case {
        std::string text;
        Bytes bytes;
    } parse[] = {
        {"0AFF", {0x0A, 0xFF}}, {"0aff", {0x0A, 0xFF}}, {"0AF", {0x0A}}, {"", {}}, {"7", {}},
        {"00107f80", {0x00, 0x10, 0x7F, 0x80}},
    };
    // Either letter case is accepted and an odd last digit is dropped: "0AF" gives the single byte
    // 0A, and "7" gives nothing.
    for (const Case& c : parse) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AESUtil::parseHexStr2Byte(c.text), c.bytes);
    }
    EXPECT_EQ(AESUtil::parseByte2HexStr({0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(AESUtil::parseByte2HexStr({}), "");
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // Covering the 256 byte values catches a lost leading zero below 0x10 and sign extension from
    // 0x80 up.
    EXPECT_EQ(AESUtil::parseHexStr2Byte(AESUtil::parseByte2HexStr(all)), all);
}

TEST(AESUtilTest, NonHexadecimalPairRaisesWithItsPosition) {
    // Number parsers such as strtol accept "+1", " 1" and "-1", so both characters of a pair must
    // be checked as digits. The last entry pairs '0' with a byte above 0x7F, which is negative
    // where char is signed.
    const char* bad[] = {"0g", "AAxZ", "+1", " 1", "-1", "0A0\xC3"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(AESUtil::parseHexStr2Byte(text), std::invalid_argument);
    }
    try {
        AESUtil::parseHexStr2Byte("AAxZ");
        FAIL();
    } catch (const std::invalid_argument& e) {
        // The position counts characters, not pairs: "AA" takes 0 and 1, so the bad pair starts at
        // 2.
        EXPECT_STREQ(e.what(), "parseHexStr2Byte: \"xZ\" at position 2 is not a hexadecimal pair");
    }
}
