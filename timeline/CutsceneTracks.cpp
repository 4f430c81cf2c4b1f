/*
 * Decides which clips each cutscene track takes, hands bound objects to the clips and registers
 * the cutscene types. While a graph is built, the audio, animator and skill tracks write their
 * bound object, or a component of it, into a field of each matching clip asset, then leave the
 * mixer itself to TrackAsset. RegisterCutsceneTrackTypes builds the descriptors of these tracks,
 * their clips and the store's types.
 */
#include "timeline/CutsceneTracks.h"

#include "audio/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/Application.h"
#include "engine/timeline/PlayableDirector.h"
#include "timeline/CutsceneClips.h"
#include "timeline/CutsceneStoreClips.h"
#include "timeline/PathAsset.h"
#include "timeline/SkillClip.h"

using engine::Object;
using engine::Playable;
using engine::PlayableGraph;
using engine::TimelineClip;
using engine::TypeInfo;

// Fits only tracks without fields of their own to register. The class name is also the registered
// type name, so renaming a class renames its type.
#define CUTSCENE_TRACK_TYPE(Track, Base)                                      \
    const TypeInfo& Track::StaticType() {                                     \
        static const TypeInfo& t = TypeInfo::Build<Track, Base>(#Track);      \
        return t;                                                             \
    }
CUTSCENE_TRACK_TYPE(MiscTrack, engine::TrackAsset)
CUTSCENE_TRACK_TYPE(MoveTrack, engine::TrackAsset)
CUTSCENE_TRACK_TYPE(CGAudioTrack, engine::TrackAsset)
CUTSCENE_TRACK_TYPE(AnimatorTrack, engine::TrackAsset)
CUTSCENE_TRACK_TYPE(TemplateTrack, engine::ControlTrack)
CUTSCENE_TRACK_TYPE(SkillTrack, engine::TrackAsset)
#undef CUTSCENE_TRACK_TYPE

bool MiscTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(TimeScaleAsset::StaticType()); }
bool MoveTrack::AcceptsClip(const TypeInfo& t) const {
    return t.IsA(PathAsset::StaticType()) || t.IsA(MovePlayableAsset::StaticType());
}
bool CGAudioTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(CGAudioAsset::StaticType()); }
bool AnimatorTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(AnimatorAsset::StaticType()); }
bool TemplateTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(TemplateAsset::StaticType()); }
bool SkillTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(SkillAsset::StaticType()); }

// The bound objects are written onto the clip assets, which every director playing this
// timeline shares: with two live copies of a cutscene, the later graph build wins.

Playable* CGAudioTrack::CreateTrackMixer(PlayableGraph& graph, Object* bound, const std::vector<TimelineClip*>& clips) {
    // The binding may be the object or one of its components. Null is written too, which clears
    // the object of an earlier build.
    engine::GameObject* go = BoundSceneObject(bound);
    ForEachAsset<CGAudioAsset>(clips, [&](CGAudioAsset& a) { a.goForAudio3D = engine::Ref<engine::GameObject>(go); });
    // Audio is set up only during play, so building a graph outside play does not start the audio
    // manager.
    if (engine::Application::isPlaying()) AudioManager::GetInstance()->Init();
    return TrackAsset::CreateTrackMixer(graph, bound, clips);
}

Playable* AnimatorTrack::CreateTrackMixer(PlayableGraph& graph, Object* bound, const std::vector<TimelineClip*>& clips) {
    engine::GameObject* go = BoundSceneObject(bound);
    // A missing object or animator gives null, and every clip on the track receives it in place of
    // an older reference.
    engine::Animator* animator = go ? go->GetComponent<engine::Animator>() : nullptr;
    ForEachAsset<AnimatorAsset>(clips, [&](AnimatorAsset& a) { a._animator = engine::Ref<engine::Animator>(animator); });
    return TrackAsset::CreateTrackMixer(graph, bound, clips);
}

Playable* SkillTrack::CreateTrackMixer(PlayableGraph& graph, Object* bound, const std::vector<TimelineClip*>& clips) {
    // Only a GameObject binding yields a source; for a component or no binding the clips' source
    // becomes null.
    auto* go = dynamic_cast<engine::GameObject*>(bound);
    engine::Transform* source = go ? go->transform() : nullptr;
    ForEachAsset<SkillAsset>(clips, [&](SkillAsset& a) { a.source = engine::Ref<engine::Transform>(source); });
    return TrackAsset::CreateTrackMixer(graph, bound, clips);
}

void RegisterCutsceneTrackTypes() {
    static bool done = false;
    if (done) return;
    // The flag is set before the calls, so a nested call returns at once instead of running the
    // list again.
    done = true;
    engine::RegisterTimelineTypes();
    MiscTrack::StaticType();
    MoveTrack::StaticType();
    CGAudioTrack::StaticType();
    AnimatorTrack::StaticType();
    TemplateTrack::StaticType();
    SkillTrack::StaticType();
    PathAsset::StaticType();
    MovePlayableAsset::StaticType();
    AnimatorAsset::StaticType();
    CGAudioAsset::StaticType();
    TimeScaleAsset::StaticType();
    TemplateAsset::StaticType();
    SkillAsset::StaticType();
    RegisterCutsceneStoreTypes();
}
