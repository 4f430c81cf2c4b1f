/*
 * Supplies two kinds of timeline content, switching a bound object on and off and controlling an
 * object, a prefab instance or nested directors, and registers the timeline types with the asset
 * system. Activation works through the track's mixer, which reads the clip weights set by the
 * director, while a control clip does its work in its own behaviour. Both remember the target's
 * earlier active state so that it can be restored. RegisterTimelineTypes sets up the type
 * descriptions, the check for content files and the bundle loader, and repeated calls do nothing.
 */
#include "engine/timeline/StandardTracks.h"

#include <filesystem>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/BundleFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/timeline/PlayableDirector.h"

namespace engine {

const TypeInfo& ActivationTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<ActivationTrack, TrackAsset>("ActivationTrack")
                                   .Field("postPlaybackState", &ActivationTrack::postPlaybackState);
    return t;
}
const TypeInfo& ActivationPlayableAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<ActivationPlayableAsset, PlayableAsset>("ActivationPlayableAsset");
    return t;
}
const TypeInfo& ControlTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<ControlTrack, TrackAsset>("ControlTrack");
    return t;
}
const TypeInfo& ControlPlayableAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<ControlPlayableAsset, PlayableAsset>("ControlPlayableAsset")
                                   .Field("sourceGameObject", &ControlPlayableAsset::sourceGameObject)
                                   .Field("prefabGameObject", &ControlPlayableAsset::prefabGameObject)
                                   .AssetType("GameObject")
                                   .Field("active", &ControlPlayableAsset::active)
                                   .Field("postPlayback", &ControlPlayableAsset::postPlayback)
                                   .Field("updateDirector", &ControlPlayableAsset::updateDirector)
                                   .Field("updateParticle", &ControlPlayableAsset::updateParticle);
    return t;
}

namespace {

// A binding may name the object itself or one of its components; anything else, null included,
// gives null, and the mixer then does nothing.
GameObject* AsGameObject(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
}

// The object is active exactly while a clip of the track has weight; the track's post-playback
// state applies when the graph stops.
class ActivationMixer : public PlayableBehaviour {
public:
    ActivationMixer(GameObject* target, ActivationTrack::PostPlaybackState post) : target_(target), post_(post) {}
    void OnGraphStart(Playable&) override {
        // Taken before the first frame is processed, so Revert brings back the state from before
        // the timeline touched the object.
        if (GameObject* go = target_.get()) initial_ = go->activeSelf();
    }
    void ProcessFrame(Playable& playable, const FrameData&, Object*) override {
        GameObject* go = target_.get();
        if (!go) return;
        bool on = false;
        // One input above 0 is enough. A clip that is in range but has an ease weight of exactly 0
        // does not count, so the object is off at that instant.
        for (int i = 0; i < playable.GetInputCount(); ++i) on = on || playable.GetInputWeight(i) > 0.0f;
        if (go->activeSelf() != on) go->SetActive(on);
    }
    void OnGraphStop(Playable&) override {
        GameObject* go = target_.get();
        if (!go) return;
        switch (post_) {
            case ActivationTrack::PostPlaybackState::Active: go->SetActive(true); break;
            case ActivationTrack::PostPlaybackState::Inactive: go->SetActive(false); break;
            case ActivationTrack::PostPlaybackState::Revert: go->SetActive(initial_); break;
            case ActivationTrack::PostPlaybackState::LeaveAsIs: break;
        }
    }

private:
    Ref<GameObject> target_;
    ActivationTrack::PostPlaybackState post_;
    bool initial_ = false;
};

class ControlBehaviour : public PlayableBehaviour {
public:
    ControlBehaviour(const ControlPlayableAsset& asset, GameObject* target, bool ownsTarget)
        : target_(target), owns_(ownsTarget), active_(asset.active), post_(asset.postPlayback),
          updateDirector_(asset.updateDirector) {
        // Sampled when the playable is created, ahead of the SetActive call in OnBehaviourPlay,
        // which would otherwise be what Revert restores.
        if (target) initial_ = target->activeSelf();
    }
    void OnBehaviourPlay(Playable& p, const FrameData&) override {
        GameObject* go = target_.get();
        if (!go) return;
        // The object is activated before its directors are evaluated. The playable's time is
        // already set to the clip's local time, because the director does that before it sends
        // this callback.
        if (active_) go->SetActive(true);
        ForDirectors([&](PlayableDirector& d) {
            d.SetTime(p.GetTime());
            d.Evaluate();
        });
    }
    void ProcessFrame(Playable& p, const FrameData&, Object*) override {
        ForDirectors([&](PlayableDirector& d) {
            // Evaluate works at the nested director's current time, so the time has to be set
            // first. Each frame is a jump to the clip's local time, and nested clips lying wholly
            // between two frames are not played.
            d.SetTime(p.GetTime());
            d.Evaluate();
        });
    }
    // Runs when the clip ends and also when the outer director is paused or stopped, so the
    // post-playback state applies then too; resuming calls OnBehaviourPlay, which activates the
    // object again.
    void OnBehaviourPause(Playable&, const FrameData&) override {
        GameObject* go = target_.get();
        if (!go || !active_) return;
        switch (post_) {
            case ControlPlayableAsset::PostPlayback::Active: go->SetActive(true); break;
            case ControlPlayableAsset::PostPlayback::Inactive: go->SetActive(false); break;
            case ControlPlayableAsset::PostPlayback::Revert: go->SetActive(initial_); break;
        }
    }
    void OnPlayableDestroy(Playable&) override {
        // Only an instance made from the prefab is destroyed; an object taken from the scene is
        // left alone.
        if (owns_)
            if (GameObject* go = target_.get()) Object::Destroy(go);
    }

private:
    template <class F>
    void ForDirectors(F f) {
        if (!updateDirector_) return;
        GameObject* go = target_.get();
        if (!go) return;
        // Looks at the target's own components, not at its children. The count is read again on
        // each pass because an evaluation may add or remove components.
        for (std::size_t i = 0; i < go->componentCount(); ++i)
            if (auto* d = dynamic_cast<PlayableDirector*>(go->GetComponentAtIndex(i))) {
                Ref<PlayableDirector> keep(d);
                // Manual mode keeps the nested director's own Tick from advancing it, so its time
                // follows the clip.
                d->timeUpdateMode = DirectorUpdateMode::Manual;
                f(*d);
                // The evaluation may have destroyed the target, and go would then point to a freed
                // object.
                if (!target_) return;
            }
    }
    Ref<GameObject> target_;
    bool owns_;
    bool active_;
    ControlPlayableAsset::PostPlayback post_;
    bool updateDirector_;
    bool initial_ = false;
};

} // namespace

bool ActivationTrack::AcceptsClip(const TypeInfo& assetType) const {
    return assetType.IsA(ActivationPlayableAsset::StaticType());
}

Playable* ActivationTrack::CreateTrackMixer(PlayableGraph& graph, Object* boundObject, const std::vector<TimelineClip*>&) {
    return graph.Create<ActivationMixer>(AsGameObject(boundObject), postPlaybackState);
}

Playable* ActivationPlayableAsset::CreatePlayable(PlayableGraph& graph, GameObject*) {
    // The behaviour does nothing itself, but the playable has to exist: a clip without one gets no
    // mixer input, and ActivationMixer would not see its weight.
    return graph.Create<PlayableBehaviour>();
}

bool ControlTrack::AcceptsClip(const TypeInfo& assetType) const {
    return assetType.IsA(ControlPlayableAsset::StaticType());
}

// Without a prefab, the referenced scene object is the target. With one, that object becomes the
// parent of a new instance, or the director's object does when the reference is empty. The
// instance is made when the graph is built, not when the clip starts, and goes when the playable
// is destroyed.
Playable* ControlPlayableAsset::CreatePlayable(PlayableGraph& graph, GameObject* owner) {
    GameObject* source = sourceGameObject.Resolve(graph.GetExposedTable());
    GameObject* target = source;
    bool owns = false;
    if (auto* prefab = prefabGameObject.As<GameObject>()) {
        GameObject* parent = source ? source : owner;
        Ref<GameObject> made = Object::Instantiate(Ref<GameObject>(prefab));
        if (made && parent) made->transform()->SetParent(parent->transform(), false);
        target = made.get();
        owns = target != nullptr;
    }
    return graph.Create<ControlBehaviour>(*this, target, owns);
}

void RegisterTimelineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // The results are ignored on purpose: a type's description is built on the first call, and
    // calling here has them ready before an asset asks for them.
    PlayableAsset::StaticType();
    TrackAsset::StaticType();
    GroupTrack::StaticType();
    TimelineAsset::StaticType();
    ActivationTrack::StaticType();
    ActivationPlayableAsset::StaticType();
    ControlTrack::StaticType();
    ControlPlayableAsset::StaticType();
    PlayableDirector::StaticType();
    AssetKind kind{"TimelineAsset", {".timeline"}, true, {}};
    // The content tool refuses files the loader would refuse, with the same message.
    kind.check = [](const std::string& bytes, const std::string& path, std::string& error) {
        // The parsed asset is dropped at once; only success and the error text matter to the
        // check.
        return TimelineAsset::Parse(bytes, path, error) != nullptr;
    };
    AssetKinds::Register(std::move(kind));
    AssetBundle::RegisterLoader("TimelineAsset", [](const AssetLoadContext& ctx, LoadedAsset& out, std::string& error) {
        std::unique_ptr<TimelineAsset> asset = TimelineAsset::Parse(ctx.bytes, ctx.entry.path, error);
        if (!asset) return false;
        // The object is named after its file without folder or extension, so
        // "scenes/Intro.timeline" becomes "Intro".
        asset->SetName(std::filesystem::path(ctx.entry.path).stem().string());
        // Ownership passes to the loaded asset here; on a parse failure nothing is added.
        out.objects.push_back(std::move(asset));
        return true;
    });
}

} // namespace engine
