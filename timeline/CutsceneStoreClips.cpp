// The clips that work through the cutscene's store: captions, images and the end event.
#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "resources/ResourceHelper.h"
#include "engine/platform/Application.h"
#include "timeline/CutsceneStoreClips.h"
#include "timeline/CutsceneTracks.h"
#include "timeline/PathAsset.h"
#include "timeline/TimelineStore.h"

using engine::FrameData;
using engine::Object;
using engine::TimelineClip;
using engine::Playable;
using engine::PlayableGraph;
using engine::TypeInfo;

// The static local runs Build once, on the first call, and later calls return the same descriptor.
// _text is NotSerialized because AutoTextTrack::CreateTrackMixer fills it from the track's binding
// at each graph build.
const TypeInfo& AutoTextAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<AutoTextAsset, engine::PlayableAsset>("AutoTextAsset")
                                   .Field("textID", &AutoTextAsset::textID)
                                   .Field("_text", &AutoTextAsset::_text).NotSerialized();
    return t;
}
// childPath and spritePath are the clip's saved data; rootTr is the track's binding, written by
// AutoImageTrack::CreateTrackMixer, and so stays out of the file.
const TypeInfo& AutoImageAssets::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<AutoImageAssets, engine::PlayableAsset>("AutoImageAssets")
                                   .Field("childPath", &AutoImageAssets::childPath)
                                   .Field("spritePath", &AutoImageAssets::spritePath)
                                   .Field("rootTr", &AutoImageAssets::rootTr).NotSerialized();
    return t;
}
const TypeInfo& EventAsset::StaticType() {
    static const TypeInfo& t =
        TypeInfo::Build<EventAsset, engine::PlayableAsset>("EventAsset").Field("eventType", &EventAsset::eventType);
    return t;
}

const TypeInfo& EventTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<EventTrack, engine::TrackAsset>("EventTrack");
    return t;
}
const TypeInfo& AutoImageTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<AutoImageTrack, engine::TrackAsset>("AutoImageTrack");
    return t;
}
const TypeInfo& AutoTextTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<AutoTextTrack, engine::TrackAsset>("AutoTextTrack");
    return t;
}
// finder is saved with the track because GatherProperties runs it to look the object up again
// instead of storing a binding.
const TypeInfo& ObjectBinderTrack::StaticType() {
    static const TypeInfo& t =
        TypeInfo::Build<ObjectBinderTrack, engine::TrackAsset>("ObjectBinderTrack").Field("finder", &ObjectBinderTrack::finder);
    return t;
}

// Calling each StaticType() builds its descriptor; the returned references are not needed. A track
// or clip type added to this group needs its own line here.
void RegisterCutsceneStoreTypes() {
    EventTrack::StaticType();
    ObjectBinderTrack::StaticType();
    AutoImageTrack::StaticType();
    AutoTextTrack::StaticType();
    AutoTextAsset::StaticType();
    AutoImageAssets::StaticType();
    EventAsset::StaticType();
}

// Null for a null owner as well as for an owner without the component. The playables below test
// the store in their callbacks, so without one they do nothing.
TimelineStore* FindTimelineStore(engine::GameObject* owner) {
    return owner ? owner->GetComponent<TimelineStore>() : nullptr;
}

// --- captions -----------------------------------------------------------------------------

Playable* AutoTextAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject* owner) {
    // Only the store and the asset go to the playable. It reads _text from the asset in each
    // callback, so the track may fill that field before or after this call.
    return graph.Create<AutoTextPlayable>(FindTimelineStore(owner), this);
}

AutoTextPlayable::AutoTextPlayable(TimelineStore* store, AutoTextAsset* asset) : _store(store), _asset(asset) {}

// The string is looked up once, when the clip starts, by the asset's textID. If the store, the
// asset or the text is missing, the text is left as it is.
void AutoTextPlayable::OnBehaviourPlay(Playable&, const FrameData&) {
    TimelineStore* store = _store.get();
    AutoTextAsset* asset = _asset.get();
    engine::Text* text = asset ? asset->_text.get() : nullptr;
    if (store && text) text->SetText(store->GetCGString(asset->textID));
}

// Emptying the text makes a gap between two captions show nothing. The store is tested though not
// used: without one OnBehaviourPlay wrote no caption, so the text's own content stays.
void AutoTextPlayable::OnBehaviourPause(Playable&, const FrameData&) {
    AutoTextAsset* asset = _asset.get();
    engine::Text* text = asset ? asset->_text.get() : nullptr;
    if (_store && text) text->SetText(std::string());
}

// --- images -------------------------------------------------------------------------------

Playable* AutoImageAssets::CreatePlayable(PlayableGraph& graph, engine::GameObject* owner) {
    return graph.Create<AutoImagePlayable>(FindTimelineStore(owner), this);
}

AutoImagePlayable::AutoImagePlayable(TimelineStore* store, AutoImageAssets* asset) : _store(store), _asset(asset) {}

// All the work is done at the clip's start. AutoImagePlayable does not override OnBehaviourPause,
// so this code leaves the sprite in place when the clip ends.
void AutoImagePlayable::OnBehaviourPlay(Playable&, const FrameData&) {
    AutoImageAssets* asset = _asset.get();
    engine::Transform* root = asset ? asset->rootTr.get() : nullptr;
    if (!_store || !root) return;
    // childPath is resolved under the track's bound object at each start, so the child has to
    // exist only by then, and clips on one track can drive different children.
    engine::Transform* child = root->Find(asset->childPath);
    auto* image = child ? child->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    engine::Object* sprite = ResourceHelper::GetInstance()->Load(asset->spritePath, nullptr, &engine::Sprite::StaticType());
    image->SetSprite(engine::AssetRef{asset->spritePath, engine::Ref<engine::Object>(sprite)});
    // This has to follow SetSprite: the native size is taken from the sprite the image holds at
    // that moment.
    image->SetNativeSize();
}

// --- events -------------------------------------------------------------------------------

Playable* EventAsset::CreatePlayable(PlayableGraph& graph, engine::GameObject* owner) {
    return graph.Create<EventPlayable>(FindTimelineStore(owner), this);
}

EventPlayable::EventPlayable(TimelineStore* store, EventAsset* asset) : _store(store), _asset(asset) {}

// EndTimeline is the one event that acts; a clip left at None passes without effect.
void EventPlayable::OnBehaviourPlay(Playable&, const FrameData&) {
    TimelineStore* store = _store.get();
    EventAsset* asset = _asset.get();
    if (!store || !asset || asset->eventType != TimelineEvent::EndTimeline) return;
    // The controller sees the stopped director in its next update and ends the cutscene.
    if (engine::PlayableDirector* director = store->GetDirector()) director->Stop();
}

// --- tracks -------------------------------------------------------------------------------

bool EventTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(EventAsset::StaticType()); }
// IsA also lets through types derived from the clip type, which the dynamic_cast in ForEachAsset
// accepts as well.
bool AutoImageTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(AutoImageAssets::StaticType()); }
bool AutoTextTrack::AcceptsClip(const TypeInfo& t) const { return t.IsA(AutoTextAsset::StaticType()); }

// The binding must be the GameObject itself: a bound component fails this cast, whereas
// AutoTextTrack also takes components through BoundSceneObject.
Playable* AutoImageTrack::CreateTrackMixer(PlayableGraph& graph, Object* bound, const std::vector<TimelineClip*>& clips) {
    if (auto* go = dynamic_cast<engine::GameObject*>(bound))
        ForEachAsset<AutoImageAssets>(clips, [&](AutoImageAssets& a) { a.rootTr = engine::Ref<engine::Transform>(go->transform()); });
    return TrackAsset::CreateTrackMixer(graph, bound, clips);
}

// The text is written even when it is null, so a clip cannot keep the text of an earlier build
// once the track has lost its binding.
Playable* AutoTextTrack::CreateTrackMixer(PlayableGraph& graph, Object* bound, const std::vector<TimelineClip*>& clips) {
    engine::GameObject* go = BoundSceneObject(bound);
    engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    ForEachAsset<AutoTextAsset>(clips, [&](AutoTextAsset& a) { a._text = engine::Ref<engine::Text>(text); });
    return TrackAsset::CreateTrackMixer(graph, bound, clips);
}

// Outside play the director's bindings stay as they were set. During play this must run before the
// mixers are created, since they receive the bound object as an argument.
void ObjectBinderTrack::GatherProperties(engine::PlayableDirector& director) {
    if (!engine::Application::isPlaying()) return;
    engine::GameObject* found = finder.Find();
    TrackAsset* group = parent();
    // A failed search or a track outside a group changes no binding. The direct parent has to be
    // the group, because its child tracks are the ones rebound.
    if (!found || !group || !group->IsGroup()) return;
    // The whole group, this track included.
    for (TrackAsset* t : group->GetChildTracks()) director.SetGenericBinding(t, found);
}
