#pragma once
// Timeline assets (".timeline", JSON; docs/formats.md): a tree of tracks, each with clips whose
// assets create the playables of the graph. Track and clip-asset types are described types
// registered by name; a track declares the clip types it accepts.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/timeline/Playable.h"

namespace engine {

class GameObject;
class PlayableDirector;
class TrackAsset;

// What a clip asset supports; bits.
enum class ClipCaps : std::uint32_t {
    None = 0,
    Looping = 1,
    Extrapolation = 2,
    ClipIn = 4,
    SpeedMultiplier = 8,
    Blending = 16,
    All = 31,
};
inline bool HasCap(ClipCaps caps, ClipCaps c) {
    return (static_cast<std::uint32_t>(caps) & static_cast<std::uint32_t>(c)) != 0;
}
inline ClipCaps operator|(ClipCaps a, ClipCaps b) {
    return static_cast<ClipCaps>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

enum class ClipExtrapolation { None = 0, Hold = 1, Loop = 2, PingPong = 3, Continue = 4 };

// The authored data of a clip; creates its playable when the graph is built.
class PlayableAsset : public Object {
    ENGINE_OBJECT(PlayableAsset, Object)
    // Null: the clip is inert (it still counts as a clip).
    virtual Playable* CreatePlayable(PlayableGraph& graph, GameObject* owner) {
        (void)graph;
        (void)owner;
        return nullptr;
    }
    virtual ClipCaps clipCaps() const { return ClipCaps::None; }
    // The natural length (looping wraps over it); 0 when the asset has none.
    virtual double naturalDuration() const { return 0.0; }
};

struct TimelineClip {
    double start = 0.0;
    double duration = 0.0;
    double clipIn = 0.0;
    double timeScale = 1.0;
    double easeIn = 0.0;
    double easeOut = 0.0;
    ClipExtrapolation preExtrapolation = ClipExtrapolation::None;
    ClipExtrapolation postExtrapolation = ClipExtrapolation::None;
    std::string displayName;
    std::unique_ptr<PlayableAsset> asset;
    TrackAsset* parentTrack = nullptr;

    double end() const { return start + duration; }
    // Local time at timeline time t: start-relative, extrapolated outside the clip when the
    // asset has the capability, scaled, offset by clip-in, wrapped over the natural length
    // when looping.
    double ToLocalTime(double t) const;
    // The same with the asset's capabilities and natural length given (read once by players).
    double LocalTimeAt(ClipCaps caps, double natural, double t) const;
    // Weight from linear ease-in and ease-out.
    float EaseWeight(double t) const;
};

class TrackAsset : public Object {
    ENGINE_OBJECT(TrackAsset, Object)
    bool muted = false;

    TrackAsset* parent() const { return parent_; }
    std::vector<TrackAsset*> GetChildTracks() const;
    const std::vector<std::unique_ptr<TimelineClip>>& GetClips() const { return clips_; }
    // "Group/Track": the names from the top group down.
    std::string path() const;

    // Whether this track takes clips whose asset has this type.
    virtual bool AcceptsClip(const TypeInfo& assetType) const {
        (void)assetType;
        return false;
    }
    // Groups hold child tracks; other tracks refuse them.
    virtual bool IsGroup() const { return false; }
    // Called for every track, in output order, before any mixer is made; may rebind.
    virtual void GatherProperties(PlayableDirector& director) { (void)director; }
    // The track's mixer (null: the clips play without one). The clip playables become its
    // inputs in clip order.
    virtual Playable* CreateTrackMixer(PlayableGraph& graph, Object* boundObject,
                                       const std::vector<TimelineClip*>& clips) {
        (void)boundObject;
        (void)clips;
        return graph.Create<PlayableBehaviour>();
    }

private:
    friend class TimelineAsset;
    friend class TimelineLoader;
    TrackAsset* parent_ = nullptr;
    std::vector<std::unique_ptr<TrackAsset>> children_;
    std::vector<std::unique_ptr<TimelineClip>> clips_;
};

class GroupTrack : public TrackAsset {
    ENGINE_OBJECT(GroupTrack, TrackAsset)
    bool IsGroup() const override { return true; }
};

// One output of an asset: a non-group track.
struct PlayableBinding {
    std::string streamName;
    TrackAsset* sourceObject = nullptr;
};

class TimelineAsset : public Object {
    ENGINE_OBJECT(TimelineAsset, Object)

    // The authored duration, else the end of the last clip.
    double duration() const;
    const std::vector<std::unique_ptr<TrackAsset>>& GetRootTracks() const { return roots_; }
    // Every non-group track, depth first, in file order.
    std::vector<PlayableBinding> outputs() const;
    // Every track (groups too), depth first.
    std::vector<TrackAsset*> GetAllTracks() const;
    TrackAsset* FindTrack(std::string_view path) const;

    // Parses a timeline file; null (with `error` set to one line naming the file, track, clip
    // and member) on any fault: whole or not at all.
    static std::unique_ptr<TimelineAsset> Parse(std::string_view text, const std::string& label, std::string& error);

private:
    friend class TimelineLoader;
    double authoredDuration_ = -1.0;
    double lastClipEnd_ = 0.0;  // computed once the file is read; assets do not change after
    std::vector<std::unique_ptr<TrackAsset>> roots_;
};

// Track types that exist elsewhere but are not played by this engine; files naming them are
// refused by name.
bool IsRefusedTrackType(std::string_view typeName);

} // namespace engine
