/*
 * Makes the sounds the audio tests play and measures what is rendered from them. WriteWav has a
 * Python script write a file, LoadClip reads that file through the engine's WAV loader, and Rms
 * and Cycles reduce interleaved stereo samples to a level and a count of tone periods. Failures
 * are recorded with EXPECT, so a helper still returns and the calling test goes on.
 */
#pragma once
// WAV fixtures made by Python's wave module (tests/peers/wav_fixture.py) and small helpers
// over rendered blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

namespace audiotest {

inline std::string FixtureScript() { return std::string(PENNACREST_SOURCE_DIR) + "/tests/peers/wav_fixture.py"; }

// Writes a fixture: kind tone/left/silence; bits 8/16/24/32 or "f32".
inline std::string WriteWav(const std::filesystem::path& dir, const std::string& name, const std::string& kind, int rate,
                            int channels, const std::string& bits, double seconds, double freq = 440.0, double amp = 0.5) {
    const std::string path = (dir / name).string();
    int status = 0;
    testsupport::Shell("python3 " + testsupport::Quote(FixtureScript()) + " write " + testsupport::Quote(path) + " " +
                           kind + " " + std::to_string(rate) + " " + std::to_string(channels) + " " + bits + " " +
                           std::to_string(seconds) + " " + std::to_string(freq) + " " + std::to_string(amp),
                       &status);
    EXPECT_EQ(status, 0) << "fixture " << name;
    return path;
}

inline std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes unchanged on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::unique_ptr<engine::AudioClip> LoadClip(const std::string& path) {
    auto clip = std::make_unique<engine::AudioClip>();
    std::string error;
    EXPECT_TRUE(clip->LoadWav(ReadFile(path), &error)) << path << ": " << error;
    clip->SetName(std::filesystem::path(path).stem().string());
    return clip;
}

// Root mean square of one channel of interleaved stereo.
inline double Rms(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < stereo.size(); i += 2, ++n) sum += double(stereo[i]) * stereo[i];
    // A block with no sample for the channel gives 0 instead of a division by zero.
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Upward zero crossings of one channel: the tone's cycles.
inline int Cycles(const std::vector<float>& stereo, int channel) {
    int count = 0;
    // Starts at the channel's second sample because each one is compared with its predecessor, two
    // floats back. A 440 Hz tone of 0.5 s counts about 220.
    for (std::size_t i = static_cast<std::size_t>(channel) + 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) ++count;
    return count;
}

} // namespace audiotest
