// WAV headers the mixer cannot play are refused with a reason; the extensible header and
// every playable depth convert to the same floats.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/assets/BundleBuilder.h"
#include "engine/assets/MediaCodecs.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Lowest byte first, as RIFF requires, whatever the host's byte order: 48000 is 0xBB80 and becomes
// 80 BB 00 00.
std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string U16(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A WAV with the given header values and `data` as its samples.
std::string Header(int format, int channels, int bits, int blockAlign, const std::string& data, bool extensible = false) {
    // The extensible header puts 0xFFFE in the format field and moves the real format into the
    // extension below.
    std::string fmt = U16(static_cast<std::uint16_t>(extensible ? 0xFFFE : format)) + U16(static_cast<std::uint16_t>(channels)) +
                      U32(48000) + U32(static_cast<std::uint32_t>(48000 * blockAlign)) +
                      U16(static_cast<std::uint16_t>(blockAlign)) + U16(static_cast<std::uint16_t>(bits));
    // The extension is 22 bytes: 2 for valid bits, 4 for the channel mask and 16 for the
    // sub-format, whose first 2 hold the real format. With its own size field, fmt grows from 16
    // to 40 bytes. The literal needs an explicit length because it contains zero bytes.
    if (extensible)
        fmt += U16(22) + U16(static_cast<std::uint16_t>(bits)) + U32(0) + U16(static_cast<std::uint16_t>(format)) +
               std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    std::string body = "WAVEfmt " + U32(static_cast<std::uint32_t>(fmt.size())) + fmt + "data" +
                       U32(static_cast<std::uint32_t>(data.size())) + data;
    // The RIFF size counts what follows it, including the WAVE tag, but not its own 8 bytes of tag
    // and size.
    return "RIFF" + U32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(WavRefusal, WhatCannotPlayIsRefusedWithAReason) {
    struct Case {
        int format, channels, bits, blockAlign;
        const char* reason;  // empty: accepted
    } cases[] = {
        {1, 0, 16, 2, "bad WAV format values"},
        {1, 3, 16, 6, "more than 2 channels"},
        {1, 6, 16, 12, "more than 2 channels"},
        {1, 1, 12, 2, "bit depth"},
        {1, 1, 20, 3, "bit depth"},
        {3, 1, 16, 2, "bit depth"},
        {1, 2, 16, 2, "block size"},
        {1, 1, 16, 4, "block size"},
        {2, 1, 16, 2, "sample format"},  // ADPCM
        {1, 1, 8, 1, ""},
        {1, 2, 24, 6, ""},
        {1, 1, 32, 4, ""},
        {3, 2, 32, 8, ""},
        {3, 1, 64, 8, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        // 24 bytes is a whole number of blocks for every accepted row, so the sample count below
        // is exact: 24 / 6 = 4 per channel for 24-bit stereo.
        auto info = ParseWav(Header(c.format, c.channels, c.bits, c.blockAlign, std::string(24, '\0')), &error);
        SCOPED_TRACE(testing::Message() << "format " << c.format << " channels " << c.channels << " bits " << c.bits
                                        << " block " << c.blockAlign);
        if (*c.reason) {
            EXPECT_FALSE(info);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        } else {
            ASSERT_TRUE(info) << error;
            EXPECT_EQ(info->samples, 24 / c.blockAlign);
        }
    }
}

TEST(WavRefusal, DepthsAndTheExtensibleHeaderConvertToTheSameFloats) {
    // Half scale positive, then full scale negative, in each depth.
    struct Case {
        int format, bits;
        // The lengths are spelled out because the data contains zero bytes. Eight-bit samples are
        // unsigned around 128, so 0xC0 is (192 - 128) / 128 = 0.5. The wider integers are signed
        // and little-endian: 0x4000 / 32768 = 0.5.
        std::string data;
    } cases[] = {
        {1, 8, std::string("\xC0\x00", 2)},
        {1, 16, std::string("\x00\x40\x00\x80", 4)},
        {1, 24, std::string("\x00\x00\x40\x00\x00\x80", 6)},
        {1, 32, std::string("\x00\x00\x00\x40\x00\x00\x00\x80", 8)},
        {3, 32, U32(0x3F000000) + U32(0xBF800000)},
    };
    for (bool extensible : {false, true}) {
        for (const Case& c : cases) {
            std::string error;
            const std::string wav = Header(c.format, 1, c.bits, c.bits / 8, c.data, extensible);
            auto info = ParseWav(wav, &error);
            ASSERT_TRUE(info) << error;
            // The offset comes from the parser because the header length varies: the samples begin
            // at byte 44 with the plain header and at 68 with the extensible one.
            auto f = WavSamplesToFloat(*info, std::string_view(wav).substr(info->dataOffset, info->dataSize));
            ASSERT_EQ(f.size(), 2u);
            EXPECT_FLOAT_EQ(f[0], 0.5f) << c.bits << " bits, extensible " << extensible;
            EXPECT_FLOAT_EQ(f[1], -1.0f) << c.bits << " bits, extensible " << extensible;
        }
    }
    // Float samples out of range or not finite never reach the mixer as such.
    const std::string wav = Header(3, 1, 32, 4, U32(0x7FC00000) + U32(0x40000000));
    std::string error;
    auto info = ParseWav(wav, &error);
    ASSERT_TRUE(info) << error;
    auto f = WavSamplesToFloat(*info, std::string_view(wav).substr(info->dataOffset, info->dataSize));
    // The first value is a NaN and becomes silence. The second is 2.0 and is clamped to full
    // scale.
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 1.0f);
}

TEST(WavRefusal, TheBundleToolNamesTheFileItRefuses) {
    testsupport::TempDir dir("pennacrest-wav-pack-");
    dir.Write("content/Assets/Audio/ok.wav", Header(1, 2, 16, 4, std::string(16, '\0')));
    // Six channels of 2 bytes make a block of 12, so the header is consistent and the channel
    // count is the sole reason to refuse it.
    dir.Write("content/Assets/Audio/surround.wav", Header(1, 6, 16, 12, std::string(24, '\0')));
    dir.Write("content/bundles.json", R"({"bundles": {"audio": ["Assets/Audio/*.wav"]}})");
    const BundleBuildReport report =
        BuildAssetBundles((dir.path() / "content").string(), (dir.path() / "out").string());
    EXPECT_FALSE(report.ok);
    // The pattern matches both files, so exactly one error shows that ok.wav was accepted. One
    // refused file is still enough to fail the whole build.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], "Assets/Audio/surround.wav: WAV files with more than 2 channels are not supported");
}

} // namespace
