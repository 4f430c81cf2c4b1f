/*
 * Turns play, stop and seek requests into voice state that the world's mixer works from. Play and
 * PlayOneShot both pass through StartVoice, which resets a voice and has the mixer track the
 * source; from then on the mixer moves the position forward. Stop, SetClip and the destructor hand
 * voices back through Release. Listener volume and pause are stored in the mixer itself, so all
 * listeners of a world share them.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {
// Gives the asset path when `clip` is the one the reference holds, otherwise the clip's own name.
// A null clip falls back to the path, so the label needs no loaded asset.
std::string ClipLabel(const AssetRef& ref, const AudioClip* clip) {
    if (!ref.path.empty() && clip == ref.As<AudioClip>()) return ref.path;
    return clip ? clip->name() : ref.path;
}
} // namespace

// The settings are registered with their setters, so a value written through a property gets the
// same clamping as one set from code.
const TypeInfo& AudioSource::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<AudioSource, Behaviour>("AudioSource")
                                      .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
                                      .AssetType("AudioClip")
                                      .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
                                      .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
                                      .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
                                      .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
                                      .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake)
                                      .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend)
                                      .Property("minDistance", &AudioSource::minDistance, &AudioSource::SetMinDistance)
                                      .Property("maxDistance", &AudioSource::maxDistance, &AudioSource::SetMaxDistance)
                                      .Property("rolloffMode", &AudioSource::rolloffMode, &AudioSource::SetRolloffMode)
                                      .Property("spread", &AudioSource::spread, &AudioSource::SetSpread)
                                      .Property("priority", &AudioSource::priority, &AudioSource::SetPriority)
                                      // Playback state: for scripts, not for files or copies.
                                      .Property("time", &AudioSource::time, &AudioSource::SetTime)
                                      .NotSerialized()
                                      .Property("timeSamples", &AudioSource::timeSamples, &AudioSource::SetTimeSamples)
                                      .NotSerialized()
                                      .ReadOnlyProperty("isPlaying", &AudioSource::isPlaying)
                                      .ReadOnlyProperty("isVirtual", &AudioSource::isVirtual);
    return type;
}

// Uses Existing() rather than Current(), so destroying a source cannot make a new mixer during
// teardown.
AudioSource::~AudioSource() {
    // A source destroyed without OnDestroy (never awoken) may still hold output voices.
    if (AudioMixer* mixer = AudioMixer::Existing()) {
        mixer->Release(main_);
        for (Voice& v : oneShots_) mixer->Release(v);
    }
}

void AudioSource::SetClip(AssetRef clip) {
    // Setting the same reference again must not cut off a clip that is playing.
    if (clip == clip_) return;
    // A new clip does not carry on the old one's sound.
    if (playing_) {
        // Only the main voice is released: one-shots hold their own clip references and do not
        // depend on clip_.
        AudioMixer::Current().Release(main_);
        playing_ = false;
        paused_ = false;
        main_.time = 0.0;
    }
    clip_ = std::move(clip);
}

// A NaN would pass through std::clamp unchanged, so non-finite input keeps the old volume.
void AudioSource::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume_; }

void AudioSource::SetPitch(float p) {
    if (!std::isfinite(p)) return;
    // Pitch multiplies the time step, so it has to stay positive for playback to move forward; -2
    // and 0 both become 0.01.
    if (p <= 0.0f) {
        Debug::LogWarning(fmt::format("AudioSource {}: pitch {} is not above 0; using 0.01", name(), p));
        p = 0.01f;
    }
    pitch_ = p;
}

void AudioSource::SetSpatialBlend(float v) {
    if (std::isfinite(v)) spatialBlend_ = std::clamp(v, 0.0f, 1.0f);
}
void AudioSource::SetMinDistance(float v) {
    if (std::isfinite(v)) minDistance_ = std::max(v, 0.0f);
}
void AudioSource::SetMaxDistance(float v) {
    if (std::isfinite(v)) maxDistance_ = std::max(v, 0.0f);
}
void AudioSource::SetSpread(float v) {
    if (std::isfinite(v)) spread_ = std::clamp(v, 0.0f, 360.0f);
}
void AudioSource::SetPriority(int v) { priority_ = std::clamp(v, 0, 256); }

void AudioSource::SetTime(float seconds) {
    AudioClip* c = clipObject();
    // Without a clip the length is 0, so any finite time lands on 0. With a 5 second clip, 12
    // becomes 5 and -1 becomes 0.
    double length = c ? c->length() : 0.0;
    if (!std::isfinite(seconds)) return;
    main_.time = std::clamp(static_cast<double>(seconds), 0.0, length);
    // Changing the time alone moves only the stored position; the flag makes the output follow it.
    main_.seek = true;
}

std::int64_t AudioSource::timeSamples() const {
    AudioClip* c = clipObject();
    // The small addition absorbs rounding before floor: a product of 4799.9999 reads as sample
    // 4800, not 4799.
    return c ? static_cast<std::int64_t>(std::floor(main_.time * c->frequency() + 1e-3)) : 0;
}

void AudioSource::SetTimeSamples(std::int64_t samples) {
    AudioClip* c = clipObject();
    // The frequency is a divisor below, so a clip reporting 0 is turned away here.
    if (!c || c->frequency() <= 0) return;
    SetTime(static_cast<float>(static_cast<double>(samples) / c->frequency()));
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    return playing_ || !oneShots_.empty();
}

std::string AudioSource::LogName() const { return gameObject() ? gameObject()->name() : name(); }

void AudioSource::StartVoice(Voice& v, AudioClip* clip, std::string path, float scale) {
    AudioMixer& mixer = AudioMixer::Current();
    // The voice may still hold an output source from an earlier start, so it is given back before
    // the clip and the other fields are replaced.
    mixer.Release(v);
    v.clip = Ref<AudioClip>(clip);
    v.path = std::move(path);
    v.time = 0.0;
    v.volumeScale = scale;
    // A restart takes a fresh serial too, so it counts as the newest sound in the start order.
    v.serial = mixer.NextSerial();
    v.seek = true;
    v.isVirtual = false;
    mixer.Track(*this);
    // Checking the level first spares the transform lookup and the formatting when debug lines are
    // not logged.
    if (Debug::MinLevel() <= LogLevel::Debug) {
        std::string where = "2D";
        if (spatialBlend_ > 0.0f) {
            Vector3 p = transform() ? transform()->position() : Vector3{};
            where = fmt::format("3D at ({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z);
        }
        Debug::LogDebug(fmt::format("audio: play \"{}\" on {} {}", v.path, LogName(), where));
    }
}

void AudioSource::Play() {
    AudioClip* c = clipObject();
    if (!c) {
        Debug::LogDebug(fmt::format("audio: refused play on {}: no clip", LogName()));
        return;
    }
    // Always starts at time 0, so Play on a paused source restarts it; UnPause is the call that
    // resumes.
    StartVoice(main_, c, ClipLabel(clip_, c), 1.0f);
    playing_ = true;
    paused_ = false;
}

void AudioSource::Stop() {
    AudioMixer& mixer = AudioMixer::Current();
    // Disabling and then destroying a source calls Stop twice; the check keeps the second call
    // from logging.
    if (playing_ || !oneShots_.empty())
        Debug::LogDebug(fmt::format("audio: stop \"{}\" on {}", playing_ ? main_.path : oneShots_.front().path, LogName()));
    mixer.Release(main_);
    // Release needs each voice's output handle, so it must run before clear() discards the voices.
    for (Voice& v : oneShots_) mixer.Release(v);
    oneShots_.clear();
    playing_ = false;
    paused_ = false;
    main_.time = 0.0;
}

// With nothing sounding the flag stays false. PlayOneShot does not clear it, so a pause kept from
// a silent source would hold back later one-shots.
void AudioSource::Pause() { paused_ = playing_ || !oneShots_.empty(); }
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip) {
        Debug::LogDebug(fmt::format("audio: refused one-shot on {}: no clip", LogName()));
        return;
    }
    // A non-finite scale counts as 1 and a negative one as 0. There is no upper bound, so 2.0
    // stays 2.0.
    if (!std::isfinite(volumeScale)) volumeScale = 1.0f;
    // Growing the vector can move the other voices, so references to its elements must not be kept
    // across this call.
    oneShots_.emplace_back();
    StartVoice(oneShots_.back(), clip, clip->name(), std::max(volumeScale, 0.0f));
}

void AudioSource::OnEnable() {
    // The mixer's stage is in place before anything plays, so a sound started during a frame
    // advances in that frame.
    AudioMixer::Current().EnsureScheduled();
    // Runs on every enable, not just the first, so re-enabling a source starts its clip from the
    // beginning.
    if (playOnAwake_ && clipObject()) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// ---- listener ----

const TypeInfo& AudioListener::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<AudioListener, Behaviour>("AudioListener");
    return type;
}

float AudioListener::volume() { return AudioMixer::Current().listenerVolume; }
void AudioListener::SetVolume(float v) {
    if (std::isfinite(v)) AudioMixer::Current().listenerVolume = std::clamp(v, 0.0f, 1.0f);
}
bool AudioListener::pause() { return AudioMixer::Current().listenerPause; }
void AudioListener::SetPause(bool p) { AudioMixer::Current().listenerPause = p; }

void AudioListener::OnEnable() { AudioMixer::Current().AddListener(*this); }
void AudioListener::OnDisable() { AudioMixer::Current().RemoveListener(*this); }

// Each call builds that type's description if it does not exist yet; repeated calls are harmless
// because the results are function statics.
void RegisterAudioTypes() {
    AudioClip::StaticType();
    AudioSource::StaticType();
    AudioListener::StaticType();
}

} // namespace engine
