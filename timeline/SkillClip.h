#pragma once
// A cutscene clip that plays a skill from its track's object: reset and played when the clip
// starts, stopped at once when it pauses or ends; the skill manager advances it in between.
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/timeline/TimelineAsset.h"

class Skill;

class SkillAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(SkillAsset, engine::PlayableAsset)
    // The track's bound object's transform, set at every graph build (not saved).
    engine::Ref<engine::Transform> source;
    engine::ExposedReference<engine::Transform> transformTarget;
    // The target when `transformTarget` resolves to nothing.
    engine::Vector3 positionTarget;
    std::string skillName;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class SkillPlayable : public engine::PlayableBehaviour {
public:
    // Null when there is nothing to play (no source, not running, an unknown skill).
    std::shared_ptr<Skill> skillInstance;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
    void OnBehaviourPause(engine::Playable& playable, const engine::FrameData& info) override;
};
