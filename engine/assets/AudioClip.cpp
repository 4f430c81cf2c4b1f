/*
 * Keeps a WAV file's bytes whole and answers format queries from values taken once at load, so
 * samples are viewed in place and turned into floats only on request.
 */
#include "engine/assets/AudioClip.h"

#include "engine/assets/MediaCodecs.h"
#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& AudioClip::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<AudioClip, Object>("AudioClip");
        b
         .ReadOnlyProperty("length", &AudioClip::length)
         .ReadOnlyProperty("channels", &AudioClip::channels)
         .ReadOnlyProperty("frequency", &AudioClip::frequency)
         .ReadOnlyProperty("samples", [](const AudioClip& c) { return static_cast<double>(c.samples()); });
        return std::move(b).Done();
    }();
    return type;
}

bool AudioClip::LoadWav(std::string bytes, std::string* error) {
    // Parsing comes before any member is written, so a failure keeps the old clip. dataOffset_
    // counts from the start of the bytes and stays right after the move.
    auto info = ParseWav(bytes, error);
    if (!info) return false;
    bytes_ = std::move(bytes);
    dataOffset_ = info->dataOffset;
    dataSize_ = info->dataSize;
    length_ = info->length();
    channels_ = info->channels;
    frequency_ = info->frequency;
    bitsPerSample_ = info->bitsPerSample;
    samples_ = info->samples;
    floatSamples_ = info->floatSamples;
    return true;
}

std::vector<float> AudioClip::FloatSamples() const {
    WavInfo info;
    info.channels = channels_;
    info.bitsPerSample = bitsPerSample_;
    info.floatSamples = floatSamples_;
    return WavSamplesToFloat(info, data());
}

// The view points into bytes_, so it must not outlive the clip or a later LoadWav.
std::string_view AudioClip::data() const { return std::string_view(bytes_).substr(dataOffset_, dataSize_); }

} // namespace engine
