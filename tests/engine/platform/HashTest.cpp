/*
 * Checks the hex and MD5 helpers against known digests, against each other and against the openssl
 * tool. Generated content goes through a temporary file, so the file digest can be compared with
 * the in-memory one.
 */
#include "engine/platform/Hash.h"

#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using engine::HexLower;
using engine::Md5Hex;
using engine::Md5HexOfFile;

namespace {

// Bytes that change across every read piece, so a dropped or repeated piece shows.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    // The division shifts the pattern between pieces: index 0 gives 0, index 65536 gives 67.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return s;
}

} // namespace

TEST(Hash, HexLowerWritesTwoLowercaseDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    EXPECT_EQ(HexLower(bytes, sizeof bytes), "000fa0ff5c");
    // A length of zero reads no bytes.
    EXPECT_EQ(HexLower(bytes, 0), "");
}

TEST(Hash, Md5HexMatchesTheReferenceVectors) {
    struct Case {
        std::string input;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    // The last input has its length spelled out, as the zero byte would otherwise end it after
    // "a".
    for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.input), c.md5) << c.input;
}

TEST(Hash, Md5HexOfFileMatchesTheContentDigestAndOpenssl) {
    testsupport::TempDir dir;
    // Sizes around the read piece so the first, the last and an empty piece all occur.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                             std::size_t{65537}, std::size_t{200001}}) {
        const std::string content = Bytes(size);
        dir.Write("f.bin", content);
        const std::string got = Md5HexOfFile(dir.path() / "f.bin");
        EXPECT_EQ(got, Md5Hex(content)) << size;
        // An outside tool catches a mistake that both helpers share.
        EXPECT_EQ(got, testsupport::OpensslMd5((dir.path() / "f.bin").string())) << size;
    }
}

TEST(Hash, Md5HexOfFileIsEmptyForWhatIsNotAReadableFile) {
    testsupport::TempDir dir;
    EXPECT_EQ(Md5HexOfFile(dir.path() / "missing.bin"), "");
    // A directory also yields the empty string, which an empty file's digest never is.
    EXPECT_EQ(Md5HexOfFile(dir.path()), "");
}
