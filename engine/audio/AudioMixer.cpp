/*
 * Plays the voices of tracked audio sources through OpenAL, or keeps only their clocks when no
 * output is open. Once scheduled, StepFrame turns the frame time into a delta and Step does the
 * work: it drops dead sources, ranks the voices, finds the listener, applies gain and direction to
 * those heard, renders, then advances the clocks. The Backend owns the OpenAL objects, while each
 * voice only borrows a source handle, which must go back through Release before the backend is
 * replaced. The clocks in the voices, not OpenAL, decide when a sound ends.
 */
#include "engine/audio/AudioMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <unordered_map>

#include "engine/assets/MediaCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Add, Has and Remove must use the same name, or the stage could be scheduled twice or never
// removed.
constexpr const char* kStageName = "audio";
} // namespace

// What OpenAL holds: the device and context, a pool of sources, and one buffer per clip.
struct AudioMixer::Backend {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // Set for loopback output only; Render calls it to pull samples.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Sources already made but idle, with no buffer attached. A source is either here or in
    // bufferOfSource, apart from the moment between TakeSource and Attach.
    std::vector<ALuint> freeSources;
    // Counts sources ever made by this backend and does not fall when one is given back.
    int sourcesMade = 0;
    struct Buffer {
        ALuint id = 0;
        // How many sources have this buffer attached; the buffer is deleted when the last one lets
        // go.
        int users = 0;
    };
    std::unordered_map<int, Buffer> buffers;  // by clip instance id
    // Remembers the clip by id, so a source can be given back after the clip itself is destroyed.
    std::unordered_map<ALuint, int> bufferOfSource;

    // The order matters. OpenAL will not delete a buffer that is still attached to a source, so
    // sources are stopped, detached and deleted before the buffers. These calls need the context
    // current, and the context must go before its device is closed.
    ~Backend() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [src, _] : bufferOfSource) {
                alSourceStop(src);
                alSourcei(src, AL_BUFFER, 0);
            }
            for (ALuint s : freeSources) alDeleteSources(1, &s);
            for (auto& [src, _] : bufferOfSource) alDeleteSources(1, &src);
            for (auto& [_, b] : buffers) alDeleteBuffers(1, &b.id);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Reuses an idle source before making a new one. Returns 0 when kMaxVoices have been made or
    // OpenAL refuses another.
    ALuint TakeSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        if (sourcesMade >= kMaxVoices) return 0;
        // Clears any older error, so the check below reports on this call alone.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        ++sourcesMade;
        // The mixer computes gain and hands OpenAL listener-relative directions only.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        return s;
    }

    // Attaches the clip's buffer (made on first use) to `source`.
    bool Attach(ALuint source, AudioClip& clip) {
        // Indexing inserts an entry with id 0 for a new clip, which marks it as not uploaded yet.
        // A failed upload erases the entry again, so the next attempt starts afresh.
        auto& b = buffers[clip.GetInstanceID()];
        if (b.id == 0) {
            std::vector<float> samples = clip.FloatSamples();
            alGetError();
            alGenBuffers(1, &b.id);
            ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
            alBufferData(b.id, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)), clip.frequency());
            if (alGetError() != AL_NO_ERROR) {
                if (b.id) alDeleteBuffers(1, &b.id);
                buffers.erase(clip.GetInstanceID());
                return false;
            }
        }
        alSourcei(source, AL_BUFFER, static_cast<ALint>(b.id));
        ++b.users;
        bufferOfSource[source] = clip.GetInstanceID();
        return true;
    }

    // Detaches before counting down, because the buffer can be deleted only once no source holds
    // it. A clip whose last user leaves is uploaded again the next time it is heard.
    void GiveBack(ALuint source) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        auto it = bufferOfSource.find(source);
        if (it != bufferOfSource.end()) {
            auto b = buffers.find(it->second);
            if (b != buffers.end() && --b->second.users <= 0) {
                alDeleteBuffers(1, &b->second.id);
                buffers.erase(b);
            }
            bufferOfSource.erase(it);
        }
        freeSources.push_back(source);
    }
};

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() {
    // Voices still holding OpenAL sources forget them; the backend deletes everything.
    for (auto& ref : sources_) {
        if (AudioSource* s = ref.get()) {
            s->main_.alSource = 0;
            s->main_.alStarted = false;
            for (auto& v : s->oneShots_) v.alSource = 0, v.alStarted = false;
        }
    }
    backend_.reset();
}

AudioMixer& AudioMixer::Current() { return World::Current().Get<AudioMixer>(); }
AudioMixer* AudioMixer::Existing() { return World::Current().Find<AudioMixer>(); }

// Takes the frame stage away as well; EnsureScheduled adds it again on the next Track or the next
// output that opens.
void AudioMixer::ResetCurrent() {
    FrameSchedule::Remove(kStageName);
    if (AudioMixer* m = Existing()) m->Reset();
}

void AudioMixer::Reset() {
    // Goes first, so that no voice holds an OpenAL source when the sources are stopped and
    // forgotten below.
    SetOutput(AudioOutput::None);
    for (auto& ref : sources_)
        if (AudioSource* s = ref.get()) s->Stop();
    sources_.clear();
    listeners_.clear();
    block_.clear();
    captured_.clear();
    capture_ = false;
    rendered_ = 0;
    playingVoices_ = virtualVoices_ = 0;
    warnedNoListener_ = false;
    haveLastTime_ = false;
    listenerVolume = 1.0f;
    listenerPause = false;
}

void AudioMixer::EnsureScheduled() {
    if (FrameSchedule::Has(kStageName)) return;
    // After end-of-frame destruction: what was destroyed this frame is not heard in it.
    FrameSchedule::Add(kStageName, stage::Audio, [] { AudioMixer::Current().StepFrame(); });
    // Starts the clock at the moment of scheduling, so the first step covers only the time since
    // then.
    lastTime_ = Time::unscaledTimeAsDouble();
    haveLastTime_ = true;
}

bool AudioMixer::SetOutput(AudioOutput output, const std::string& deviceName) {
    // Sources on the old output go back to state only; they rejoin the new one next step.
    for (auto& ref : sources_)
        if (AudioSource* s = ref.get()) {
            Release(s->main_);
            for (auto& v : s->oneShots_) Release(v);
        }
    // Must follow the releases above, which hand the handles back to the backend that made them.
    backend_.reset();
    output_ = AudioOutput::None;
    carry_ = 0.0;
    if (output == AudioOutput::None) return true;

    // Held locally until the context exists: each early return below destroys it, which closes a
    // device already opened and leaves the mixer with no output.
    auto b = std::make_unique<Backend>();
    const char* what = output == AudioOutput::Loopback ? "loopback" : "device";
    if (output == AudioOutput::Loopback) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        b->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        // Loopback is an OpenAL extension, so it is opened only when both entry points are found.
        b->device = open && b->renderSamples ? open(nullptr) : nullptr;
        b->loopback = true;
    } else {
        b->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!b->device) {
        Debug::LogWarning(fmt::format("audio: the {} output{} does not open; sound is state only", what,
                                      deviceName.empty() ? "" : " \"" + deviceName + "\""));
        return false;
    }
    // Attribute and value pairs, ended by a single 0. A loopback device must also be told its
    // render format, which has to match the interleaved float stereo block that Render passes.
    std::vector<ALCint> attrs;
    if (b->loopback)
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kSampleRate};
    // Plain stereo panning that tests can measure: no head-related filters, no limiter.
    attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kMaxVoices,
                               ALC_STEREO_SOURCES, kMaxVoices, 0});
    b->context = alcCreateContext(b->device, attrs.data());
    if (!b->context) {
        Debug::LogWarning(fmt::format("audio: the {} output does not take float stereo {} Hz; sound is state only", what,
                                      kSampleRate));
        return false;
    }
    alcMakeContextCurrent(b->context);
    // Turns off OpenAL's own distance attenuation, since DistanceGain has already put it into the
    // gain.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    backend_ = std::move(b);
    output_ = output;
    EnsureScheduled();
    return true;
}

// Switching off discards what was captured, so WriteCapture has to come before it. Switching on
// keeps any samples already there.
void AudioMixer::SetCapture(bool on) {
    capture_ = on;
    if (!on) captured_.clear();
}

// Tracking a source twice has no further effect. Step drops the entry once the source is destroyed
// or has nothing left to play.
void AudioMixer::Track(AudioSource& source) {
    EnsureScheduled();
    Ref<AudioSource> ref(&source);
    if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) sources_.push_back(ref);
}

// Harmless on a voice without a source. The voice's time is left alone, and clearing alStarted
// makes ApplyVoice seek to that time when the voice gets a source again.
void AudioMixer::Release(AudioSource::Voice& v) {
    if (v.alSource && backend_) {
        backend_->MakeCurrent();
        backend_->GiveBack(v.alSource);
    }
    v.alSource = 0;
    v.alStarted = false;
}

// Order counts: FindEars uses the first listener in the list that is enabled.
void AudioMixer::AddListener(AudioListener& listener) {
    Ref<AudioListener> ref(&listener);
    if (std::find(listeners_.begin(), listeners_.end(), ref) == listeners_.end()) listeners_.push_back(ref);
}
void AudioMixer::RemoveListener(AudioListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), Ref<AudioListener>(&listener)), listeners_.end());
}

int AudioMixer::outputVoiceCount() const {
    // Sources in use are those made less those idle: 5 made with 2 idle gives 3.
    return backend_ ? backend_->sourcesMade - static_cast<int>(backend_->freeSources.size()) : 0;
}
int AudioMixer::bufferCount() const { return backend_ ? static_cast<int>(backend_->buffers.size()) : 0; }

// Full gain up to minDistance, then a fall by mode. Linear with min 1 and max 11 gives (11 - 6) /
// 10 = 0.5 at distance 6. Logarithmic with min 1 and max 500 gives 0.25 at distance 4 and stays at
// 0.002 from 500 on.
float AudioMixer::RolloffGain(AudioRolloffMode mode, float minDistance, float maxDistance, float distance) {
    if (distance <= minDistance) return 1.0f;
    if (mode == AudioRolloffMode::Linear) {
        // The second test covers an empty or reversed range, which would otherwise divide by zero
        // or a negative number.
        if (distance >= maxDistance || maxDistance <= minDistance) return 0.0f;
        return (maxDistance - distance) / (maxDistance - minDistance);
    }
    // Logarithmic: min / d, held at its value at maxDistance beyond it.
    const float d = std::min(distance, std::max(maxDistance, minDistance));
    return d > 0.0f ? minDistance / d : 1.0f;
}

float AudioMixer::DistanceGain(const AudioSource& s, float distance) {
    const float r = RolloffGain(s.rolloffMode(), s.minDistance(), s.maxDistance(), distance);
    // Blends from no attenuation (2D) to the full rolloff (3D): a rolloff of 0.25 at blend 0.5
    // gives 1 - 0.75 * 0.5 = 0.625.
    return 1.0f + (r - 1.0f) * s.spatialBlend();
}

AudioMixer::Ears AudioMixer::FindEars() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Ref<AudioListener>& l) { return !l; }),
                     listeners_.end());
    for (const auto& ref : listeners_) {
        AudioListener* l = ref.get();
        if (l && l->isActiveAndEnabled() && l->transform()) return {l->transform()->position(), l->transform()->rotation()};
    }
    // Warns once until Reset, and only while something plays. Step sets playingVoices_ before it
    // calls here, so the count is that of the current step.
    if (!warnedNoListener_ && playingVoices_ > 0) {
        warnedNoListener_ = true;
        Debug::LogWarning("audio: no AudioListener is enabled; hearing from the origin, facing +z");
    }
    return {};
}

// Pushes the voice's current state to its OpenAL source on each step it is heard. The voice must
// already have a source with the clip attached, and the context must be current.
void AudioMixer::ApplyVoice(AudioSource& s, AudioSource::Voice& v, AudioClip& clip, const Ears& ears) {
    Vector3 worldPos = s.transform() ? s.transform()->position() : Vector3{};
    // Undoing the listener's rotation gives the offset as the listener sees it, which suits
    // sources marked as relative.
    Vector3 rel = Quaternion::Inverse(ears.rotation) * (worldPos - ears.position);
    const float distance = rel.magnitude();
    float gain = s.volume() * v.volumeScale * listenerVolume * (s.mute() ? 0.0f : 1.0f) * DistanceGain(s, distance);
    ALuint src = v.alSource;
    // OpenAL rejects a negative gain, so it is held at 0.
    alSourcef(src, AL_GAIN, std::max(gain, 0.0f));
    alSourcef(src, AL_PITCH, s.pitch());
    // Only the main voice can loop; one-shots play through once even on a looping source.
    alSourcei(src, AL_LOOPING, (&v == &s.main_ && s.loop()) ? AL_TRUE : AL_FALSE);
    // Direction only (distance is in the gain). Mono 3D sources with a narrow spread are
    // panned; a wide spread, a 2D source or a stereo clip sits in the centre.
    ALfloat pos[3] = {0.0f, 0.0f, 0.0f};
    ALfloat radius = 0.0f;
    // The small distance limit avoids dividing by almost zero when the source sits on the
    // listener, where no direction exists.
    if (clip.channels() == 1 && s.spatialBlend() > 0.0f && s.spread() < 180.0f && distance > 1e-5f) {
        Vector3 dir = rel * (1.0f / distance);
        // The engine is left-handed (+z ahead), OpenAL right-handed (-z ahead).
        pos[0] = dir.x;
        pos[1] = dir.y;
        pos[2] = -dir.z;
        // At unit distance a sphere of radius sin(spread / 2) fills the spread angle: 60 degrees
        // gives sin(30) = 0.5.
        radius = std::sin(s.spread() * 0.5f * Mathf::Deg2Rad);
    }
    alSourcefv(src, AL_POSITION, pos);
    alSourcef(src, AL_SOURCE_RADIUS, radius);
    // A voice that has just received a source, or was moved, starts from its own clock, so one
    // returning from virtual joins in at the right place.
    if (v.seek || !v.alStarted) {
        alSourcef(src, AL_SEC_OFFSET, static_cast<float>(v.time));
        v.seek = false;
    }
    const bool paused = s.paused_ || listenerPause;
    ALint state = AL_INITIAL;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (paused) {
        if (state == AL_PLAYING) alSourcePause(src);
    } else if (state != AL_PLAYING && !(v.alStarted && state == AL_STOPPED)) {
        // A voice that OpenAL already played out stays out; the clock below ends it.
        alSourcePlay(src);
        v.alStarted = true;
    }
}

void AudioMixer::StepFrame() {
    // The frame's unscaled time in double precision (the float delta would drift by a
    // sample every few minutes of render).
    const double now = Time::unscaledTimeAsDouble();
    // If the clock was never read or has gone backwards, the frame's own delta is used in place of
    // a negative difference.
    const double dt = haveLastTime_ && now >= lastTime_ ? now - lastTime_ : Time::unscaledDeltaTime();
    lastTime_ = now;
    haveLastTime_ = true;
    Step(dt);
}

void AudioMixer::Step(double dt) {
    // Written as a negation so that NaN becomes 0 along with negative values.
    if (!(dt >= 0.0)) dt = 0.0;
    // Every live voice, with what decides who is heard.
    struct Entry {
        AudioSource* source;
        AudioSource::Voice* voice;
    };
    // Holds pointers into the sources' one-shot lists. Each list is pruned before its pointers are
    // taken, and not erased from again until the clock loop, after the last use of this vector.
    std::vector<Entry> voices;
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [](const Ref<AudioSource>& r) {
                                      AudioSource* s = r.get();
                                      return !s || (!s->playing_ && s->oneShots_.empty());
                                  }),
                   sources_.end());
    for (const auto& ref : sources_) {
        AudioSource* s = ref.get();
        // A clip unloaded under a playing source (its bundle went away) stops that sound.
        if (s->playing_ && !s->main_.clip) {
            Debug::LogDebug(fmt::format("audio: stop \"{}\" on {}: clip destroyed", s->main_.path, s->LogName()));
            Release(s->main_);
            s->playing_ = false;
            s->paused_ = false;
            s->main_.time = 0.0;
        }
        for (auto it = s->oneShots_.begin(); it != s->oneShots_.end();) {
            if (!it->clip) {
                Release(*it);
                it = s->oneShots_.erase(it);
            } else {
                ++it;
            }
        }
        if (s->oneShots_.empty() && !s->playing_) s->paused_ = false;
        if (s->playing_) voices.push_back({s, &s->main_});
        for (auto& v : s->oneShots_) voices.push_back({s, &v});
    }
    // Includes voices that turn virtual below.
    playingVoices_ = static_cast<int>(voices.size());

    // Beyond the voice limit the least important (highest priority number; among equals the
    // earliest started) go virtual: silent, their clocks still running.
    if (voices.size() > static_cast<std::size_t>(kMaxVoices)) {
        std::stable_sort(voices.begin(), voices.end(), [](const Entry& a, const Entry& b) {
            if (a.source->priority() != b.source->priority()) return a.source->priority() < b.source->priority();
            return a.voice->serial > b.voice->serial;
        });
    }
    virtualVoices_ = 0;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        bool virt = i >= static_cast<std::size_t>(kMaxVoices);
        voices[i].voice->isVirtual = virt;
        if (virt) ++virtualVoices_;
    }

    const Ears ears = FindEars();
    if (backend_) {
        backend_->MakeCurrent();
        // Release the silenced first, so their OpenAL sources serve the heard.
        for (auto& e : voices)
            if (e.voice->isVirtual && e.voice->alSource) {
                // The source goes back to the pool while the clock runs on, so the voice has to
                // seek when it is heard again.
                Release(*e.voice);
                e.voice->seek = true;
            }
        for (auto& e : voices) {
            if (e.voice->isVirtual) continue;
            AudioClip* clip = e.voice->clip.get();
            if (!e.voice->alSource) {
                ALuint src = backend_->TakeSource();
                // Without a source the voice stays silent for this step, its clock still runs, and
                // the next step tries again.
                if (!src) continue;
                if (!backend_->Attach(src, *clip)) {
                    // Attach failed before recording the source or its buffer, so it returns
                    // straight to the pool without GiveBack.
                    backend_->freeSources.push_back(src);
                    continue;
                }
                e.voice->alSource = src;
                e.voice->alStarted = false;
            }
            ApplyVoice(*e.source, *e.voice, *clip, ears);
        }
        // Comes after all voices are set up and before the clocks move, so the block holds this
        // step's state.
        Render(dt);
    }

    // The clocks: unscaled time x pitch, from the frame a sound started in.
    if (listenerPause) return;
    for (const auto& ref : sources_) {
        AudioSource* s = ref.get();
        if (!s || s->paused_) continue;
        const double advance = dt * s->pitch();
        if (s->playing_) {
            AudioClip* c = s->main_.clip.get();
            const double length = c ? c->length() : 0.0;
            s->main_.time += advance;
            // A tenth of a microsecond of slack: summed frame times fall just short of exact.
            if (s->main_.time >= length - 1e-7) {
                if (s->loop_ && length > 0.0) {
                    // Keeps the overshoot: at length 2.0 a time of 2.05 becomes 0.05. The slack is
                    // added before fmod and taken off after, so a time just short of the end wraps
                    // to slightly below 0 and is then set to 0.
                    s->main_.time = std::fmod(s->main_.time + 1e-7, length) - 1e-7;
                    if (s->main_.time < 0.0) s->main_.time = 0.0;
                } else {
                    Debug::LogDebug(fmt::format("audio: end \"{}\" on {}", s->main_.path, s->LogName()));
                    Release(s->main_);
                    s->playing_ = false;
                    s->main_.time = 0.0;
                }
            }
        }
        for (auto it = s->oneShots_.begin(); it != s->oneShots_.end();) {
            it->time += advance;
            AudioClip* c = it->clip.get();
            // The clip is tested first, since it may have been destroyed since the voices were
            // gathered.
            if (!c || it->time >= c->length() - 1e-7) {
                Debug::LogDebug(fmt::format("audio: end \"{}\" on {}", it->path, s->LogName()));
                Release(*it);
                it = s->oneShots_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Only loopback output is pulled from here; a real device takes its own samples. The block is
// emptied first, so it holds nothing from an earlier step.
void AudioMixer::Render(double dt) {
    block_.clear();
    if (!backend_ || !backend_->loopback) return;
    const double frames = dt * kSampleRate + carry_;
    // Whole frames are rendered and the fraction is carried on. At 800.4 frames a step the counts
    // run 800, 800, 801, with 0.4, 0.8 and 0.2 carried. The tiny addition keeps 799.9999999999
    // from being cut to 799.
    const auto n = static_cast<std::int64_t>(std::floor(frames + 1e-9));
    carry_ = frames - static_cast<double>(n);
    if (n <= 0) return;
    block_.resize(static_cast<std::size_t>(n) * 2);
    backend_->renderSamples(backend_->device, block_.data(), static_cast<ALCsizei>(n));
    rendered_ += n;
    if (capture_) captured_.insert(captured_.end(), block_.begin(), block_.end());
}

// Takes interleaved left and right samples. Peaks are capped at 1.0, so no result exceeds 0 dB; a
// peak of 0.5 gives about -6 dB and silence gives minus infinity.
AudioCaptureStats AudioMixer::Measure(const std::vector<float>& stereo) {
    AudioCaptureStats st;
    st.seconds = static_cast<double>(stereo.size() / 2) / kSampleRate;
    float peak[2] = {0.0f, 0.0f};
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        peak[0] = std::max(peak[0], std::min(std::fabs(stereo[i]), 1.0f));
        peak[1] = std::max(peak[1], std::min(std::fabs(stereo[i + 1]), 1.0f));
    }
    st.peakLeftDb = peak[0] > 0.0f ? 20.0 * std::log10(peak[0]) : -INFINITY;
    st.peakRightDb = peak[1] > 0.0f ? 20.0 * std::log10(peak[1]) : -INFINITY;
    return st;
}

bool AudioMixer::WriteCapture(const std::string& path, AudioCaptureStats* stats, std::string* error) const {
    namespace fs = std::filesystem;
    const std::string bytes = EncodeWav16(captured_, 2, kSampleRate);
    const fs::path target(path);
    // Written beside the target and then renamed over it, so a failed write leaves an existing
    // target as it was.
    const fs::path temp = target.string() + ".tmp";
    std::error_code ec;
    {
        // The inner scope closes the stream before the rename, which some platforms refuse on an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            if (error) *error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The message is read before the remove below, which overwrites ec.
        if (error) *error = "cannot rename " + temp.string() + " to " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    if (stats) *stats = Measure(captured_);
    return true;
}

} // namespace engine
