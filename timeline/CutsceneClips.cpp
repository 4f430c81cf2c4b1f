/*
 * Gives cutscene clips their effect on the game: moving an object, driving an animator, playing
 * sound, changing the clock's speed and starting a template. An asset holds the authored values
 * and registers them by name; its CreatePlayable adds a playable to the graph, which then acts
 * when the clip starts, on its frames or when it pauses. Animator, audio and time-scale playables
 * keep a reference to their asset and read its values as they run, so they do nothing once it is
 * gone. Animator speed and time scale outlast a clip, so the pause handlers put both back to 1.
 */
#include "timeline/CutsceneClips.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "timeline/PathAsset.h"

using engine::FrameData;
using engine::Playable;
using engine::PlayableGraph;
using engine::TypeInfo;

const TypeInfo& MovePlayableAsset::StaticType() {
    // A static local is set up on the first call only, so later calls return the same description.
    static const TypeInfo& t = TypeInfo::Build<MovePlayableAsset, engine::PlayableAsset>("MovePlayableAsset")
                                   .Field("moveFrom", &MovePlayableAsset::moveFrom)
                                   .Field("moveTo", &MovePlayableAsset::moveTo);
    return t;
}
const TypeInfo& AnimatorAsset::StaticType() {
    // NotSerialized applies to the field named just before it. The animator is therefore not
    // stored with the asset and must be assigned before the clip starts, or the clip has no
    // effect.
    static const TypeInfo& t = TypeInfo::Build<AnimatorAsset, engine::PlayableAsset>("AnimatorAsset")
                                   .Field("animationName", &AnimatorAsset::animationName)
                                   .Field("normalizeTime", &AnimatorAsset::normalizeTime)
                                   .Field("fadeTime", &AnimatorAsset::fadeTime)
                                   .Field("autoIdle", &AnimatorAsset::autoIdle)
                                   .Field("fightingBlend", &AnimatorAsset::fightingBlend)
                                   .Field("moveBlend", &AnimatorAsset::moveBlend)
                                   .Field("_animator", &AnimatorAsset::_animator).NotSerialized()
                                   .Field("speed", &AnimatorAsset::speed)
                                   .Field("autoActive", &AnimatorAsset::autoActive);
    return t;
}
const TypeInfo& CGAudioAsset::StaticType() {
    // The object for 3D sound is not stored either; until it is assigned, an Audio3D clip stays
    // silent.
    static const TypeInfo& t = TypeInfo::Build<CGAudioAsset, engine::PlayableAsset>("CGAudioAsset")
                                   .Field("audioType", &CGAudioAsset::audioType)
                                   .Field("audioPath", &CGAudioAsset::audioPath)
                                   .Field("goForAudio3D", &CGAudioAsset::goForAudio3D).NotSerialized();
    return t;
}
const TypeInfo& TimeScaleAsset::StaticType() {
    // timeScale counts only while useCurve is off. maxTime is in real seconds, and 0 or less means
    // no limit.
    static const TypeInfo& t = TypeInfo::Build<TimeScaleAsset, engine::PlayableAsset>("TimeScaleAsset")
                                   .Field("timescaleCurve", &TimeScaleAsset::timescaleCurve)
                                   .Field("useCurve", &TimeScaleAsset::useCurve)
                                   .Field("timeScale", &TimeScaleAsset::timeScale)
                                   .Field("maxTime", &TimeScaleAsset::maxTime);
    return t;
}
const TypeInfo& TemplateAsset::StaticType() {
    // The base named here must be the class that TemplateAsset really extends, so that the
    // inherited control fields belong to the description.
    static const TypeInfo& t = TypeInfo::Build<TemplateAsset, engine::ControlPlayableAsset>("TemplateAsset")
                                   .Field("templatePath", &TemplateAsset::templatePath);
    return t;
}

// --- move ---------------------------------------------------------------------------------

Playable* MovePlayableAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject*) {
    return graph.Create<MovePlayable>(moveFrom, moveTo);
}

// Works out the position afresh from the clip's time instead of adding steps, so a jump in time
// also lands in the right place. With a duration of 4 and a time of 1, t is 0.25 and the object
// stands a quarter of the way.
void MovePlayable::ProcessFrame(Playable& playable, const FrameData&, engine::Object* playerData) {
    engine::GameObject* go = BoundSceneObject(playerData);
    if (!go) return;
    // A clip of no length has arrived.
    const double d = playable.GetDuration();
    const float t = d > 0.0 ? static_cast<float>(playable.GetTime() / d) : 1.0f;
    go->transform()->SetPosition(engine::Vector3::Lerp(moveFrom, moveTo, t));
}

// --- animator -----------------------------------------------------------------------------

Playable* AnimatorAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject*) {
    return graph.Create<AnimatorPlayable>(this);
}

void AnimatorPlayable::OnBehaviourPlay(Playable&, const FrameData&) {
    AnimatorAsset* asset = _playableAsset.get();
    engine::Animator* animator = asset ? asset->_animator.get() : nullptr;
    if (!animator) return;
    engine::GameObject* go = animator->gameObject();
    // Done first, so that the object is already active when the animator receives its values and
    // the fade.
    if (asset->autoActive && go && !go->activeSelf()) go->SetActive(true);
    animator->SetFloat(engine::Animator::StringToHash("idleToRun"), asset->moveBlend);
    animator->SetFloat(engine::Animator::StringToHash("fighting"), asset->fightingBlend);
    animator->speed = asset->speed;
    // A name with no state on layer 0 skips the fade and leaves the current state running, though
    // the blend values and the speed have been set by then.
    const int state = engine::Animator::StringToHash(asset->animationName);
    // The fade is a fraction of the state's length, not seconds.
    if (animator->HasState(0, state)) animator->CrossFade(state, asset->fadeTime, 0);
}

void AnimatorPlayable::OnBehaviourPause(Playable&, const FrameData&) {
    AnimatorAsset* asset = _playableAsset.get();
    engine::Animator* animator = asset ? asset->_animator.get() : nullptr;
    if (!animator) return;
    // Without autoIdle the animator stays in the clip's state, and only its speed is put back.
    if (asset->autoIdle) {
        animator->Play(engine::Animator::StringToHash("IdleRun"), 0);
        animator->SetFloat(engine::Animator::StringToHash("idleToRun"), 0.0f);
    }
    animator->speed = 1.0f;
}

// --- audio --------------------------------------------------------------------------------

Playable* CGAudioAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject*) {
    return graph.Create<CGAudioPlayable>(this);
}

void CGAudioPlayable::OnBehaviourPlay(Playable&, const FrameData&) {
    CGAudioAsset* asset = assert.get();
    // Outside play mode a clip makes no sound, for instance while a timeline is previewed.
    if (!asset || !engine::Application::isPlaying()) return;
    AudioManager* audio = AudioManager::GetInstance();
    switch (asset->audioType) {
        case CGAudioType::AudioBGM: audio->PlayCGBGM(asset->audioPath); break;
        case CGAudioType::Audio2D: audio->PlayAudio2D(asset->audioPath, 1.0f); break;
        case CGAudioType::Audio3D:
            // The local position, as authored: the object is expected to sit at the scene root.
            if (engine::GameObject* go = asset->goForAudio3D.get())
                audio->PlayAudio3D(asset->audioPath, go->transform()->localPosition(), false);
            break;
        case CGAudioType::None: break;
    }
}

void CGAudioPlayable::OnBehaviourPause(Playable&, const FrameData&) {
    CGAudioAsset* asset = assert.get();
    // Only the background music is stopped with its clip; 2D and 3D sounds are not cut off here.
    if (asset && asset->audioType == CGAudioType::AudioBGM) AudioManager::GetInstance()->StopCGBGM();
}

// --- time scale ---------------------------------------------------------------------------

Playable* TimeScaleAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject*) {
    return graph.Create<TimeScalePlayable>(this);
}

// Starts the maxTime count again, so a clip played a second time gets its full span.
void TimeScalePlayable::OnBehaviourPlay(Playable&, const FrameData&) { currentTime = 0.0f; }

void TimeScalePlayable::ProcessFrame(Playable& playable, const FrameData&, engine::Object*) {
    TimeScaleAsset* asset = _asset.get();
    if (!asset) return;
    // Counts real time. Scaled time would stand still at a scale of 0, and the maxTime limit would
    // never be reached.
    currentTime += engine::Time::unscaledDeltaTime();
    // With maxTime 2, normal speed returns once more than two real seconds have passed, even if
    // the clip itself goes on.
    if (asset->maxTime > 0.0f && currentTime > asset->maxTime) {
        engine::Time::SetTimeScale(1.0f);
        return;
    }
    float scale = asset->timeScale;
    if (asset->useCurve) {
        const double d = playable.GetDuration();
        // The curve is read over 0 to 1, whatever the clip's length: 3 seconds into a clip of 4
        // reads it at 0.75. The clamp keeps a time past the end on the last point, and a clip of
        // no length reads that point too.
        const float at = d > 0.0 ? static_cast<float>(std::clamp(playable.GetTime() / d, 0.0, 1.0)) : 1.0f;
        scale = asset->timescaleCurve.Evaluate(at);
    }
    // The clock refuses a negative scale with an error each frame; a curve dipping below 0
    // holds the game still instead.
    engine::Time::SetTimeScale(std::max(scale, 0.0f));
}

// Returns to normal speed, not to the scale that was set before the clip began.
void TimeScalePlayable::OnBehaviourPause(Playable&, const FrameData&) { engine::Time::SetTimeScale(1.0f); }

// --- template -----------------------------------------------------------------------------

Playable* TemplateAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject* owner) {
    // Must be set before the call below, which builds the playable. It is true only outside play
    // mode.
    updateParticle = !engine::Application::isPlaying();
    return ControlPlayableAsset::CreatePlayable(graph, owner);
}
