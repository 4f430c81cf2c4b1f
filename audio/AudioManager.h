#pragma once
// All sound of the game: two music channels with fades, one speech channel, one shared 2D
// channel, and pooled 3D effects with per-clip and per-group limits. Clips load by resource
// path; volumes are a fixed scale per channel times a user setting in percent.
//
// Behaviour kept as the scripts know it: the `volume` arguments of PlayAudioSpeech and
// PlayAudio2D are accepted and not applied; clip references taken for 2D, speech and 3D
// are never given back; `minDistance` is exposed but 3D sources use 1.
// Decisions of this implementation:
//   - fades run on unscaled time (slow motion does not stretch them);
//   - FadeInBGM on a channel without a clip calls back with 0; an empty path loads nothing;
//   - each music channel keeps its own held reference and its own same-path test, so music
//     on channel 1 never gives back (and possibly unloads) what channel 0 still plays.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "resources/ObjectPool.h"

#define AUDIO_HIT_AUDIO_TYPE_VALUES(x) \
    x(Default, = 0) x(Sword, = 1) x(Axe, = 2) x(Hammer, = 3) x(Spear, = 4) x(NumOfType, = 5) x(None, = 1000)
ENGINE_ENUM_DECLARE(HitAudioType, AUDIO_HIT_AUDIO_TYPE_VALUES);
#define AUDIO_HIT_MAT_TYPE_VALUES(x) x(Hard, = 0) x(Soft, = 1) x(Metal, = 2) x(NumOfType, = 3)
ENGINE_ENUM_DECLARE(HitMatType, AUDIO_HIT_MAT_TYPE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::HitAudioType, AUDIO_HIT_AUDIO_TYPE_VALUES);
ENGINE_ENUM_TABLE(::HitMatType, AUDIO_HIT_MAT_TYPE_VALUES);
}  // namespace engine

// One running 3D sound; the record and its source are reused through the pool.
struct RunningAudio {
    engine::Ref<engine::AudioSource> source;
    std::string path;
    int logicGroup = 0;
};

class AudioManager {
public:
    static constexpr int kMusicChannels = 2;
    static constexpr float kFadeInSeconds = 3.0f;
    static constexpr float kFadeOutSeconds = 2.0f;

    static AudioManager* GetInstance();
    // Drops the instance (its objects are destroyed with the scene); for hosts and tests.
    static void ResetInstance();

    void Init();
    void Update();

    int maxCountPerClip = 2;
    int maxRunningAudio = 12;
    int minDistance = 15;
    int maxDistance = 200;
    std::string bgmPath;
    float volumeScaleBGM = 0.75f;
    float volumeScale2D = 0.6f;
    float volumeScale3D = 0.6f;
    float volumeSettingBGM = 1.0f;
    float volumeSetting2D = 1.0f;
    float volumeSetting3D = 1.0f;

    // value: percent, 0..100.
    void SetMusicVolume(float value);
    float GetMusicVolume() const;
    void SetEffectVolume(float value);

    void PlayBGM(int index, const std::string& path, const Callback<float>& nextBgmCall);
    void StopBGM();
    void FadeInBGM(int index, const Callback<float>& callback);
    void FadeOutBGM(int index, const Callback<>& callback);
    void PlayCGBGM(const std::string& path);
    void StopCGBGM();

    void PlayAudioSpeech(const std::string& path, float volume);
    void StopSpeech();
    void PlayAudio2D(const std::string& path, float volume);
    void PlayClick();

    engine::AudioSource* PlayAudio3D(const std::string& path, const engine::Vector3& position);
    engine::AudioSource* PlayAudio3D(const std::string& path, const engine::Vector3& position, bool isLoop);
    engine::AudioSource* PlayAudio3D(const std::string& path, const engine::Vector3& position, bool isLoop, int logicGroup);
    void PlayHitAudio(const engine::Vector3& position, HitAudioType hitType, HitMatType matType);

    // State the scripts and tests can read.
    std::unordered_map<std::string, int> clipRunningCount;
    std::unordered_map<int, int> groupRunningCount;
    // The music whose bundle reference a channel holds (channel 0: refMusicName()).
    const std::string& refMusicName(int index = 0) const;
    const std::vector<RunningAudio>& runningAudio() const { return runningAudio_; }
    int poolCountAll() const { return pool_.countAll(); }
    int poolCountInactive() const { return pool_.countInactive(); }
    // Pooled 3D sources ever created (steady play creates none).
    int sourcesCreated() const { return sourcesCreated_; }
    engine::AudioSource* musicSource(int index) const;
    engine::AudioSource* speechSource() const { return speech_.get(); }
    engine::AudioSource* source2D() const { return audio2D_.get(); }
    engine::AudioSource* source3DTemplate() const { return audio3D_.get(); }
    bool IsFading(int index) const;

private:
    AudioManager() = default;
    bool ValidChannel(int index) const;
    void StartMusic(int index, const std::string& path, const Callback<float>& nextBgmCall);
    void KillFade(int index);
    void SetChannelVolume(int index, float f);
    void StartFade(int index, float from, float to, float seconds, std::function<void()> done);

    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> poolParent_;
    std::array<engine::Ref<engine::AudioSource>, kMusicChannels> music_;
    std::array<engine::Tween, kMusicChannels> fades_;
    std::array<std::string, kMusicChannels> refMusic_;
    engine::Ref<engine::AudioSource> speech_;
    engine::Ref<engine::AudioSource> audio2D_;
    engine::Ref<engine::AudioSource> audio3D_;
    std::vector<RunningAudio> runningAudio_;
    ObjectPool<RunningAudio> pool_;
    int sourcesCreated_ = 0;
    // Loads that land after ResetInstance must not touch a dropped manager.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
