/*
 * Loads the clip's skill while the graph is being built and hands it to the playable, whose play
 * and pause callbacks then start and stop it. When no skill can be loaded the playable is still
 * returned, and both callbacks pass over its null skillInstance.
 */
#include "timeline/SkillClip.h"

#include "engine/core/TypeInfo.h"
#include "engine/platform/Application.h"
#include "skills/Skill.h"

const engine::TypeInfo& SkillAsset::StaticType() {
    static const engine::TypeInfo& t = engine::TypeInfo::Build<SkillAsset, engine::PlayableAsset>("SkillAsset")
                                           .Field("source", &SkillAsset::source).NotSerialized()
                                           .Field("transformTarget", &SkillAsset::transformTarget)
                                           .Field("positionTarget", &SkillAsset::positionTarget)
                                           .Field("skillName", &SkillAsset::skillName);
    return t;
}

engine::Playable* SkillAsset::CreatePlayable(engine::PlayableGraph& graph, engine::GameObject*) {
    engine::Transform* target = transformTarget.Resolve(graph.GetExposedTable());
    // Made ahead of the checks below, because each early return still has to give the graph a
    // playable.
    engine::Playable* playable = graph.Create<SkillPlayable>();
    engine::Transform* from = source.get();
    if (!from || !engine::Application::isPlaying()) return playable;
    std::shared_ptr<Skill> skill = Skill::LoadFromName(skillName);
    if (!skill) return playable;
    skill->SetSource(from);
    if (target) skill->SetTarget(target);
    else skill->SetTarget(positionTarget);
    playable->GetBehaviour<SkillPlayable>()->skillInstance = std::move(skill);
    return playable;
}

void SkillPlayable::OnBehaviourPlay(engine::Playable&, const engine::FrameData&) {
    if (!skillInstance) return;
    // One instance serves every start of this playable, so Reset has to run before Play for a
    // second start to begin afresh.
    skillInstance->Reset();
    skillInstance->Play();
}

void SkillPlayable::OnBehaviourPause(engine::Playable&, const engine::FrameData&) {
    if (skillInstance) skillInstance->Stop(true);
}
