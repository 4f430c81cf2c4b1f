#pragma once
// A playing point of sound: a clip with volume, pitch, looping and 3D settings. The mixer
// (AudioMixer.h) advances every playing source once a frame by the frame's unscaled time x
// pitch, so time scale never slows sound, and computes each source's gain itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/log/EnumTable.h"

namespace engine {

// How a 3D source fades between minDistance and maxDistance.
//   Logarithmic: min / distance (1 inside min; held at min / max beyond max).
//   Linear: 1 up to min, straight down to 0 at max.
#define ENGINE_AUDIO_ROLLOFF_MODE_VALUES(x) x(Logarithmic, = 0) x(Linear, = 1)
ENGINE_ENUM(AudioRolloffMode, ENGINE_AUDIO_ROLLOFF_MODE_VALUES);

class AudioSource : public Behaviour {
    ENGINE_OBJECT(AudioSource, Behaviour)

    AudioSource() = default;
    ~AudioSource() override;

    // The clip as authored (resource path plus the loaded asset).
    const AssetRef& clip() const noexcept { return clip_; }
    void SetClip(AssetRef clip);
    AudioClip* clipObject() const { return clip_.As<AudioClip>(); }

    float volume() const noexcept { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    float pitch() const noexcept { return pitch_; }
    void SetPitch(float p);   // <= 0 becomes 0.01, with a warning
    bool loop() const noexcept { return loop_; }
    void SetLoop(bool v) { loop_ = v; }
    bool mute() const noexcept { return mute_; }
    void SetMute(bool v) { mute_ = v; }
    bool playOnAwake() const noexcept { return playOnAwake_; }
    void SetPlayOnAwake(bool v) { playOnAwake_ = v; }
    // 0 = 2D (no distance, no panning) ... 1 = fully 3D.
    float spatialBlend() const noexcept { return spatialBlend_; }
    void SetSpatialBlend(float v);  // clamped to 0..1
    float minDistance() const noexcept { return minDistance_; }
    void SetMinDistance(float v);   // >= 0
    float maxDistance() const noexcept { return maxDistance_; }
    void SetMaxDistance(float v);   // >= 0
    AudioRolloffMode rolloffMode() const noexcept { return rolloffMode_; }
    void SetRolloffMode(AudioRolloffMode m) { rolloffMode_ = m; }
    // Degrees, 0..360: below 180 a mono 3D source is panned, from 180 on it is centred.
    float spread() const noexcept { return spread_; }
    void SetSpread(float v);
    // 0 (most important) .. 256 (least); 128 by default. Decides who goes virtual.
    int priority() const noexcept { return priority_; }
    void SetPriority(int v);

    // Playback position of the main clip, in seconds and in samples of the clip.
    float time() const noexcept { return static_cast<float>(main_.time); }
    void SetTime(float seconds);
    std::int64_t timeSamples() const;
    void SetTimeSamples(std::int64_t samples);

    // Playing and not paused: the main clip or any one-shot.
    bool isPlaying() const;
    // Whether the main clip is playing but silent because more than the voice limit play.
    bool isVirtual() const noexcept { return playing_ && main_.isVirtual; }

    // Plays the clip from the start (restarts a playing one).
    void Play();
    // Stops the clip and every one-shot; time back to 0.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once on top of whatever plays, at volume x volumeScale; never loops.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    int oneShotCount() const noexcept { return static_cast<int>(oneShots_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // One sound of this source, as the mixer keeps it.
    struct Voice {
        Ref<AudioClip> clip;
        std::string path;       // for the log
        double time = 0.0;      // seconds into the clip
        float volumeScale = 1.0f;
        std::uint64_t serial = 0;  // start order, for the voice limit
        unsigned alSource = 0;     // 0 when not on the output
        bool alStarted = false;
        bool seek = false;         // the output must jump to `time`
        bool isVirtual = false;
    };

private:
    friend class AudioMixer;
    std::string LogName() const;
    void StartVoice(Voice& v, AudioClip* clip, std::string path, float scale);

    AssetRef clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
    float spread_ = 0.0f;
    int priority_ = 128;

    bool playing_ = false;
    bool paused_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
};

// Hears the scene: the first enabled listener is the ears of the mixer. Its volume and pause
// are global, as in the component engines.
class AudioListener : public Behaviour {
    ENGINE_OBJECT(AudioListener, Behaviour)

    static float volume();
    static void SetVolume(float v);  // clamped to 0..1
    static bool pause();
    static void SetPause(bool p);

    void OnEnable() override;
    void OnDisable() override;
};

void RegisterAudioTypes();

} // namespace engine
