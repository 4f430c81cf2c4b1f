#pragma once
// The cutscene clips besides the path and those working through the cutscene's store: a
// straight move, animator state changes, cutscene audio, game time scale and the
// object-template control clip. Fields prefixed with "_" (and `rootTr`, `goForAudio3D`) are
// filled by the clip's track when the graph is built, so the latest binding is the one used.
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Vector3.h"
#include "engine/timeline/StandardTracks.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

#define CG_AUDIO_TYPE_VALUES(x) x(None, = 0) x(AudioBGM, = 1) x(Audio2D, = 2) x(Audio3D, = 3)
ENGINE_ENUM_DECLARE(CGAudioType, CG_AUDIO_TYPE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(CGAudioType, CG_AUDIO_TYPE_VALUES);
}  // namespace engine

class MovePlayableAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(MovePlayableAsset, engine::PlayableAsset)
    engine::Vector3 moveFrom;
    engine::Vector3 moveTo;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class MovePlayable : public engine::PlayableBehaviour {
public:
    MovePlayable(engine::Vector3 from, engine::Vector3 to) : moveFrom(from), moveTo(to) {}
    engine::Vector3 moveFrom;
    engine::Vector3 moveTo;
    void ProcessFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* playerData) override;
};

class AnimatorAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(AnimatorAsset, engine::PlayableAsset)
    std::string animationName;
    float normalizeTime = 0.0f;  // stored only
    // The cross-fade's length as a fraction of the target state's length.
    float fadeTime = 0.05f;
    bool autoIdle = true;
    float fightingBlend = 0.0f;
    float moveBlend = 0.0f;
    engine::Ref<engine::Animator> _animator;
    float speed = 1.0f;
    bool autoActive = false;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
    engine::ClipCaps clipCaps() const override { return engine::ClipCaps::Looping | engine::ClipCaps::Extrapolation; }
};

class AnimatorPlayable : public engine::PlayableBehaviour {
public:
    explicit AnimatorPlayable(AnimatorAsset* asset) : _playableAsset(asset) {}
    engine::Ref<AnimatorAsset> _playableAsset;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
    void OnBehaviourPause(engine::Playable& playable, const engine::FrameData& info) override;
};

class CGAudioAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(CGAudioAsset, engine::PlayableAsset)
    CGAudioType audioType = CGAudioType::None;
    std::string audioPath;
    engine::Ref<engine::GameObject> goForAudio3D;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class CGAudioPlayable : public engine::PlayableBehaviour {
public:
    explicit CGAudioPlayable(CGAudioAsset* asset) : assert{asset} {}
    engine::Ref<CGAudioAsset> assert;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
    void OnBehaviourPause(engine::Playable& playable, const engine::FrameData& info) override;
};

class TimeScaleAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(TimeScaleAsset, engine::PlayableAsset)
    engine::AnimationCurve timescaleCurve;
    bool useCurve = false;
    float timeScale = 1.0f;
    // Real seconds after which the game runs at normal speed again; -1: no limit.
    float maxTime = -1.0f;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class TimeScalePlayable : public engine::PlayableBehaviour {
public:
    explicit TimeScalePlayable(TimeScaleAsset* asset) : _asset(asset) {}
    engine::Ref<TimeScaleAsset> _asset;
    // Real seconds since the clip started.
    float currentTime = 0.0f;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
    void ProcessFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* playerData) override;
    void OnBehaviourPause(engine::Playable& playable, const engine::FrameData& info) override;
};

// A control clip whose controlled particle effects run by themselves during play.
class TemplateAsset : public engine::ControlPlayableAsset {
    ENGINE_OBJECT(TemplateAsset, engine::ControlPlayableAsset)
    std::string templatePath;  // stored only
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};
