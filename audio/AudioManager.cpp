/*
 * Plays music, speech, 2D and 3D sounds through one manager created on first use. Init builds the
 * sources and hooks Update into GameManager; before that the play calls return without effect.
 * Music, speech and 2D clips load asynchronously, and their callbacks hold a weak reference to
 * alive_, so one that arrives after ResetInstance does nothing. PlayAudio3D loads directly, takes
 * a source from the pool and records it with counters per clip and group, which Update lowers
 * again once the sound has ended.
 */
#include "audio/AudioManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "core/GameManager.h"
#include "engine/assets/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/tween/TweenManager.h"
#include "resources/ResourceHelper.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::Ref;

namespace {
// Returns a reference to the pointer itself, so GetInstance and ResetInstance can both replace it.
AudioManager*& InstanceSlot() {
    static AudioManager* instance = nullptr;
    return instance;
}
// Only its address matters: it forms the key of the update delegate registered in Init.
int updateTag = 0;

AudioSource* MakeSource(const char* name, engine::Transform* parent) {
    Ref<GameObject> go = GameObject::Create(name, parent);
    auto* s = go->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    return s;
}
} // namespace

AudioManager* AudioManager::GetInstance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = new AudioManager();
    return slot;
}

// Order matters: alive_ turns false first so pending loads give up, and the fades are killed
// before the delete because their lambdas hold this.
void AudioManager::ResetInstance() {
    auto& slot = InstanceSlot();
    if (!slot) return;
    *slot->alive_ = false;
    for (int i = 0; i < kMusicChannels; ++i) slot->KillFade(i);
    delete slot;
    slot = nullptr;
}

// Repeated calls do nothing once the pool parent exists. The sources hang below one root that
// survives scene loads. They start at the plain scale; the user's setting comes in with the volume
// setters, a fade step or a 3D play.
void AudioManager::Init() {
    if (poolParent_) return;
    root_ = GameObject::Create("Audios");
    engine::Object::DontDestroyOnLoad(root_.get());
    engine::Transform* parent = root_->transform();
    for (int i = 0; i < kMusicChannels; ++i) {
        AudioSource* s = MakeSource(i == 0 ? "AudioBGM0" : "AudioBGM1", parent);
        s->SetLoop(true);
        s->SetVolume(volumeScaleBGM);
        music_[static_cast<std::size_t>(i)] = Ref<AudioSource>(s);
    }
    speech_ = Ref<AudioSource>(MakeSource("AudioSpeech", parent));
    speech_->SetVolume(volumeScale2D);
    audio2D_ = Ref<AudioSource>(MakeSource("Audio2D", parent));
    audio2D_->SetVolume(volumeScale2D);
    // This source is the template that PlayAudio3D copies, so its blend, distances, rolloff and
    // spread carry over to the pooled sources.
    AudioSource* t = MakeSource("Audio3D", parent);
    t->SetSpatialBlend(1.0f);
    t->SetMinDistance(1.0f);  // not the exposed minDistance: the 3D sources always use 1
    t->SetMaxDistance(static_cast<float>(maxDistance));
    t->SetRolloffMode(engine::AudioRolloffMode::Linear);
    t->SetSpread(360.0f);
    t->SetVolume(volumeScale3D);
    audio3D_ = Ref<AudioSource>(t);
    poolParent_ = GameObject::Create("AudioPool", parent);
    // The delegate looks the instance up on each call instead of capturing this, so it holds no
    // pointer to a deleted manager.
    GameManager::GetInstance()->AddUpdateDelegate(
        Callback<>([] { AudioManager::GetInstance()->Update(); }, engine::CallbackKey{&updateTag, 1}));
}

// A bad index yields a static empty string, so the returned reference stays valid for the caller.
const std::string& AudioManager::refMusicName(int index) const {
    static const std::string none;
    return ValidChannel(index) ? refMusic_[static_cast<std::size_t>(index)] : none;
}

AudioSource* AudioManager::musicSource(int index) const {
    return ValidChannel(index) ? music_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Also false before Init, when the slots hold no source yet; the music methods rely on this to do
// nothing that early.
bool AudioManager::ValidChannel(int index) const {
    return index >= 0 && index < kMusicChannels && music_[static_cast<std::size_t>(index)];
}

bool AudioManager::IsFading(int index) const {
    return index >= 0 && index < kMusicChannels && fades_[static_cast<std::size_t>(index)].IsActive();
}

// Does not check the index: callers pass a tested channel or a loop counter. Starting a fade goes
// through here first, so two tweens do not drive the same volume.
void AudioManager::KillFade(int index) {
    engine::Tween& t = fades_[static_cast<std::size_t>(index)];
    if (t.IsActive()) t.Kill(false);
    t = engine::Tween();
}

void AudioManager::SetChannelVolume(int index, float f) {
    if (AudioSource* s = musicSource(index)) s->SetVolume(volumeSettingBGM * volumeScaleBGM * f);
}

// A tween of f from `from` to `to` that sets the channel volume to setting x scale x f at
// each step, on unscaled time (slow motion does not stretch a fade).
void AudioManager::StartFade(int index, float from, float to, float seconds, std::function<void()> done) {
    // Shared by the getter and the setter, which outlive this call inside the tween.
    auto f = std::make_shared<float>(from);
    fades_[static_cast<std::size_t>(index)] = engine::TweenManager::Get()
                                                   .To([f] { return *f; },
                                                       [this, index, f](float v) {
                                                           *f = v;
                                                           // Setting and scale are read again at each step, so
                                                           // a volume change during a fade takes effect with
                                                           // the next one.
                                                           SetChannelVolume(index, v);
                                                       },
                                                       to, seconds)
                                                   .SetUpdate(true)
                                                   .OnComplete(std::move(done));
}

// ---- volume ----

void AudioManager::SetMusicVolume(float value) {
    // The value is a percentage: 80 becomes 0.8, and with a scale of 0.5 the channels are set to
    // 0.4.
    volumeSettingBGM = value * 0.01f;
    for (int i = 0; i < kMusicChannels; ++i)
        if (AudioSource* s = musicSource(i)) s->SetVolume(volumeSettingBGM * volumeScaleBGM);
}

// Reports the actual volume of channel 0, with scale and fade included, and not the percentage
// given to SetMusicVolume.
float AudioManager::GetMusicVolume() const {
    AudioSource* s = musicSource(0);
    return s ? s->volume() : 0.0f;
}

void AudioManager::SetEffectVolume(float value) {
    volumeSetting2D = volumeSetting3D = value * 0.01f;
    if (audio2D_) {
        audio2D_->SetVolume(volumeSetting2D * volumeScale2D);
        if (speech_) speech_->SetVolume(volumeSetting2D * volumeScale2D);
    }
    // Changes the template only. Sounds already running in the pool keep their volume, and later
    // ones compute theirs when they start.
    if (audio3D_) audio3D_->SetVolume(volumeSetting3D * volumeScale3D);
}

// ---- music ----

void AudioManager::PlayBGM(int index, const std::string& path, const Callback<float>& nextBgmCall) {
    bgmPath = path;
    StartMusic(index, path, nextBgmCall);
}

// Uses channel 0 but leaves bgmPath alone, so that field still names the last PlayBGM track.
void AudioManager::PlayCGBGM(const std::string& path) { StartMusic(0, path, Callback<float>()); }
void AudioManager::StopCGBGM() { FadeOutBGM(0, Callback<>()); }

// Loads and fades in new music, or restarts the channel's current music without a load if it has
// stopped. If that same path is still playing, the callback is not invoked.
void AudioManager::StartMusic(int index, const std::string& path, const Callback<float>& nextBgmCall) {
    if (!ValidChannel(index)) return;
    KillFade(index);
    AudioSource* channel = musicSource(index);
    // With a next-track callback the track plays once, so the caller can follow it.
    channel->SetLoop(nextBgmCall.empty());
    const auto slot = static_cast<std::size_t>(index);
    if (path != refMusic_[slot]) {
        // Silence the old track now, since the new clip arrives later.
        channel->SetVolume(0.0f);
        channel->Stop();
        std::weak_ptr<bool> alive = alive_;
        ResourceHelper::GetInstance()->LoadAsync(
            path, &AudioClip::StaticType(),
            Callback<engine::Object*, engine::AssetBundle*>([this, alive, index, slot, path, nextBgmCall](engine::Object* o, engine::AssetBundle*) {
                auto live = alive.lock();
                if (!live || !*live) return;
                // The channel's previous music gives its bundle reference back now that
                // something arrived; nothing is given back twice.
                if (!refMusic_[slot].empty()) {
                    ResourceHelper::GetInstance()->RemoveRefWithResPath(refMusic_[slot]);
                    refMusic_[slot].clear();
                }
                auto* clip = dynamic_cast<AudioClip*>(o);
                AudioSource* ch = musicSource(index);
                // The old name is already cleared here, so after a failed load the next request
                // for either path loads again.
                if (!clip || !ch) return;
                refMusic_[slot] = path;
                ch->SetClip(engine::AssetRef{path, Ref<engine::Object>(clip)});
                FadeInBGM(index, nextBgmCall);
            }));
    } else if (!channel->isPlaying()) {
        FadeInBGM(index, nextBgmCall);
    }
}

// Starts playback at once and raises the factor from 0 to 1 over kFadeInSeconds. The slot is
// emptied at the end, so it holds no finished tween.
void AudioManager::FadeInBGM(int index, const Callback<float>& callback) {
    if (!ValidChannel(index)) return;
    KillFade(index);
    AudioSource* channel = musicSource(index);
    channel->Play();
    const auto slot = static_cast<std::size_t>(index);
    StartFade(index, 0.0f, 1.0f, kFadeInSeconds, [this, slot] { fades_[slot] = engine::Tween(); });
    // At once, not at the end of the fade: the clip's length (0 without a clip).
    if (!callback.empty()) {
        AudioClip* clip = channel->clipObject();
        callback.Invoke(clip ? clip->length() : 0.0f);
    }
}

void AudioManager::FadeOutBGM(int index, const Callback<>& callback) {
    if (!ValidChannel(index)) return;
    KillFade(index);
    const auto slot = static_cast<std::size_t>(index);
    StartFade(index, 1.0f, 0.0f, kFadeOutSeconds, [this, slot, index, callback] {
        // Cleared before the callback runs; otherwise a fade that the callback starts on this
        // channel would lose its handle.
        fades_[slot] = engine::Tween();
        if (AudioSource* s = musicSource(index)) s->Stop();
        if (!callback.empty()) callback.Invoke();
    });
}

// refMusic_ is kept, so playing the same path again needs no new load.
void AudioManager::StopBGM() {
    for (int i = 0; i < kMusicChannels; ++i)
        if (AudioSource* s = musicSource(i)) s->Stop();
}

// ---- speech and 2D ----

void AudioManager::PlayAudioSpeech(const std::string& path, float volume) {
    (void)volume;  // the channel's volume applies, as the scripts expect
    if (!speech_) return;
    std::weak_ptr<bool> alive = alive_;
    ResourceHelper::GetInstance()->LoadAsync(
        path, &AudioClip::StaticType(),
        Callback<engine::Object*, engine::AssetBundle*>([this, alive, path](engine::Object* o, engine::AssetBundle*) {
            auto live = alive.lock();
            // speech_ is tested again because the source may be gone by the time the load
            // completes.
            if (!live || !*live || !speech_) return;
            auto* clip = dynamic_cast<AudioClip*>(o);
            if (!clip) return;
            speech_->SetClip(engine::AssetRef{path, Ref<engine::Object>(clip)});
            speech_->Play();
        }));
}

void AudioManager::StopSpeech() {
    if (speech_) speech_->Stop();
}

void AudioManager::PlayAudio2D(const std::string& path, float volume) {
    (void)volume;  // the channel's volume applies, as the scripts expect
    if (!audio2D_ || path.empty()) return;  // PlayClick: nothing to load, nothing to log
    std::weak_ptr<bool> alive = alive_;
    ResourceHelper::GetInstance()->LoadAsync(
        path, &AudioClip::StaticType(),
        Callback<engine::Object*, engine::AssetBundle*>([this, alive](engine::Object* o, engine::AssetBundle*) {
            auto live = alive.lock();
            if (!live || !*live || !audio2D_) return;
            // Unlike speech, the clip is not assigned to the source but handed over for this one
            // play.
            if (auto* clip = dynamic_cast<AudioClip*>(o)) audio2D_->PlayOneShot(clip);
        }));
}

void AudioManager::PlayClick() { PlayAudio2D("", 1.0f); }

// ---- 3D ----

AudioSource* AudioManager::PlayAudio3D(const std::string& path, const engine::Vector3& position) {
    return PlayAudio3D(path, position, false, 0);
}
AudioSource* AudioManager::PlayAudio3D(const std::string& path, const engine::Vector3& position, bool isLoop) {
    return PlayAudio3D(path, position, isLoop, 0);
}

AudioSource* AudioManager::PlayAudio3D(const std::string& path, const engine::Vector3& position, bool isLoop, int logicGroup) {
    if (!audio3D_ || !poolParent_) return nullptr;
    // find is used because operator[] would add an entry for a path that has not played. With
    // maxCountPerClip at 3, a fourth simultaneous play is refused.
    auto count = clipRunningCount.find(path);
    if (count != clipRunningCount.end() && count->second >= maxCountPerClip) {
        engine::Debug::LogDebug(fmt::format("audio: refused \"{}\": {} already playing", path, count->second));
        return nullptr;
    }
    // The total limit applies only to nonzero groups that already have an entry, and entries stay
    // at 0 after their sounds end. With a limit of 20 and 20 running, group 7 is refused if it
    // played before, while a group's first sound still passes.
    if (logicGroup != 0 && static_cast<int>(runningAudio_.size()) >= maxRunningAudio && groupRunningCount.count(logicGroup)) {
        engine::Debug::LogDebug(fmt::format("audio: refused \"{}\": {} sounds run and group {} has played", path,
                                            runningAudio_.size(), logicGroup));
        return nullptr;
    }
    AudioClip* clip = ResourceHelper::GetInstance()->Load<AudioClip>(path);

    RunningAudio record = pool_.Get();
    // A record without a source means the pool had none to reuse, so the template is cloned.
    if (!record.source) {
        Ref<GameObject> copy = engine::Object::Instantiate(Ref<GameObject>(audio3D_->gameObject()), poolParent_->transform());
        record.source = Ref<AudioSource>(copy ? copy->GetComponent<AudioSource>() : nullptr);
        ++sourcesCreated_;
    }
    AudioSource* source = record.source.get();
    record.path = path;
    record.logicGroup = logicGroup;
    if (source) {
        source->SetClip(engine::AssetRef{path, Ref<engine::Object>(clip)});
        source->SetLoop(isLoop);
        source->SetVolume(volumeScale3D * volumeSetting3D);
        // Placed before it starts, so the log line names where it sounds.
        source->transform()->SetPosition(position);
        source->Play();
    }
    // Filed even without a source; the next Update then drops the record and takes the counters
    // back, so both sides stay balanced.
    runningAudio_.push_back(std::move(record));
    ++clipRunningCount[path];
    if (logicGroup != 0) ++groupRunningCount[logicGroup];
    // Null does not mean refused: a one-shot also returns null, since its source goes back to the
    // pool by itself.
    return isLoop ? source : nullptr;
}

void AudioManager::PlayHitAudio(const engine::Vector3& position, HitAudioType hitType, HitMatType matType) {
    (void)position;
    (void)hitType;
    (void)matType;
}

void AudioManager::Update() {
    // Finished sounds go back to the pool, their counters down (kept in the maps at 0).
    std::size_t kept = 0;
    // Compacts in place and keeps the order. Of three records with the middle one finished, the
    // third moves to index 1 and kept ends at 2.
    for (std::size_t i = 0; i < runningAudio_.size(); ++i) {
        RunningAudio& r = runningAudio_[i];
        AudioSource* s = r.source.get();
        if (s && s->isPlaying()) {
            if (kept != i) runningAudio_[kept] = std::move(r);
            ++kept;
            continue;
        }
        if (s) s->Stop();
        // The counters come first because Release moves the record away, and its path with it.
        if (r.logicGroup != 0) --groupRunningCount[r.logicGroup];
        --clipRunningCount[r.path];
        pool_.Release(std::move(r));
    }
    // Cuts off the tail, whose records have been moved from or released.
    runningAudio_.resize(kept);
}
