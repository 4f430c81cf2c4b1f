#pragma once
// A sound from a WAV file: length, channels and frequency come from the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AudioClip : public Object {
    ENGINE_OBJECT(AudioClip, Object)

    AudioClip() = default;
    // From WAV bytes; false (clip unchanged) when they do not parse.
    bool LoadWav(std::string bytes, std::string* error = nullptr);

    float length() const noexcept { return length_; }
    int channels() const noexcept { return channels_; }
    int frequency() const noexcept { return frequency_; }
    std::int64_t samples() const noexcept { return samples_; }
    int bitsPerSample() const noexcept { return bitsPerSample_; }
    // The interleaved sample bytes, as stored in the file.
    std::string_view data() const;
    // The interleaved samples as floats in [-1, 1] (what the mixer plays).
    std::vector<float> FloatSamples() const;

private:
    std::string bytes_;
    std::size_t dataOffset_ = 0;
    std::size_t dataSize_ = 0;
    float length_ = 0.0f;
    int channels_ = 0;
    int frequency_ = 0;
    int bitsPerSample_ = 0;
    bool floatSamples_ = false;
    std::int64_t samples_ = 0;
};

} // namespace engine
