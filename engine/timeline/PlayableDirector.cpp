/*
 * Plays a timeline asset on a scene object by turning its tracks and clips into a graph of
 * playables and evaluating that graph at a moving time. The world's Timeline stage runs Advance,
 * which ticks the registered directors; Tick works out the step and what happens at the end, and
 * EvaluateAt notifies clips that leave, enter or stay. Callbacks may pause, stop, rebuild or free
 * the director in mid-walk. The walks therefore hold the graph by shared pointer and, after a
 * callback, check epoch_, the graph's interrupts count or a Ref to the director before going on.
 */
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace engine {

const RecordInfo& DirectorBinding::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<DirectorBinding>("DirectorBinding")
                                     .Field("track", &DirectorBinding::track)
                                     .Field("object", &DirectorBinding::object);
    return r;
}

const RecordInfo& DirectorReference::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<DirectorReference>("DirectorReference")
                                     .Field("id", &DirectorReference::id)
                                     .Field("object", &DirectorReference::object);
    return r;
}

// The description is built on the first call and shared afterwards. Writing the time property goes
// through SetTime, so setting it by reflection is a seek like any other, while duration and state
// can only be read.
const TypeInfo& PlayableDirector::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<PlayableDirector, Behaviour>("PlayableDirector")
                                   .Field("playableAsset", &PlayableDirector::playableAsset)
                                   .AssetType("TimelineAsset")
                                   .Field("playOnAwake", &PlayableDirector::playOnAwake)
                                   .Field("extrapolationMode", &PlayableDirector::extrapolationMode)
                                   .Field("timeUpdateMode", &PlayableDirector::timeUpdateMode)
                                   .Field("initialTime", &PlayableDirector::initialTime)
                                   .Field("bindings", &PlayableDirector::bindings)
                                   .Field("references", &PlayableDirector::references)
                                   .Property("time", &PlayableDirector::time, &PlayableDirector::SetTime)
                                   .NotSerialized()
                                   .ReadOnlyProperty("duration", &PlayableDirector::duration)
                                   .ReadOnlyProperty("state", &PlayableDirector::state);
    return t;
}

// Null once the director has been freed or the graph's teardown has finished, so a playable that
// keeps the graph must not count on a table being there.
const ExposedPropertyTable* PlayableGraph::GetExposedTable() const { return resolver_; }

// --- the graph's run-time state ----------------------------------------------------------

struct PlayableDirector::ClipState {
    // Points into the asset's own clip list and owns nothing, so the asset has to outlive the
    // graph.
    TimelineClip* clip = nullptr;
    Playable* playable = nullptr;  // null: inert
    int input = -1;                // its input index on the mixer
    bool active = false;
    bool wasActive = false;        // at the start of the evaluation under way
    bool inNow = false;            // in range at the evaluated time
    // Read once from the clip's asset when the graph is built, like the natural length below, so
    // an evaluation need not ask the asset again.
    ClipCaps caps = ClipCaps::None;
    double natural = 0.0;
    double rangeStart = 0.0;       // where it is active, extrapolation included
    double rangeEnd = 0.0;
    // Half-open, so clips that touch are not active together: at time 5 a clip over 2 to 5 is
    // already out and one over 5 to 8 is in.
    bool InRange(double t) const { return rangeStart <= t && t < rangeEnd; }
};

struct PlayableDirector::TrackState {
    TrackAsset* track = nullptr;
    Ref<Object> bound;
    Playable* mixer = nullptr;
    bool muted = false;
    std::vector<ClipState> clips;
};

struct PlayableDirector::Graph {
    explicit Graph(PlayableDirector* d) : graph(d) {}
    PlayableGraph graph;
    std::vector<TrackState> tracks;
    bool behavioursPaused = false;  // Pause has paused the active clips
    // Moves on when a walk over the graph must end (Pause, Stop, rebuild, destruction). Kept
    // in the graph, which outlives the walk, so checking it never touches a freed director.
    std::uint64_t interrupts = 0;
};

namespace {

// The common cases inline: no capabilities, no ease.
inline double LocalOf(const TimelineClip& c, ClipCaps caps, double natural, double t) {
    // With start 2, time scale 2 and clip-in 0.5, timeline time 3 gives local time (3 - 2) * 2 +
    // 0.5 = 2.5.
    return caps == ClipCaps::None ? (t - c.start) * c.timeScale + c.clipIn : c.LocalTimeAt(caps, natural, t);
}
inline float WeightOf(const TimelineClip& c, double t) {
    return c.easeIn <= 0.0 && c.easeOut <= 0.0 ? 1.0f : c.EaseWeight(t);
}

// Walks up the parents, so muting a group also mutes the tracks nested in it at any depth.
bool TrackMuted(const TrackAsset* t) {
    for (; t; t = t->parent())
        if (t->muted) return true;
    return false;
}

} // namespace

// --- the component -------------------------------------------------------------------------

PlayableDirector::PlayableDirector() = default;

PlayableDirector::~PlayableDirector() {
    // The lifecycle has stopped the director (OnDisable) before it is freed; a graph left by a
    // director that never woke goes without notifications.
    if (graph_) {
        // The graph resolves references through this object, so the pointer is cut here. An
        // evaluation further up the stack may still hold the graph, and the interrupt ends its
        // walk at the next check.
        graph_->graph.resolver_ = nullptr;
        ++graph_->interrupts;
    }
    if (auto* directors = World::Current().Find<TimelineDirectors>()) directors->Remove(this);
}

TimelineAsset* PlayableDirector::timeline() const { return playableAsset.As<TimelineAsset>(); }

void PlayableDirector::SetTimeline(TimelineAsset* asset) {
    // Setting the same asset again leaves playback alone. For a different one, Stop runs first, so
    // the old graph is taken down while the asset its clips belong to is still assigned.
    if (asset == timeline()) return;
    Stop();
    playableAsset = AssetRef{std::string(), Ref<Object>(asset)};
}

double PlayableDirector::duration() const {
    const TimelineAsset* a = timeline();
    return a ? a->duration() : 0.0;
}

void PlayableDirector::SetTime(double t) {
    // A NaN or an infinity would spread into each later step, and NaN fails the comparison with
    // the duration in Tick, so such a value is dropped and the current time stays.
    if (!std::isfinite(t)) return;
    time_ = t;
    seekPending_ = true;
}

void PlayableDirector::OnEnable() {
    // Registration does not depend on playOnAwake, since a director that is started later needs
    // the stage too. Play registers again, which is harmless because Add skips duplicates.
    TimelineDirectors::Get().Add(this);
    if (playOnAwake && timeline()) Play();
}

void PlayableDirector::OnDisable() {
    // Disabling stops: the clips get their pause, the graph goes.
    Stop();
    if (auto* directors = World::Current().Find<TimelineDirectors>()) directors->Remove(this);
}

// Usually finds nothing left, as OnDisable has stopped the director. A graph built since then
// still gets its pause, stop and destroy notifications, but no stopped event.
void PlayableDirector::OnDestroy() { DestroyGraph(true); }

// Lets tracks bind, creates mixers and clip playables, and then announces them. It does not take
// down an existing graph: Play and Evaluate call it when there is none, and RebuildGraph destroys
// the old one first. It can return with no graph, when there is no asset or a callback intervened,
// so callers check graph_ afterwards.
void PlayableDirector::BuildGraph() {
    TimelineAsset* asset = timeline();
    if (!asset) return;
    Ref<PlayableDirector> self(this);
    // The new number ends any outer walk that compares epochs, and the local copy lets this build
    // notice when a callback has started another build or destroyed the graph.
    const std::uint64_t epoch = ++epoch_;
    // Every track may bind before any mixer reads a binding.
    for (TrackAsset* t : asset->GetAllTracks()) {
        t->GatherProperties(*this);
        if (!self || epoch_ != epoch) return;
    }
    auto g = std::make_shared<Graph>(this);
    GameObject* owner = gameObject();
    for (const PlayableBinding& out : asset->outputs()) {
        TrackAsset* track = out.sourceObject;
        TrackState ts;
        ts.track = track;
        // The binding is captured here, so a later SetGenericBinding reaches this track with the
        // next build.
        ts.bound = Ref<Object>(GetGenericBinding(track));
        // Also fixed for the life of the graph. A muted track still gets its playables and their
        // create, start and stop notifications; EvaluateAt just passes over it.
        ts.muted = TrackMuted(track);
        std::vector<TimelineClip*> clips;
        for (const auto& c : track->GetClips()) clips.push_back(c.get());
        ts.mixer = track->CreateTrackMixer(g->graph, ts.bound.get(), clips);
        for (std::size_t i = 0; i < clips.size(); ++i) {
            TimelineClip* c = clips[i];
            ClipState cs;
            cs.clip = c;
            cs.caps = c->asset ? c->asset->clipCaps() : ClipCaps::None;
            cs.natural = c->asset ? c->asset->naturalDuration() : 0.0;
            cs.playable = c->asset ? c->asset->CreatePlayable(g->graph, owner) : nullptr;
            if (cs.playable) {
                cs.playable->SetDuration(c->duration);
                if (ts.mixer) {
                    // Read before AddInput, so it is the index the new input will get. Clips
                    // without a playable take no input: if the second of three clips has none and
                    // the mixer starts empty, the inputs are 0, -1 and 1.
                    cs.input = ts.mixer->GetInputCount();
                    ts.mixer->AddInput(cs.playable, 0.0f);
                }
            }
            // Without extrapolation the clip is active over its own span. With it, a clip over 2
            // to 5 followed by one starting at 8 stays active from 2 up to 8, and a last clip has
            // no end at all.
            cs.rangeStart = c->start;
            cs.rangeEnd = c->end();
            if (HasCap(cs.caps, ClipCaps::Extrapolation)) {
                // Extrapolation fills the gap to the neighbouring clips (or the track's ends).
                if (c->preExtrapolation != ClipExtrapolation::None) cs.rangeStart = i ? clips[i - 1]->end() : 0.0;
                if (c->postExtrapolation != ClipExtrapolation::None)
                    cs.rangeEnd = i + 1 < clips.size() ? clips[i + 1]->start : std::numeric_limits<double>::infinity();
            }
            ts.clips.push_back(cs);
        }
        g->tracks.push_back(std::move(ts));
    }
    // Stored before the notifications, so a callback that calls Stop finds this graph and can
    // destroy it. Creation is announced for the whole graph before the first start notification.
    graph_ = g;
    // Notifications run on a snapshot: a callback that stops or rebuilds ends the walk.
    for (const auto& p : g->graph.playables()) {
        if (p->GetBehaviour()) p->GetBehaviour()->OnPlayableCreate(*p);
        if (!self || epoch_ != epoch) return;
    }
    for (const auto& p : g->graph.playables()) {
        if (p->GetBehaviour()) p->GetBehaviour()->OnGraphStart(*p);
        if (!self || epoch_ != epoch) return;
    }
}

// Leaves the active flags as they are, because Resume uses them to find the clips to play again;
// DestroyGraph clears them itself. The walk ends early only when the director is freed.
void PlayableDirector::PauseActive(Graph& g, double delta) {
    Ref<PlayableDirector> self(this);
    FrameData info;
    info.deltaTime = delta;
    info.evaluationType = FrameEvaluationType::Playback;
    for (TrackState& ts : g.tracks)
        for (ClipState& cs : ts.clips) {
            if (!cs.active || !cs.playable || !cs.playable->GetBehaviour()) continue;
            cs.playable->GetBehaviour()->OnBehaviourPause(*cs.playable, info);
            if (!self) return;
        }
}

void PlayableDirector::DestroyGraph(bool pauseActive) {
    // The member is emptied before any callback runs, so a nested Stop finds nothing to destroy
    // and a callback may build a new graph without disturbing this teardown.
    std::shared_ptr<Graph> g = std::move(graph_);
    if (!g) return;
    ++epoch_;
    ++g->interrupts;
    Ref<PlayableDirector> self(this);
    // Clips paused by an earlier Pause are not paused a second time when Stop follows. The flag is
    // set before the walk so that nested calls see it as well.
    if (pauseActive && !g->behavioursPaused) {
        g->behavioursPaused = true;
        PauseActive(*g, 0.0);
    }
    for (TrackState& ts : g->tracks)
        for (ClipState& cs : ts.clips) cs.active = false;
    // The resolver is the director itself. While the director lives, the stop and destroy
    // callbacks can still look up references; once it is gone, the pointer has to be cleared
    // before they run.
    if (!self) g->graph.resolver_ = nullptr;
    for (const auto& p : g->graph.playables())
        if (p->GetBehaviour()) p->GetBehaviour()->OnGraphStop(*p);
    for (const auto& p : g->graph.playables())
        if (p->GetBehaviour()) p->GetBehaviour()->OnPlayableDestroy(*p);
    g->graph.resolver_ = nullptr;
    // `g` is freed here unless an evaluation further up the stack still holds it.
}

void PlayableDirector::Play() {
    Ref<PlayableDirector> self(this);
    if (!timeline()) return;
    if (state_ == PlayState::Playing && graph_) return;
    TimelineDirectors::Get().Add(this);
    // A new graph starts at initialTime unless SetTime was called since the last Stop or
    // evaluation, in which case that time is kept. With a graph already there, after Pause or a
    // bare Evaluate, playback carries on from the current time through Resume.
    if (!graph_) {
        if (!seekPending_) time_ = initialTime;
        seekPending_ = false;
        const std::uint64_t before = epoch_;
        BuildGraph();
        if (!self) return;
        // BuildGraph moves the epoch on by exactly one. If it was 4, it must now be 5; a Stop
        // inside OnGraphStart makes it 6, and Play then leaves the state to that callback.
        if (!graph_ || epoch_ != before + 1) return;  // a callback stopped or rebuilt it
        state_ = PlayState::Playing;
        firstEvaluation_ = true;
    } else {
        Resume();
        return;
    }
    played.Invoke(this);
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    state_ = PlayState::Paused;
    // Ends the walks in Resume and BuildGraph and what Tick would do after its evaluation, while
    // the graph's own counter ends EvaluateAt.
    ++epoch_;
    if (graph_) ++graph_->interrupts;  // an evaluation under way ends here
    Ref<PlayableDirector> self(this);
    if (std::shared_ptr<Graph> g = graph_; g && !g->behavioursPaused) {
        g->behavioursPaused = true;
        PauseActive(*g, 0.0);
        if (!self) return;
    }
    paused.Invoke(this);
}

void PlayableDirector::Resume() {
    if (state_ == PlayState::Playing || !graph_) return;
    state_ = PlayState::Playing;
    Ref<PlayableDirector> self(this);
    std::shared_ptr<Graph> g = graph_;
    const std::uint64_t epoch = epoch_;
    if (g->behavioursPaused) {
        // Cleared before the callbacks, so that a Pause or Stop made inside one of them pauses the
        // active clips again.
        g->behavioursPaused = false;
        FrameData info;
        for (TrackState& ts : g->tracks)
            for (ClipState& cs : ts.clips) {
                if (!cs.active || !cs.playable || !cs.playable->GetBehaviour()) continue;
                cs.playable->GetBehaviour()->OnBehaviourPlay(*cs.playable, info);
                if (!self || epoch_ != epoch) return;
            }
    }
    played.Invoke(this);
}

void PlayableDirector::Stop() {
    Ref<PlayableDirector> self(this);
    // Noted before anything changes, so stopping an idle director resets its time but raises no
    // stopped event.
    const bool had = graph_ != nullptr || state_ == PlayState::Playing;
    state_ = PlayState::Paused;
    firstEvaluation_ = false;
    seekPending_ = false;
    DestroyGraph(true);
    if (!self) return;
    time_ = initialTime;
    lastEvaluated_ = initialTime;
    if (had) stopped.Invoke(this);
}

void PlayableDirector::Evaluate() {
    Ref<PlayableDirector> self(this);
    if (!graph_) {
        BuildGraph();
        if (!self || !graph_) return;
    }
    // This evaluation is at time_ itself, which uses up a pending seek; left set, the flag would
    // make the next Tick treat its step as a seek.
    seekPending_ = false;
    EvaluateAt(time_, lastEvaluated_, false, true, 0.0, FrameEvaluationType::Evaluate);
    if (self) lastEvaluated_ = time_;
}

void PlayableDirector::RebuildGraph() {
    Ref<PlayableDirector> self(this);
    DestroyGraph(true);
    if (!self) return;
    BuildGraph();
}

// Goes through the tracks in order, and in each one pauses clips that left, plays those skipped
// over, starts those that entered, updates the active ones and runs the mixer last. With crossing
// off, clips lying wholly between previous and t get no callbacks. After each callback the
// interrupt count is compared, and a change ends the walk for the remaining tracks too.
void PlayableDirector::EvaluateAt(double t, double previous, bool crossing, bool seek, double delta,
                                  FrameEvaluationType type) {
    std::shared_ptr<Graph> keep = graph_;  // alive until this walk ends, whatever callbacks do
    if (!keep) return;
    const std::uint64_t mark = keep->interrupts;
    auto ok = [&] { return keep->interrupts == mark; };
    FrameData info;
    info.deltaTime = delta;
    info.evaluationType = type;
    info.seekOccurred = seek;
    auto behaviour = [](const ClipState& cs) { return cs.playable ? cs.playable->GetBehaviour() : nullptr; };

    for (TrackState& ts : keep->tracks) {
        if (ts.muted) continue;
        // One pass sorts the clips; the passes below run only when they have work.
        int leaving = 0, entering = 0, crossed = 0, active = 0;
        std::size_t firstActive = ts.clips.size();
        // Only a forward step can skip over a clip, so a step backwards or of zero length looks
        // for none.
        const bool crossingStep = crossing && t > previous;
        for (std::size_t i = 0; i < ts.clips.size(); ++i) {
            ClipState& cs = ts.clips[i];
            cs.wasActive = cs.active;
            cs.inNow = cs.InRange(t);
            if (cs.inNow && firstActive == ts.clips.size()) firstActive = i;
            leaving += cs.active && !cs.inNow;
            entering += !cs.active && cs.inNow;
            active += cs.inNow;
            // Going from 1.0 to 1.5, a clip over 1.1 to 1.3 counts. Both bounds are inclusive, so
            // a clip that starts at 0 and ends before the new time also counts after a loop, where
            // previous is 0.
            crossed += crossingStep && !cs.active && !cs.inNow && cs.rangeStart >= previous && cs.rangeEnd <= t &&
                       cs.rangeEnd > cs.rangeStart;
        }
        // Clips that left.
        for (ClipState& cs : ts.clips) {
            if (!leaving) break;
            if (!cs.active || cs.inNow) continue;
            // Cleared before the callback, so a Stop made inside it does not pause this clip a
            // second time.
            cs.active = false;
            if (PlayableBehaviour* b = behaviour(cs)) b->OnBehaviourPause(*cs.playable, info);
            if (!ok()) return;
        }
        // Clips that began and ended inside the step still play once, so none is skipped.
        if (crossed) {
            for (ClipState& cs : ts.clips) {
                // The test uses wasActive because the pass above has already cleared active on
                // clips that left. A clip over 1.0 to 1.2, active at 1.0, would otherwise be
                // played again in a step to 1.5.
                if (cs.wasActive || cs.inNow || cs.rangeStart < previous || cs.rangeEnd > t) continue;
                if (cs.rangeEnd <= cs.rangeStart) continue;
                PlayableBehaviour* b = behaviour(cs);
                if (!b) continue;
                FrameData at = info;
                // Weight and local time are taken at the clip's own end, so the single frame it
                // gets shows its final state.
                at.weight = cs.clip->EaseWeight(cs.clip->end());
                cs.playable->SetTime(LocalOf(*cs.clip, cs.caps, cs.natural, cs.clip->end()));
                b->OnBehaviourPlay(*cs.playable, at);
                if (!ok()) return;
                b->PrepareFrame(*cs.playable, at);
                if (!ok()) return;
                Object* bound = ts.bound.get();
                b->ProcessFrame(*cs.playable, at, bound);
                if (!ok()) return;
                b->OnBehaviourPause(*cs.playable, at);
                if (!ok()) return;
            }
        }
        // Clips that entered.
        for (ClipState& cs : ts.clips) {
            if (!entering) break;
            if (cs.active || !cs.inNow) continue;
            // Set before the callback, so a Stop made inside OnBehaviourPlay still gives this clip
            // its pause.
            cs.active = true;
            cs.playable ? cs.playable->SetTime(LocalOf(*cs.clip, cs.caps, cs.natural, t)) : void();
            if (PlayableBehaviour* b = behaviour(cs)) b->OnBehaviourPlay(*cs.playable, info);
            if (!ok()) return;
        }
        // Active clips with the bound object (every clip when a mixer wants the weights).
        for (std::size_t i = ts.mixer ? 0 : firstActive, left = active; i < ts.clips.size(); ++i) {
            if (!ts.mixer && left == 0) break;
            ClipState& cs = ts.clips[i];
            left -= cs.active ? 1 : 0;
            const float w = cs.active ? WeightOf(*cs.clip, t) : 0.0f;
            if (ts.mixer && cs.input >= 0) ts.mixer->SetInputWeight(cs.input, w);
            if (!cs.active) continue;
            PlayableBehaviour* b = behaviour(cs);
            if (!b) continue;
            cs.playable->SetTime(LocalOf(*cs.clip, cs.caps, cs.natural, t));
            FrameData at = info;
            at.weight = w;
            b->PrepareFrame(*cs.playable, at);
            if (!ok()) return;
            b->ProcessFrame(*cs.playable, at, ts.bound.get());
            if (!ok()) return;
        }
        // Runs after the clips, when its input weights for this time are complete.
        if (ts.mixer && ts.mixer->GetBehaviour()) {
            ts.mixer->SetTime(t);
            ts.mixer->GetBehaviour()->PrepareFrame(*ts.mixer, info);
            if (!ok()) return;
            ts.mixer->GetBehaviour()->ProcessFrame(*ts.mixer, info, ts.bound.get());
            if (!ok()) return;
        }
    }
}

// Advances time by one step and evaluates, with the wrap mode deciding what happens when the step
// reaches the end. Does nothing unless the director is playing and has a graph.
void PlayableDirector::Tick(double deltaTime, double unscaledDeltaTime) {
    if (state_ != PlayState::Playing || !graph_) return;
    Ref<PlayableDirector> self(this);
    const std::uint64_t epoch = epoch_;
    auto ok = [&] { return self && epoch_ == epoch && graph_; };
    if (firstEvaluation_) {
        // Started since the last stage: this stage shows the start time; time moves from the next.
        firstEvaluation_ = false;
        seekPending_ = false;
        EvaluateAt(time_, time_, false, false, 0.0, FrameEvaluationType::Playback);
        if (self) lastEvaluated_ = time_;
        return;
    }
    // Checked after the first evaluation, so a manual director that is played still shows its
    // start time once.
    if (timeUpdateMode == DirectorUpdateMode::Manual) return;
    const double d = timeUpdateMode == DirectorUpdateMode::UnscaledGameTime ? unscaledDeltaTime : deltaTime;
    const bool seek = seekPending_;
    seekPending_ = false;
    // After a seek the step starts at the sought time instead of the last evaluated one, and
    // crossing is off, so clips jumped over stay silent.
    const double previous = seek ? time_ : lastEvaluated_;
    const double next = time_ + d;
    const double end = duration();
    if (next < end) {
        time_ = next;
        EvaluateAt(next, previous, !seek, seek, d, FrameEvaluationType::Playback);
        if (self) lastEvaluated_ = time_;
        return;
    }
    switch (extrapolationMode) {
        case DirectorWrapMode::Hold:
            // The director stays in the playing state, and later stages evaluate at the end again.
            time_ = end;
            EvaluateAt(end, previous, !seek, seek, d, FrameEvaluationType::Playback);
            if (self) lastEvaluated_ = end;
            return;
        case DirectorWrapMode::Loop: {
            // Two evaluations: one up to the end, then one from 0 to the wrapped time. With length
            // 10 and a step reaching 10.25, the second covers 0 to 0.25. The zero-length test
            // keeps fmod from dividing by 0, which would give NaN.
            EvaluateAt(end, previous, !seek, seek, d, FrameEvaluationType::Playback);
            if (!ok()) return;
            const double wrapped = end > 0.0 ? std::fmod(next, end) : 0.0;
            time_ = wrapped;
            EvaluateAt(wrapped, 0.0, true, false, d, FrameEvaluationType::Playback);
            if (self) lastEvaluated_ = wrapped;
            return;
        }
        case DirectorWrapMode::None:
            time_ = end;
            EvaluateAt(end, previous, !seek, seek, d, FrameEvaluationType::Playback);
            // If a callback paused, stopped or rebuilt during the last evaluation, its choice
            // stands and Stop is not called on top of it.
            if (!ok()) return;
            Stop();
            return;
    }
}

// Bindings are keyed by track path, so tracks with the same path share one entry. A null object is
// stored as an entry and does not remove it.
void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* object) {
    if (!track) return;
    const std::string path = track->path();
    for (DirectorBinding& b : bindings)
        if (b.track == path) {
            b.object = Ref<Object>(object);
            return;
        }
    bindings.push_back({path, Ref<Object>(object)});
}

Object* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
    if (!track) return nullptr;
    const std::string path = track->path();
    for (const DirectorBinding& b : bindings)
        if (b.track == path) return b.object.get();
    return nullptr;
}

void PlayableDirector::SetReferenceValue(std::int64_t id, Object* object) {
    for (DirectorReference& r : references)
        if (r.id == id) {
            r.object = Ref<Object>(object);
            return;
        }
    references.push_back({id, Ref<Object>(object)});
}

// The valid flag tells an entry whose object is null from an id with no entry; both return null.
Object* PlayableDirector::GetReferenceValue(std::int64_t id, bool& valid) const {
    for (const DirectorReference& r : references)
        if (r.id == id) {
            valid = true;
            return r.object.get();
        }
    valid = false;
    return nullptr;
}

void PlayableDirector::ClearReferenceValue(std::int64_t id) {
    std::erase_if(references, [id](const DirectorReference& r) { return r.id == id; });
}

// --- the directors of the world ------------------------------------------------------------

TimelineDirectors& TimelineDirectors::Get() { return World::Current().Get<TimelineDirectors>(); }

void TimelineDirectors::Add(PlayableDirector* director) {
    EnsureStage();
    for (const auto& d : directors_)
        if (d.get() == director) return;
    directors_.push_back(Ref<PlayableDirector>(director));
}

void TimelineDirectors::Remove(PlayableDirector* director) {
    // Also drops entries whose director is already gone.
    std::erase_if(directors_, [director](const Ref<PlayableDirector>& d) { return !d || d.get() == director; });
}

void TimelineDirectors::Advance(double deltaTime, double unscaledDeltaTime) {
    // A snapshot: directors enabled by a director's callbacks start with the next stage.
    std::vector<Ref<PlayableDirector>> now = directors_;
    // A director disabled earlier in this pass is still in the snapshot, but Stop has left it
    // paused, so its Tick returns at once; a freed one reads as null and is skipped.
    for (const auto& d : now)
        if (PlayableDirector* p = d.get()) p->Tick(deltaTime, unscaledDeltaTime);
    std::erase_if(directors_, [](const Ref<PlayableDirector>& d) { return !d; });
}

void TimelineDirectors::EnsureStage() {
    // The stage belongs to the world's schedule: a new world gets it with its first director.
    if (FrameSchedule::Has("Timeline")) return;
    // The callback looks the service up on each run instead of capturing it, so it acts on the
    // world current at that moment.
    FrameSchedule::Add("Timeline", stage::Timeline,
                       [] { TimelineDirectors::Get().Advance(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

} // namespace engine
