#pragma once
// The standard tracks: groups (TimelineAsset.h), activation and control.
#include "engine/core/Value.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

// Turns its bound object on while one of its clips plays.
class ActivationTrack : public TrackAsset {
    ENGINE_OBJECT(ActivationTrack, TrackAsset)
    enum class PostPlaybackState { Active = 0, Inactive = 1, Revert = 2, LeaveAsIs = 3 };
    // What the object is left as when the graph stops.
    PostPlaybackState postPlaybackState = PostPlaybackState::LeaveAsIs;

    bool AcceptsClip(const TypeInfo& assetType) const override;
    Playable* CreateTrackMixer(PlayableGraph& graph, Object* boundObject,
                               const std::vector<TimelineClip*>& clips) override;
};

class ActivationPlayableAsset : public PlayableAsset {
    ENGINE_OBJECT(ActivationPlayableAsset, PlayableAsset)
    Playable* CreatePlayable(PlayableGraph& graph, GameObject* owner) override;
};

// Drives another object while its clips play: activates it, and plays its directors in step.
class ControlTrack : public TrackAsset {
    ENGINE_OBJECT(ControlTrack, TrackAsset)
    bool AcceptsClip(const TypeInfo& assetType) const override;
};

class ControlPlayableAsset : public PlayableAsset {
    ENGINE_OBJECT(ControlPlayableAsset, PlayableAsset)
    enum class PostPlayback { Active = 0, Inactive = 1, Revert = 2 };

    ExposedReference<GameObject> sourceGameObject;
    // Instantiated under the source (or under the director's object) while the graph lives.
    AssetRef prefabGameObject;
    bool active = true;
    PostPlayback postPlayback = PostPlayback::Revert;
    bool updateDirector = true;
    // Kept for particle systems, which this engine does not simulate yet.
    bool updateParticle = true;

    Playable* CreatePlayable(PlayableGraph& graph, GameObject* owner) override;
    ClipCaps clipCaps() const override { return ClipCaps::ClipIn | ClipCaps::SpeedMultiplier; }
};

// Registers the timeline asset kind (".timeline", checked by the pack tool), its bundle loader
// and every timeline type. Idempotent.
void RegisterTimelineTypes();

} // namespace engine
