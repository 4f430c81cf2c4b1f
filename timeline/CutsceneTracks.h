#pragma once
// The cutscene tracks (those of the store's clips and the binder track: CutsceneStoreClips.h).
// Each takes only its own clips (the move track takes path and move
// clips, the misc track time-scale clips); several hand their bound object to every clip on
// the track when the graph is built.
#include "engine/timeline/StandardTracks.h"
#include "engine/timeline/TimelineAsset.h"

class MiscTrack : public engine::TrackAsset {
    ENGINE_OBJECT(MiscTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
};

class MoveTrack : public engine::TrackAsset {
    ENGINE_OBJECT(MoveTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
};

class CGAudioTrack : public engine::TrackAsset {
    ENGINE_OBJECT(CGAudioTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
    engine::Playable* CreateTrackMixer(engine::PlayableGraph& graph, engine::Object* boundObject,
                                       const std::vector<engine::TimelineClip*>& clips) override;
};

class AnimatorTrack : public engine::TrackAsset {
    ENGINE_OBJECT(AnimatorTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
    engine::Playable* CreateTrackMixer(engine::PlayableGraph& graph, engine::Object* boundObject,
                                       const std::vector<engine::TimelineClip*>& clips) override;
};

class TemplateTrack : public engine::ControlTrack {
    ENGINE_OBJECT(TemplateTrack, engine::ControlTrack)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
};

class SkillTrack : public engine::TrackAsset {
    ENGINE_OBJECT(SkillTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
    engine::Playable* CreateTrackMixer(engine::PlayableGraph& graph, engine::Object* boundObject,
                                       const std::vector<engine::TimelineClip*>& clips) override;
};

// Runs f on the asset of every clip that has the asset type A (what a track hands its bound
// object to).
template <class A, class F>
void ForEachAsset(const std::vector<engine::TimelineClip*>& clips, F f) {
    for (engine::TimelineClip* c : clips)
        if (auto* a = dynamic_cast<A*>(c ? c->asset.get() : nullptr)) f(*a);
}

// Every track and clip type of the cutscenes, for timeline files. Idempotent.
void RegisterCutsceneTrackTypes();
