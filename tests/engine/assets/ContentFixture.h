#pragma once
// Writes small content folders (Assets/ tree + bundles.json) into a fresh temporary folder,
// so tests build real bundle files with the content tool's builder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/MediaCodecs.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace testcontent {

using testsupport::ReadFile;
using testsupport::WriteFile;

// A fresh folder per set-up; the fixtures remove it in their tear-down (some cases run
// tear-down and set-up again to start from clean content).
inline std::filesystem::path MakeTempDir(const std::string& tag) {
    return testsupport::MakeTempFolder("pennacrest-" + tag + "-");
}

inline std::string Png(int w, int h, std::uint8_t r = 255, std::uint8_t g = 0, std::uint8_t b = 0) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return engine::EncodePng(w, h, px);
}

// 16-bit PCM WAV of `frames` silent frames.
inline std::string Wav(int channels, int rate, int frames) {
    auto u32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
    std::string s = "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(static_cast<std::uint16_t>(channels)) +
                    u32(static_cast<std::uint32_t>(rate)) + u32(static_cast<std::uint32_t>(rate * channels * 2)) +
                    u16(static_cast<std::uint16_t>(channels * 2)) + u16(16) + "data" + u32(data);
    s.append(data, '\0');
    return s;
}

} // namespace testcontent
