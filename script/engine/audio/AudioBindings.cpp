// The engine's sound types as scripts see them. The described members of AudioSource (clip,
// volume, pitch, loop, spatialBlend, rolloffMode, time, isPlaying, ...) are properties already;
// this names the classes and adds the methods, the listener's globals and the enumeration.
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

void BindAudio(lua_State* L) {
    engine::RegisterAudioTypes();
    using engine::AudioClip;
    using engine::AudioListener;
    using engine::AudioSource;
    Enum<engine::AudioRolloffMode>(L, "AudioRolloffMode");
    Class<AudioClip>(L, "AudioClip");
    Class<AudioSource>(L, "AudioSource")
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("PlayOneShot", [](AudioSource& s, AudioClip* clip) { s.PlayOneShot(clip); })
        .Method("PlayOneShot", [](AudioSource& s, AudioClip* clip, float volumeScale) { s.PlayOneShot(clip, volumeScale); });
    Class<AudioListener>(L, "AudioListener")
        .StaticProperty("volume", [] { return AudioListener::volume(); }, [](float v) { AudioListener::SetVolume(v); })
        .StaticProperty("pause", [] { return AudioListener::pause(); }, [](bool p) { AudioListener::SetPause(p); });
}

}  // namespace script
