/*
 * Turns the JSON text of a timeline into a tree of tracks and clips, and answers questions about
 * time and layout on the finished tree. Parse runs a loader that checks values as it reads them,
 * recurses from tracks into child tracks and clips, and throws at the first fault, which Parse
 * turns into null and an error text. The latest clip end is gathered only once the whole tree
 * stands, since duration() falls back on it. Track and asset types are looked up by name in the
 * type registry, so they must be registered before a file naming them is parsed.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObjectFile.h"
#include "engine/log/OneLine.h"

namespace engine {

using nlohmann::json;

const TypeInfo& PlayableAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<PlayableAsset, Object>("PlayableAsset");
    return t;
}
const TypeInfo& TrackAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<TrackAsset, Object>("TrackAsset").Abstract();
    return t;
}
const TypeInfo& GroupTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<GroupTrack, TrackAsset>("GroupTrack");
    return t;
}
const TypeInfo& TimelineAsset::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<TimelineAsset, Object>("TimelineAsset");
    return t;
}

namespace {
// dt counts from the clip's start in timeline seconds and length is the clip's duration, so the
// result is not yet scaled. Loop and PingPong return 0 for an empty clip because fmod by zero
// gives NaN.
double Extrapolate(ClipExtrapolation mode, double dt, double length) {
    switch (mode) {
        case ClipExtrapolation::Hold: return std::clamp(dt, 0.0, length);
        case ClipExtrapolation::Loop: {
            if (length <= 0.0) return 0.0;
            // fmod keeps the sign of dt, so times before the clip need one length added: dt = -0.5
            // with length 2 gives 1.5.
            double m = std::fmod(dt, length);
            return m < 0 ? m + length : m;
        }
        case ClipExtrapolation::PingPong: {
            if (length <= 0.0) return 0.0;
            // A full period runs there and back, twice the length: dt = 3 with length 2 gives m =
            // 3, mirrored to 1.
            double m = std::fmod(std::fabs(dt), 2.0 * length);
            return m > length ? 2.0 * length - m : m;
        }
        case ClipExtrapolation::Continue:
        case ClipExtrapolation::None: return dt;
    }
    return dt;
}
} // namespace

double TimelineClip::ToLocalTime(double t) const {
    return LocalTimeAt(asset ? asset->clipCaps() : ClipCaps::None, asset ? asset->naturalDuration() : 0.0, t);
}

// Extrapolation works on unscaled time, then scale and clip-in apply, and looping wraps last. With
// start 2, timeScale 2, clipIn 0.5 and a looping asset of natural length 4, t = 4 gives dt = 2,
// local = 4.5, wrapped to 0.5.
double TimelineClip::LocalTimeAt(ClipCaps caps, double natural, double t) const {
    double dt = t - start;
    if (HasCap(caps, ClipCaps::Extrapolation)) {
        // The end itself counts as outside the clip: at t == end() Loop is already back at 0,
        // while Hold gives the full duration. Mode None leaves dt running on unbounded.
        if (t < start && preExtrapolation != ClipExtrapolation::None) dt = Extrapolate(preExtrapolation, dt, duration);
        else if (t >= end() && postExtrapolation != ClipExtrapolation::None)
            dt = Extrapolate(postExtrapolation, dt, duration);
    }
    double local = dt * timeScale + clipIn;
    if (HasCap(caps, ClipCaps::Looping) && natural > 0.0) {
        local = std::fmod(local, natural);
        if (local < 0) local += natural;
    }
    return local;
}

// The smaller ramp wins where ease-in and ease-out overlap: a clip from 0 to 2 with both eases 2
// has weight 0.25 at t = 0.5, from ramps of 0.25 and 0.75. The clamp gives 0 on the far side of a
// ramp; a side without an ease keeps weight 1 even outside the clip.
float TimelineClip::EaseWeight(double t) const {
    double w = 1.0;
    if (easeIn > 0.0 && t - start < easeIn) w = std::min(w, (t - start) / easeIn);
    if (easeOut > 0.0 && end() - t < easeOut) w = std::min(w, (end() - t) / easeOut);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

// The pointers are borrowed; the tracks stay owned by children_.
std::vector<TrackAsset*> TrackAsset::GetChildTracks() const {
    std::vector<TrackAsset*> out;
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

std::string TrackAsset::path() const {
    std::string p = name();
    for (const TrackAsset* t = parent_; t; t = t->parent_) p = t->name() + "/" + p;
    return p;
}


std::vector<TrackAsset*> TimelineAsset::GetAllTracks() const {
    std::vector<TrackAsset*> out;
    // Depth first, file order.
    struct Rec {
        // A parent is added before its children. The recursion is as deep as the group nesting,
        // which the loader limits.
        static void Go(const TrackAsset* t, std::vector<TrackAsset*>& out) {
            out.push_back(const_cast<TrackAsset*>(t));
            for (TrackAsset* c : t->GetChildTracks()) Go(c, out);
        }
    };
    for (const auto& r : roots_) Rec::Go(r.get(), out);
    return out;
}

// Groups are left out, but the tracks inside them still appear because the walk descends through
// groups.
std::vector<PlayableBinding> TimelineAsset::outputs() const {
    std::vector<PlayableBinding> out;
    for (TrackAsset* t : GetAllTracks())
        if (!t->IsGroup()) out.push_back({t->name(), t});
    return out;
}

// Paths need not be unique; the first match in depth-first order wins. Each call rebuilds the
// track list and every path it compares.
TrackAsset* TimelineAsset::FindTrack(std::string_view path) const {
    for (TrackAsset* t : GetAllTracks())
        if (t->path() == path) return t;
    return nullptr;
}

// A negative authoredDuration_ means none was given. An authored 0 is valid and is not replaced by
// the last clip end.
double TimelineAsset::duration() const { return authoredDuration_ >= 0.0 ? authoredDuration_ : lastClipEnd_; }

bool IsRefusedTrackType(std::string_view typeName) {
    return typeName == "AnimationTrack" || typeName == "AudioTrack" || typeName == "SignalTrack";
}

// Carries the finished error text from the loader up to Parse. It does not derive from
// std::exception, so it needs its own catch clause.
struct LoadFault {
    std::string text;
};

class TimelineLoader {
public:
    TimelineLoader(std::string label) : label_(std::move(label)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        // Names quoted from the file may hold line breaks: the error stays one line.
        throw LoadFault{OneLine("Failed to load \"" + label_ + "\": " + (where.empty() ? "" : where + ": ") + what)};
    }

    std::unique_ptr<TimelineAsset> Load(std::string_view text) {
        json root;
        try {
            root = json::parse(text.begin(), text.end());
        } catch (const json::exception& e) {
            Fail("", std::string("malformed JSON (") + e.what() + ")");
        }
        if (!root.is_object()) Fail("", "a timeline file must be a JSON object");
        auto asset = std::make_unique<TimelineAsset>();
        // Top-level keys are checked before any track is built, so an unknown key or bad version
        // is reported ahead of faults inside tracks.
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& k = it.key();
            if (k == "format") {
                if (!it->is_string() || it->get<std::string>() != "pennacrest-timeline")
                    Fail("", "\"format\" must be \"pennacrest-timeline\"");
            } else if (k == "version") {
                if (!it->is_number_integer() || it->get<long long>() != 1) Fail("", "unsupported \"version\" (expected 1)");
            } else if (k == "duration") {
                asset->authoredDuration_ = Time(*it, "", "\"duration\"");
            } else if (k == "tracks") {
                if (!it->is_array()) Fail("", "\"tracks\" must be an array");
            } else {
                Fail("", "unknown key \"" + k + "\" (expected format, version, duration, tracks)");
            }
        }
        // Only "format" is required. Without "tracks" the timeline is empty and its last clip end
        // stays 0.
        if (!root.contains("format")) Fail("", "\"format\" is missing");
        if (auto it = root.find("tracks"); it != root.end())
            for (const json& t : *it) asset->roots_.push_back(Track(t, nullptr, 0));
        // Clips are sorted by start, not by end, so all of them are compared: clips over 0..10 and
        // 5..6 give 10. Muted tracks count too.
        for (TrackAsset* t : asset->GetAllTracks())
            for (const auto& c : t->GetClips()) asset->lastClipEnd_ = std::max(asset->lastClipEnd_, c->end());
        return asset;
    }

private:
    // Root tracks have depth 0, so a track at depth 32 still loads and one at 33 fails. This
    // bounds the recursion here and in GetAllTracks.
    static constexpr int kMaxDepth = 32;

    // Also used for timeScale, so 0 is accepted there and holds a clip's unwrapped local time at
    // clipIn, while reverse playback by a negative scale is refused.
    double Time(const json& j, const std::string& where, const std::string& what) const {
        if (!j.is_number()) Fail(where, what + " must be a number");
        double v = j.get<double>();
        if (!std::isfinite(v) || v < 0.0) Fail(where, what + " must be a finite number of at least 0");
        return v;
    }

    ClipExtrapolation Extrapolation(const json& j, const std::string& where, const std::string& what) const {
        // The index is cast straight to ClipExtrapolation, so the order must match the enum's
        // values.
        static const char* names[] = {"None", "Hold", "Loop", "PingPong", "Continue"};
        if (j.is_string())
            for (int i = 0; i < 5; ++i)
                if (j.get<std::string>() == names[i]) return static_cast<ClipExtrapolation>(i);
        Fail(where, what + " must be one of None, Hold, Loop, PingPong, Continue");
    }

    std::unique_ptr<TrackAsset> Track(const json& j, TrackAsset* parent, int depth) {
        std::string parentPath = parent ? parent->path() : std::string();
        if (depth > kMaxDepth) Fail("track \"" + parentPath + "\"", "groups are nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!j.is_object()) Fail(parentPath.empty() ? "" : "track \"" + parentPath + "\"", "a track must be a JSON object");
        std::string name = "Track";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) Fail("", "a track's \"name\" must be a string");
            name = it->get<std::string>();
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string where = "track \"" + path + "\"";
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) Fail(where, "a track needs a \"type\" string");
        std::string typeName = typeIt->get<std::string>();
        // Tested before the registry lookup so that these names get their own message instead of
        // "unknown track type".
        if (IsRefusedTrackType(typeName)) Fail(where, "track type \"" + typeName + "\" is not supported by this engine");
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->IsA(TrackAsset::StaticType())) Fail(where, "unknown track type \"" + typeName + "\"");
        std::unique_ptr<Object> made = type->Create();
        if (!made) Fail(where, "track type \"" + typeName + "\" cannot be created");
        // The IsA test above makes this downcast valid; release() hands ownership to the typed
        // pointer.
        std::unique_ptr<TrackAsset> track(static_cast<TrackAsset*>(made.release()));
        track->SetName(name);
        // Name and parent must be set before the children are read, because the recursive call
        // asks this track for its path().
        track->parent_ = parent;
        if (auto it = j.find("muted"); it != j.end()) {
            if (!it->is_boolean()) Fail(where, "\"muted\" must be true or false");
            track->muted = it->get<bool>();
        }
        static const std::vector<std::string> own = {"name", "muted", "children", "clips"};
        std::string error;
        // The label and location go in with the call, and the returned error is thrown as it is,
        // without the prefix Fail would add.
        if (!SceneObjectFile::ReadMembers(j, *track, own, label_, where, error)) throw LoadFault{error};
        if (auto it = j.find("children"); it != j.end()) {
            // The key alone is refused on other tracks, even with an empty array. Groups in turn
            // may carry "clips" only if empty, since GroupTrack keeps the base AcceptsClip, which
            // returns false.
            if (!track->IsGroup()) Fail(where, "\"children\" are only allowed in a GroupTrack");
            if (!it->is_array()) Fail(where, "\"children\" must be an array");
            for (const json& c : *it) track->children_.push_back(Track(c, track.get(), depth + 1));
        }
        if (auto it = j.find("clips"); it != j.end()) {
            if (!it->is_array()) Fail(where, "\"clips\" must be an array");
            int n = 0;
            for (const json& c : *it) track->clips_.push_back(Clip(c, *track, where, ++n));
            // Clips were numbered from 1 in file order above, so error texts match the file and
            // not this order. The stable sort keeps file order for clips with equal starts.
            std::stable_sort(track->clips_.begin(), track->clips_.end(),
                             [](const auto& a, const auto& b) { return a->start < b->start; });
        }
        return track;
    }

    std::unique_ptr<TimelineClip> Clip(const json& j, TrackAsset& track, const std::string& trackWhere, int n) {
        std::string where = trackWhere + ", clip " + std::to_string(n);
        if (!j.is_object()) Fail(where, "a clip must be a JSON object");
        auto clip = std::make_unique<TimelineClip>();
        // The track lives on the heap, so this address stays valid when its unique_ptr is moved
        // into the parent's list.
        clip->parentTrack = &track;
        // The asset is only remembered in the loop and built after it, because it is named after
        // displayName, which may come later among the keys.
        const json* assetJson = nullptr;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "start") clip->start = Time(*it, where, "\"start\"");
            else if (k == "duration") clip->duration = Time(*it, where, "\"duration\"");
            else if (k == "clipIn") clip->clipIn = Time(*it, where, "\"clipIn\"");
            else if (k == "timeScale") clip->timeScale = Time(*it, where, "\"timeScale\"");
            else if (k == "easeIn") clip->easeIn = Time(*it, where, "\"easeIn\"");
            else if (k == "easeOut") clip->easeOut = Time(*it, where, "\"easeOut\"");
            else if (k == "preExtrapolation") clip->preExtrapolation = Extrapolation(*it, where, "\"preExtrapolation\"");
            else if (k == "postExtrapolation") clip->postExtrapolation = Extrapolation(*it, where, "\"postExtrapolation\"");
            else if (k == "displayName") {
                if (!it->is_string()) Fail(where, "\"displayName\" must be a string");
                clip->displayName = it->get<std::string>();
            } else if (k == "asset") assetJson = &*it;
            else Fail(where, "unknown key \"" + k + "\"");
        }
        if (!assetJson || assetJson->is_null()) Fail(where, "a clip needs an \"asset\"");
        if (!assetJson->is_object()) Fail(where, "\"asset\" must be a JSON object");
        auto typeIt = assetJson->find("type");
        if (typeIt == assetJson->end() || !typeIt->is_string()) Fail(where, "the asset needs a \"type\" string");
        std::string typeName = typeIt->get<std::string>();
        std::string assetWhere = where + ", asset \"" + typeName + "\"";
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->IsA(PlayableAsset::StaticType())) Fail(assetWhere, "unknown clip asset type \"" + typeName + "\"");
        // Asked before the asset is created, so a refused type is never instantiated.
        if (!track.AcceptsClip(*type))
            Fail(assetWhere, "track type \"" + track.GetTypeInfo().name() + "\" does not accept clips of type \"" + typeName + "\"");
        std::unique_ptr<Object> made = type->Create();
        if (!made) Fail(assetWhere, "clip asset type \"" + typeName + "\" cannot be created");
        clip->asset.reset(static_cast<PlayableAsset*>(made.release()));
        // Without a displayName, both the asset and the clip end up named after the asset type.
        clip->asset->SetName(clip->displayName.empty() ? typeName : clip->displayName);
        std::string error;
        if (!SceneObjectFile::ReadMembers(*assetJson, *clip->asset, {}, label_, assetWhere, error)) throw LoadFault{error};
        if (clip->displayName.empty()) clip->displayName = typeName;
        return clip;
    }

    std::string label_;
};

// On success `error` is left untouched, so callers should test the returned pointer. On a fault,
// unwinding frees the partly built tree through its unique_ptrs.
std::unique_ptr<TimelineAsset> TimelineAsset::Parse(std::string_view text, const std::string& label, std::string& error) {
    try {
        TimelineLoader loader(label);
        return loader.Load(text);
    } catch (const LoadFault& f) {
        error = f.text;
    } catch (const std::exception& e) {
        // Exceptions from elsewhere, such as a failed allocation, do not name the file, so the
        // label is added here.
        error = "Failed to load \"" + label + "\": " + e.what();
    }
    return nullptr;
}

} // namespace engine
