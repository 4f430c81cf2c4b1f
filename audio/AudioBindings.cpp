/*
 * Exposes the audio manager and its two enums to Lua. Scripts fetch the single instance with
 * GetInstance and call methods on it, and the calls go straight to the C++ object. Small lambdas
 * stand in where a method has shorter forms or where state is only to be read.
 */
#include "audio/AudioBindings.h"

#include "audio/AudioManager.h"
#include "script/Binding.h"

// The whole audio interface is registered on this one Lua state.
void BindAudioManager(lua_State* L) {
    // The two enums are the argument types of PlayHitAudio, bound further down.
    script::Enum<HitAudioType>(L, "HitAudioType");
    script::Enum<HitMatType>(L, "HitMatType");
    using engine::AudioSource;
    using engine::Vector3;
    using Str = const std::string&;
    // Repeated names give the forms with fewer arguments. The short PlayBGM passes an empty
    // callback, which also makes the track loop, while the form with a callback plays it once.
    // PlayAudio3D gives back a source only for looping sounds. Fields are the raw members: a
    // changed volumeSettingBGM reaches a channel only with SetMusicVolume or a fade step, and
    // maxDistance is read in Init. The property lambdas return by value, so scripts get a copy of
    // the counter maps, including entries that have dropped to 0.
    script::Class<AudioManager>(L, "AudioManager")
        .StaticMethod("GetInstance", &AudioManager::GetInstance)
        .Method("Init", &AudioManager::Init)
        .Method("Update", &AudioManager::Update)
        .Field("maxCountPerClip", &AudioManager::maxCountPerClip)
        .Field("maxRunningAudio", &AudioManager::maxRunningAudio)
        .Field("minDistance", &AudioManager::minDistance)
        .Field("maxDistance", &AudioManager::maxDistance)
        .Field("bgmPath", &AudioManager::bgmPath)
        .Field("volumeScaleBGM", &AudioManager::volumeScaleBGM)
        .Field("volumeScale2D", &AudioManager::volumeScale2D)
        .Field("volumeScale3D", &AudioManager::volumeScale3D)
        .Field("volumeSettingBGM", &AudioManager::volumeSettingBGM)
        .Field("volumeSetting2D", &AudioManager::volumeSetting2D)
        .Field("volumeSetting3D", &AudioManager::volumeSetting3D)
        .Method("SetMusicVolume", &AudioManager::SetMusicVolume)
        .Method("GetMusicVolume", &AudioManager::GetMusicVolume)
        .Method("SetEffectVolume", &AudioManager::SetEffectVolume)
        .Method("PlayBGM", [](AudioManager& m, int index, Str path, Callback<float> next) { m.PlayBGM(index, path, next); })
        .Method("PlayBGM", [](AudioManager& m, int index, Str path) { m.PlayBGM(index, path, Callback<float>()); })
        .Method("StopBGM", &AudioManager::StopBGM)
        .Method("FadeInBGM", [](AudioManager& m, int index, Callback<float> cb) { m.FadeInBGM(index, cb); })
        .Method("FadeInBGM", [](AudioManager& m, int index) { m.FadeInBGM(index, Callback<float>()); })
        .Method("FadeOutBGM", [](AudioManager& m, int index, Callback<> cb) { m.FadeOutBGM(index, cb); })
        .Method("FadeOutBGM", [](AudioManager& m, int index) { m.FadeOutBGM(index, Callback<>()); })
        .Method("PlayCGBGM", &AudioManager::PlayCGBGM)
        .Method("StopCGBGM", &AudioManager::StopCGBGM)
        .Method("PlayAudioSpeech", &AudioManager::PlayAudioSpeech)
        .Method("StopSpeech", &AudioManager::StopSpeech)
        .Method("PlayAudio2D", &AudioManager::PlayAudio2D)
        .Method("PlayClick", &AudioManager::PlayClick)
        .Method("PlayAudio3D", [](AudioManager& m, Str path, Vector3 p) { return m.PlayAudio3D(path, p); })
        .Method("PlayAudio3D", [](AudioManager& m, Str path, Vector3 p, bool loop) { return m.PlayAudio3D(path, p, loop); })
        .Method("PlayAudio3D",
                [](AudioManager& m, Str path, Vector3 p, bool loop, int group) { return m.PlayAudio3D(path, p, loop, group); })
        .Method("PlayHitAudio",
                [](AudioManager& m, Vector3 p, HitAudioType hit, HitMatType mat) { m.PlayHitAudio(p, hit, mat); })
        // What runs, for scripts that show it.
        .Property("clipRunningCount", [](const AudioManager& m) { return m.clipRunningCount; })
        .Property("groupRunningCount", [](const AudioManager& m) { return m.groupRunningCount; })
        .Property("refMusicName", [](const AudioManager& m) { return m.refMusicName(0); })
        .Property("runningAudioCount", [](const AudioManager& m) { return static_cast<int>(m.runningAudio().size()); })
        .Property("poolCount", [](const AudioManager& m) { return m.poolCountAll(); })
        .Method("GetRefMusicName", [](const AudioManager& m, int index) { return m.refMusicName(index); });
}
