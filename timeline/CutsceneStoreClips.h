#pragma once
// The clips that work through the cutscene's store (captions, images, the end event), their
// tracks, and the binder track that binds a group to an object found at run time.
#include <string>

#include "engine/core/Ref.h"
#include "engine/log/EnumTable.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineAsset.h"
#include "timeline/TimelineStore.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine
class TimelineStore;

#define TIMELINE_EVENT_VALUES(x) x(None, = 0) x(EndTimeline, = 1)
ENGINE_ENUM_DECLARE(TimelineEvent, TIMELINE_EVENT_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(TimelineEvent, TIMELINE_EVENT_VALUES);
}  // namespace engine

// The store on the timeline's owner object (the cutscene root), or null.
TimelineStore* FindTimelineStore(engine::GameObject* owner);

class AutoTextAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(AutoTextAsset, engine::PlayableAsset)
    // The caption's key in the cutscene's caption file.
    std::string textID;
    engine::Ref<engine::Text> _text;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class AutoTextPlayable : public engine::PlayableBehaviour {
public:
    AutoTextPlayable(TimelineStore* store, AutoTextAsset* asset);
    engine::Ref<TimelineStore> _store;
    engine::Ref<AutoTextAsset> _asset;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
    void OnBehaviourPause(engine::Playable& playable, const engine::FrameData& info) override;
};

class AutoImageAssets : public engine::PlayableAsset {
    ENGINE_OBJECT(AutoImageAssets, engine::PlayableAsset)
    std::string childPath = "Image";
    // Resource path of the sprite, loaded when the clip starts.
    std::string spritePath;
    engine::Ref<engine::Transform> rootTr;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class AutoImagePlayable : public engine::PlayableBehaviour {
public:
    AutoImagePlayable(TimelineStore* store, AutoImageAssets* asset);
    engine::Ref<TimelineStore> _store;
    engine::Ref<AutoImageAssets> _asset;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
};

class EventAsset : public engine::PlayableAsset {
    ENGINE_OBJECT(EventAsset, engine::PlayableAsset)
    TimelineEvent eventType = TimelineEvent::None;
    engine::Playable* CreatePlayable(engine::PlayableGraph& graph, engine::GameObject* owner) override;
};

class EventPlayable : public engine::PlayableBehaviour {
public:
    EventPlayable(TimelineStore* store, EventAsset* asset);
    engine::Ref<TimelineStore> _store;
    engine::Ref<EventAsset> _asset;
    void OnBehaviourPlay(engine::Playable& playable, const engine::FrameData& info) override;
};

class EventTrack : public engine::TrackAsset {
    ENGINE_OBJECT(EventTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
};

// Binds every track of its group to the object its finder finds when the game plays.
class ObjectBinderTrack : public engine::TrackAsset {
    ENGINE_OBJECT(ObjectBinderTrack, engine::TrackAsset)
    ObjectFinder finder;
    void GatherProperties(engine::PlayableDirector& director) override;
};

class AutoImageTrack : public engine::TrackAsset {
    ENGINE_OBJECT(AutoImageTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
    engine::Playable* CreateTrackMixer(engine::PlayableGraph& graph, engine::Object* boundObject,
                                       const std::vector<engine::TimelineClip*>& clips) override;
};

class AutoTextTrack : public engine::TrackAsset {
    ENGINE_OBJECT(AutoTextTrack, engine::TrackAsset)
    bool AcceptsClip(const engine::TypeInfo& assetType) const override;
    engine::Playable* CreateTrackMixer(engine::PlayableGraph& graph, engine::Object* boundObject,
                                       const std::vector<engine::TimelineClip*>& clips) override;
};


// Registers the types above (part of RegisterCutsceneTrackTypes).
void RegisterCutsceneStoreTypes();
