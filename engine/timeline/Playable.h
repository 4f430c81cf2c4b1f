#pragma once
// The playable graph a director builds from a timeline asset: one playable per clip (its
// behaviour gets the clip's local time) feeding a mixer per track, owned by one graph whose
// resolver is the director.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Playable;
class PlayableDirector;
class PlayableGraph;

enum class FrameEvaluationType { Evaluate = 0, Playback = 1 };

// What one evaluation tells a behaviour.
struct FrameData {
    double deltaTime = 0.0;
    float weight = 1.0f;
    FrameEvaluationType evaluationType = FrameEvaluationType::Playback;
    bool seekOccurred = false;
};

// The per-clip (or per-mixer) code. Every notification has an empty default.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnGraphStart(Playable&) {}
    virtual void OnGraphStop(Playable&) {}
    virtual void OnPlayableCreate(Playable&) {}
    virtual void OnPlayableDestroy(Playable&) {}
    virtual void OnBehaviourPlay(Playable&, const FrameData&) {}
    virtual void OnBehaviourPause(Playable&, const FrameData&) {}
    virtual void PrepareFrame(Playable&, const FrameData&) {}
    virtual void ProcessFrame(Playable&, const FrameData&, Object* playerData) { (void)playerData; }
};

class Playable {
public:
    Playable(PlayableGraph& graph, std::unique_ptr<PlayableBehaviour> behaviour)
        : graph_(&graph), behaviour_(std::move(behaviour)) {}

    PlayableGraph& GetGraph() const { return *graph_; }
    PlayableBehaviour* GetBehaviour() const { return behaviour_.get(); }
    template <class B>
    B* GetBehaviour() const { return dynamic_cast<B*>(behaviour_.get()); }

    // Local time (a clip's: start-relative, scaled, offset by clip-in, wrapped when looping).
    double GetTime() const { return time_; }
    void SetTime(double t) { time_ = t; }
    // The clip's length on the timeline (0 for mixers).
    double GetDuration() const { return duration_; }
    void SetDuration(double d) { duration_ = d; }

    int GetInputCount() const { return static_cast<int>(inputs_.size()); }
    // Null for an inert clip (its asset created no playable).
    Playable* GetInput(int i) const { return i >= 0 && i < GetInputCount() ? inputs_[i] : nullptr; }
    float GetInputWeight(int i) const { return i >= 0 && i < GetInputCount() ? weights_[i] : 0.0f; }
    void SetInputWeight(int i, float w) {
        if (i >= 0 && i < GetInputCount()) weights_[i] = w;
    }
    void AddInput(Playable* input, float weight) {
        inputs_.push_back(input);
        weights_.push_back(weight);
    }

private:
    PlayableGraph* graph_;
    std::unique_ptr<PlayableBehaviour> behaviour_;
    double time_ = 0.0;
    double duration_ = 0.0;
    std::vector<Playable*> inputs_;
    std::vector<float> weights_;
};

// Resolves exposed references by id (the director's table).
class ExposedPropertyTable {
public:
    virtual ~ExposedPropertyTable() = default;
    // Null when the id is unknown; `valid` tells whether it was known.
    virtual Object* GetReferenceValue(std::int64_t id, bool& valid) const = 0;
};

// A clip asset's reference to a scene object, by id in the director's table:
// {"exposedName": 17} in timeline files.
template <class T>
struct ExposedReference {
    std::int64_t exposedName = 0;

    // Null (silently) when the id is unknown or of another type.
    T* Resolve(const ExposedPropertyTable* resolver) const {
        if (!resolver || exposedName == 0) return nullptr;
        bool valid = false;
        return dynamic_cast<T*>(resolver->GetReferenceValue(exposedName, valid));
    }
    static const RecordInfo& StaticRecord() {
        static const RecordInfo& r =
            RecordInfo::Build<ExposedReference>("ExposedReference").Field("exposedName", &ExposedReference::exposedName);
        return r;
    }
};

class PlayableGraph {
public:
    explicit PlayableGraph(PlayableDirector* resolver) : resolver_(resolver) {}
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    Playable* CreatePlayable(std::unique_ptr<PlayableBehaviour> behaviour) {
        playables_.push_back(std::make_unique<Playable>(*this, std::move(behaviour)));
        return playables_.back().get();
    }
    template <class B, class... A>
    Playable* Create(A&&... args) {
        return CreatePlayable(std::make_unique<B>(std::forward<A>(args)...));
    }
    // The director that built the graph (null once it is gone).
    PlayableDirector* GetResolver() const { return resolver_; }
    const ExposedPropertyTable* GetExposedTable() const;
    const std::vector<std::unique_ptr<Playable>>& playables() const { return playables_; }

private:
    friend class PlayableDirector;
    PlayableDirector* resolver_;
    std::vector<std::unique_ptr<Playable>> playables_;
};

} // namespace engine
