#pragma once
// The audio state of a world (a World service): which sources play, the voice limit, the listener, and the
// output. Once a frame, in the "audio" stage after end-of-frame destruction, Step advances
// every playing source and, with an output, hands the voices to OpenAL Soft:
//   None      state only (the default; no OpenAL at all)
//   Loopback  OpenAL's loopback device, float stereo 48 kHz; each step renders exactly the
//             frame's unscaled time in samples (the fraction carries to the next frame), so
//             simulated runs produce a deterministic mix
//   Device    a real output device at real time (ALSOFT_DRIVERS=null works without a card)
// Gain is computed here, not by OpenAL (its distance model is AL_NONE):
//   volume x listener volume x (mute ? 0 : 1) x lerp(1, rolloff(distance), spatialBlend).
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class AudioOutput { None = 0, Loopback = 1, Device = 2 };

struct AudioCaptureStats {
    double seconds = 0.0;
    double peakLeftDb = -INFINITY;   // dBFS
    double peakRightDb = -INFINITY;
};

class AudioMixer {
public:
    static constexpr int kMaxVoices = 256;
    static constexpr int kSampleRate = 48000;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The mixer of the running world (World::Current()), made on first use.
    static AudioMixer& Current();
    // The current world's mixer if it has one (never makes one).
    static AudioMixer* Existing();
    // The current mixer back to its first state: output closed, sources stopped and
    // forgotten, listener settings back, the frame stage removed.
    static void ResetCurrent();
    void Reset();

    // Opens the output. A device (or loopback) that will not open logs one warning and leaves
    // the mixer state only; returns whether the asked output is open.
    bool SetOutput(AudioOutput output, const std::string& deviceName = {});
    AudioOutput output() const noexcept { return output_; }

    // The audio stage of a frame.
    void Step(double unscaledDeltaTime);
    // Step with the frame driver's unscaled time of this frame.
    void StepFrame();
    // Makes sure Step runs once a frame (installed on first use).
    void EnsureScheduled();

    // Keeps every rendered sample (loopback) for WriteCapture.
    void SetCapture(bool on);
    const std::vector<float>& captured() const noexcept { return captured_; }
    // The samples the last Step rendered (interleaved stereo; empty without loopback).
    const std::vector<float>& lastBlock() const noexcept { return block_; }
    // Writes the capture as 16-bit stereo 48 kHz WAV (a temporary name, then renamed).
    bool WriteCapture(const std::string& path, AudioCaptureStats* stats, std::string* error) const;
    static AudioCaptureStats Measure(const std::vector<float>& stereo);

    float listenerVolume = 1.0f;
    bool listenerPause = false;

    int playingVoiceCount() const noexcept { return playingVoices_; }
    int virtualVoiceCount() const noexcept { return virtualVoices_; }
    int outputVoiceCount() const;   // voices holding an OpenAL source
    int bufferCount() const;        // OpenAL buffers held (one per clip in use)
    std::int64_t renderedSamples() const noexcept { return rendered_; }

    // The gain the mixer gives a source at `distance` (without volume, mute and listener).
    static float DistanceGain(const AudioSource& source, float distance);
    static float RolloffGain(AudioRolloffMode mode, float minDistance, float maxDistance, float distance);

    // Sources and listeners report themselves here.
    void Track(AudioSource& source);
    void Release(AudioSource::Voice& voice);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    std::uint64_t NextSerial() { return ++serial_; }

private:
    struct Backend;
    struct Ears {
        Vector3 position;
        Quaternion rotation = Quaternion::identity();
    };
    Ears FindEars();
    void Render(double unscaledDeltaTime);
    void ApplyVoice(AudioSource& source, AudioSource::Voice& v, AudioClip& clip, const Ears& ears);

    AudioOutput output_ = AudioOutput::None;
    std::unique_ptr<Backend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<float> block_;
    std::vector<float> captured_;
    bool capture_ = false;
    double carry_ = 0.0;
    double lastTime_ = 0.0;
    bool haveLastTime_ = false;
    std::int64_t rendered_ = 0;
    std::uint64_t serial_ = 0;
    int playingVoices_ = 0;
    int virtualVoices_ = 0;
    bool warnedNoListener_ = false;
};

} // namespace engine
