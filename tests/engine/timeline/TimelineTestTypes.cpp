/*
 * Logging playables append a line of text per callback to one shared list, which tests read back
 * to check order and timing. A clip creates its playable, and the playable keeps its own copy of
 * the clip's settings. A callback writes its line before it acts on the director, so the log shows
 * what led to a stop, rebuild or destroy. The list lives as long as the process, so it has to be
 * cleared between tests.
 */
#include "TimelineTestTypes.h"

namespace timelinetest {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

namespace {

std::string At(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", t);
    return buf;
}

class LogBehaviour : public PlayableBehaviour {
public:
    // Settings is filled by position, so this list must follow the order of its fields.
    explicit LogBehaviour(const LogClip& c) : clip_{c.label, c.onPlay, c.onFrame, c.target, c.logPrepare} {}
    void OnBehaviourPlay(Playable& p, const FrameData&) override {
        Log().push_back(clip_.label + ":play@" + At(p.GetTime()));
        Act(p, clip_.onPlay);
    }
    void OnBehaviourPause(Playable& p, const FrameData&) override { Log().push_back(clip_.label + ":pause@" + At(p.GetTime())); }
    void PrepareFrame(Playable& p, const FrameData&) override {
        if (clip_.logPrepare) Log().push_back(clip_.label + ":prepare@" + At(p.GetTime()));
    }
    void ProcessFrame(Playable& p, const FrameData& info, Object* bound) override {
        std::string line = clip_.label + ":frame@" + At(p.GetTime());
        if (info.weight < 1.0f) line += " w" + At(info.weight);
        if (bound) line += " [" + bound->name() + "]";
        if (GameObject* t = clip_.target.Resolve(p.GetGraph().GetExposedTable())) line += " ->" + t->name();
        Log().push_back(line);
        // Acting comes last because the action may destroy the director's object or rebuild the
        // graph, after which p should not be touched.
        Act(p, clip_.onFrame);
    }
    void OnPlayableDestroy(Playable&) override { Log().push_back(clip_.label + ":destroy"); }

private:
    void Act(Playable& p, Action a) {
        PlayableDirector* d = p.GetGraph().GetResolver();
        // Without a director as resolver the action is skipped, but the log line has already been
        // written.
        if (!d) return;
        switch (a) {
            case Action::None: break;
            case Action::Stop: d->Stop(); break;
            case Action::Pause: d->Pause(); break;
            case Action::Destroy: Object::DestroyImmediate(d->gameObject()); break;
            case Action::Rebuild: d->RebuildGraph(); break;
        }
    }
    struct Settings {
        std::string label;
        Action onPlay, onFrame;
        ExposedReference<GameObject> target;
        bool logPrepare;
    };
    Settings clip_;
};

} // namespace

const TypeInfo& LogClip::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<LogClip, PlayableAsset>("LogClip")
                                   .Field("label", &LogClip::label)
                                   .Field("caps", &LogClip::caps)
                                   .Field("natural", &LogClip::natural)
                                   .Field("onPlay", &LogClip::onPlay)
                                   .Field("onFrame", &LogClip::onFrame)
                                   .Field("target", &LogClip::target)
                                   .Field("logPrepare", &LogClip::logPrepare);
    return t;
}

Playable* LogClip::CreatePlayable(PlayableGraph& graph, GameObject*) {
    if (label.empty()) return nullptr;  // inert
    return graph.Create<LogBehaviour>(*this);
}

const TypeInfo& LogTrack::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<LogTrack, TrackAsset>("LogTrack").Field("rebindTo", &LogTrack::rebindTo);
    return t;
}

void LogTrack::GatherProperties(PlayableDirector& director) {
    // An empty name leaves the present binding as it is.
    if (!rebindTo.empty()) director.SetGenericBinding(this, GameObject::Find(rebindTo));
}

} // namespace timelinetest
