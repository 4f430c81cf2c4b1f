#pragma once
// The player of a timeline asset on a scene object. Directors advance once per frame in the
// timeline stage (after Update and tweens, before animators and LateUpdate); see
// TimelineDirectors.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Value.h"
#include "engine/timeline/Playable.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };
enum class DirectorUpdateMode { GameTime = 0, UnscaledGameTime = 1, Manual = 2 };
enum class PlayState { Paused = 0, Playing = 1 };

// An authored track binding: the track by path ("Group/Track") and the object it drives.
struct DirectorBinding {
    std::string track;
    Ref<Object> object;
    static const RecordInfo& StaticRecord();
};

// An authored exposed reference: the id clips use and the object it stands for.
struct DirectorReference {
    std::int64_t id = 0;
    Ref<Object> object;
    static const RecordInfo& StaticRecord();
};

class PlayableDirector : public Behaviour, public ExposedPropertyTable {
    ENGINE_OBJECT(PlayableDirector, Behaviour)

    PlayableDirector();
    ~PlayableDirector() override;

    // Authored.
    AssetRef playableAsset;
    bool playOnAwake = true;
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    double initialTime = 0.0;
    std::vector<DirectorBinding> bindings;
    std::vector<DirectorReference> references;

    Callback<PlayableDirector*> played;
    Callback<PlayableDirector*> paused;
    Callback<PlayableDirector*> stopped;

    TimelineAsset* timeline() const;
    void SetTimeline(TimelineAsset* asset);
    double time() const { return time_; }
    // A seek: the next evaluation is at this time, with nothing crossed on the way.
    void SetTime(double t);
    double duration() const;
    PlayState state() const { return state_; }
    bool HasGraph() const { return graph_ != nullptr; }

    // Builds the graph from the bindings of this moment when there is none; evaluated at
    // `initialTime` in this frame's timeline stage (or the next one's when that has passed).
    void Play();
    void Pause();
    void Resume();
    // Pauses the active clips, destroys the graph, time back to `initialTime`.
    void Stop();
    // Evaluates at the current time without advancing (builds the graph when needed).
    void Evaluate();
    // Rebuilds with the bindings of this moment; playing stays playing.
    void RebuildGraph();

    void SetGenericBinding(const TrackAsset* track, Object* object);
    Object* GetGenericBinding(const TrackAsset* track) const;
    void SetReferenceValue(std::int64_t id, Object* object);
    Object* GetReferenceValue(std::int64_t id, bool& valid) const override;
    void ClearReferenceValue(std::int64_t id);

    // The timeline stage: advances by this frame's time and evaluates.
    void Tick(double deltaTime, double unscaledDeltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct ClipState;
    struct TrackState;
    struct Graph;

    void BuildGraph();
    // Pauses what plays (once), stops and destroys the graph's playables; the memory lives
    // until no evaluation runs on it.
    void DestroyGraph(bool pauseActive);
    void EvaluateAt(double t, double previous, bool crossing, bool seek, double delta, FrameEvaluationType type);
    void PauseActive(Graph& g, double delta);

    std::shared_ptr<Graph> graph_;
    PlayState state_ = PlayState::Paused;
    double time_ = 0.0;
    double lastEvaluated_ = 0.0;
    bool firstEvaluation_ = false;
    bool seekPending_ = false;
    std::uint64_t epoch_ = 0;  // moves on whenever the graph is destroyed or rebuilt
    Ref<Object> self_;
};

// The directors of the running world (a World service), in the order they were enabled; the
// world's "Timeline" frame stage ticks them.
class TimelineDirectors {
public:
    // The current world's.
    static TimelineDirectors& Get();
    void Add(PlayableDirector* director);
    void Remove(PlayableDirector* director);
    // Ticks every enabled director once with this frame's times.
    void Advance(double deltaTime, double unscaledDeltaTime);
    // Installs the frame stage (idempotent).
    static void EnsureStage();
    void Reset() { directors_.clear(); }
    std::size_t size() const { return directors_.size(); }

private:
    std::vector<Ref<PlayableDirector>> directors_;
};

} // namespace engine
