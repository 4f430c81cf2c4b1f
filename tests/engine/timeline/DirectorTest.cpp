// The director's playback: callback order per step, wrap and update modes, callbacks that stop
// or destroy, bindings, exposed references and extrapolation.
#include <cmath>

#include "TimelineTestTypes.h"
#include "engine/core/SceneObjectFile.h"

namespace timelinetest {

namespace {

using Lines = std::vector<std::string>;

// The expected times in these tests count in frame steps of 0.25 s: a director that shows 0.50 on
// one frame shows 0.75 on the next. The first frame after Play shows the start time without
// advancing, so n frames move an unscaled, playing director by n - 1 steps. A different step in
// the fixture would shift nearly all the numbers below.
class Director : public TimelineFixture {};

// Starts a director from Update on a chosen frame and logs what LateUpdate sees.
class Starter : public Behaviour {
    // The type details this macro leaves open are supplied by the StaticType definition further
    // down, which names Behaviour as the base.
    ENGINE_OBJECT(Starter, Behaviour)
    Ref<PlayableDirector> director;
    // Frame 1 is left free on purpose: its "late" line records the director's time before Play was
    // called, for comparison with frame 2.
    int startFrame = 2;
    // The line is logged before Play is called, so "update 2" must come ahead of any clip callback
    // that Play leads to.
    void Update() override {
        Log().push_back("update " + std::to_string(Time::frameCount()));
        if (Time::frameCount() == startFrame && director) director->Play();
    }
    // The time is cut to four characters, so 0.5 becomes "0.500000" and then "0.50". Without a
    // director the value is -1, which can't be mistaken for a real time.
    void LateUpdate() override {
        Log().push_back("late " + std::to_string(Time::frameCount()) + " t=" + std::to_string(director ? director->time() : -1).substr(0, 4));
    }
};

}  // namespace

// The definition may stand here because timelinetest encloses the unnamed namespace that holds
// Starter. The static reference makes Build run on the first call alone; later calls return the
// same TypeInfo.
const TypeInfo& Starter::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Starter, Behaviour>("TimelineStarter");
    return t;
}

namespace {

TEST_F(Director, StartedInUpdateItShowsItsStartTimeThatFrameBeforeLateUpdate) {
    PlayableDirector* d = MakeDirector(Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "A"}}]}])"));
    d->initialTime = 0.5;
    Ref<GameObject> go = GameObject::Create("Starter");
    go->AddComponent<Starter>()->director = Ref<PlayableDirector>(d);
    for (int i = 0; i < 3; ++i) FrameDriver::RunFrame();
    EXPECT_EQ(Take(), (Lines{"update 1", "late 1 t=0.00", "update 2", "A:play@0.50", "A:frame@0.50", "late 2 t=0.50",
                             "update 3", "A:frame@0.75", "late 3 t=0.75"}));
}

// Each row runs a fresh director for as many frames as it has seeks and compares the whole log, so
// order matters as much as content. A pause line carries the last local time the clip was
// processed at, not the time at which it was left.
TEST_F(Director, CallbackLogPerStepTable) {
    struct Case {
        const char* name;
        const char* tracks;
        // A seek sets the time and the frame then still advances. Seeking to 0.6 shows 0.85, which
        // is 0.35 into a clip that starts at 0.5; seeking back to 0.1 shows 0.35.
        std::vector<double> seeks;  // one per frame: a seek before it, or -1
        Lines expected;
    };
    // A clip's end is exclusive: at 0.5 A is paused and B plays at 0.00 in the same step. The
    // fifth frame reaches 1.0, the timeline's end, where B is paused at 0.25 and the graph is
    // destroyed.
    const char* adjacent = R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 0, "duration": 0.5, "asset": {"type": "LogClip", "label": "A"}},
        {"start": 0.5, "duration": 0.5, "asset": {"type": "LogClip", "label": "B"}}]}])";
    // A clip from 0.3 to 0.4 falls between the frames at 0.25 and 0.5, yet it gets play, frame and
    // pause in one step at local time 0.10. A seek from 0.25 to 0.6 jumps over the same span
    // without callbacks. In the muted row the log has no "B:destroy": the director is still
    // running at 0.5, because the muted clip's end at 1 still counts towards the length.
    const Case cases[] = {
        {"adjacent clips end at the timeline's end and stop", adjacent, {-1, -1, -1, -1, -1},
         {"A:play@0.00", "A:frame@0.00", "A:frame@0.25", "A:pause@0.25", "B:play@0.00", "B:frame@0.00", "B:frame@0.25",
          "B:pause@0.25", "A:destroy", "B:destroy"}},
        {"a clip inside one step plays once at its end",
         R"([{"type": "LogTrack", "name": "T", "clips": [
            {"start": 0.3, "duration": 0.1, "asset": {"type": "LogClip", "label": "S"}},
            {"start": 0.75, "duration": 0.25, "asset": {"type": "LogClip", "label": "E"}}]}])",
         {-1, -1, -1, -1, -1},
         {"S:play@0.10", "S:frame@0.10", "S:pause@0.10", "E:play@0.00", "E:frame@0.00", "E:pause@0.00", "S:destroy",
          "E:destroy"}},
        {"seeks skip what lies between, both ways",
         R"([{"type": "LogTrack", "name": "T", "clips": [
               {"start": 0, "duration": 0.5, "asset": {"type": "LogClip", "label": "A"}},
               {"start": 0.5, "duration": 0.5, "asset": {"type": "LogClip", "label": "B"}}]},
             {"type": "LogTrack", "name": "U", "clips": [
               {"start": 0.3, "duration": 0.1, "asset": {"type": "LogClip", "label": "C"}}]}])",
         {-1, -1, 0.6, 0.1, -1},
         {"A:play@0.00", "A:frame@0.00", "A:frame@0.25", "A:pause@0.25", "B:play@0.35", "B:frame@0.35", "B:pause@0.35",
          "A:play@0.35", "A:frame@0.35", "C:play@0.05", "C:frame@0.05", "A:pause@0.35", "B:play@0.10", "B:frame@0.10",
          "C:pause@0.05"}},
        {"muted tracks are skipped, inert clips count without callbacks",
         R"([{"type": "LogTrack", "name": "M", "muted": true, "clips": [
               {"start": 0, "duration": 1, "asset": {"type": "LogClip", "label": "X"}}]},
             {"type": "LogTrack", "name": "T", "clips": [
               {"start": 0, "duration": 0.25, "asset": {"type": "LogClip", "label": ""}},
               {"start": 0.25, "duration": 0.25, "asset": {"type": "LogClip", "label": "B"}}]}])",
         {-1, -1, -1},
         {"B:play@0.00", "B:frame@0.00", "B:pause@0.00"}},
    };
    // The rows share one log, so it is cleared on both sides of a row; otherwise the pause and
    // destroy lines from tearing down one director would show up in the next row's result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        PlayableDirector* d = MakeDirector(Asset(c.tracks));
        ASSERT_NE(d, nullptr);
        // Play logs nothing by itself. The clips first hear of it in the frame that follows, which
        // is why the log is checked to be empty in between.
        d->Play();
        EXPECT_TRUE(Take().empty()) << "nothing is evaluated before the timeline stage";
        for (double seek : c.seeks) {
            if (seek >= 0) d->SetTime(seek);
            FrameDriver::RunFrame();
        }
        EXPECT_EQ(Take(), c.expected);
        Object::DestroyImmediate(d->gameObject());
        Log().clear();
    }
}

TEST_F(Director, WrapModesAtTheEnd) {
    struct Case {
        DirectorWrapMode mode;
        int frames;
        double time;
        PlayState state;
        Lines expected;
        int stops;
    };
    // Hold goes 0, 0.25, 0.5, 0.75 and stays at 0.75, still Playing. Loop turns 0.75 into 0, plays
    // the clip again, and its fifth frame shows 0.25. None stops on the fourth frame: the graph is
    // destroyed, stopped is raised once, and the time goes back to initialTime, which is 0.1 here.
    const Case cases[] = {
        {DirectorWrapMode::Hold, 5, 0.75, PlayState::Playing, {"L:play@0.00", "L:frame@0.00", "L:frame@0.25", "L:pause@0.25"}, 0},
        {DirectorWrapMode::Loop, 5, 0.25, PlayState::Playing,
         {"L:play@0.00", "L:frame@0.00", "L:frame@0.25", "L:pause@0.25", "L:play@0.00", "L:frame@0.00", "L:frame@0.25"}, 0},
        {DirectorWrapMode::None, 4, 0.1, PlayState::Paused,
         {"L:play@0.00", "L:frame@0.00", "L:frame@0.25", "L:pause@0.25", "L:destroy"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Log().clear();
        PlayableDirector* d = MakeDirector(Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
            {"start": 0, "duration": 0.5, "asset": {"type": "LogClip", "label": "L"}}]}])",
                                             R"(, "duration": 0.75)"));
        d->extrapolationMode = c.mode;
        // A value other than 0 lets the None row tell a return to initialTime from a return to
        // zero.
        d->initialTime = 0.1;
        int stops = 0;
        d->stopped.Add([&](PlayableDirector*) { ++stops; }, CallbackKey::Unique());
        // The order matters: a time set before Play is kept as the starting point, so the expected
        // logs begin at 0.00 and not at 0.10.
        d->SetTime(0);  // start at 0 rather than at initialTime
        d->Play();
        for (int i = 0; i < c.frames; ++i) FrameDriver::RunFrame();
        EXPECT_DOUBLE_EQ(d->time(), c.time);
        EXPECT_EQ(d->state(), c.state);
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(stops, c.stops);
        // The callback holds a reference to the loop's local counter, so it is removed before the
        // director is torn down; the Hold and Loop directors are still playing at that point.
        d->stopped.Clear();
        Object::DestroyImmediate(d->gameObject());
    }
}

// Three frames give two steps, because the first shows the start. GameTime follows the time scale:
// 2 x 0.25 x 0.5 = 0.25, and 0 at scale 0. UnscaledGameTime reaches 0.5 even at scale 0, and
// Manual stays at 0.
TEST_F(Director, UpdateModesReadTheirClock) {
    struct Case {
        DirectorUpdateMode mode;
        float timeScale;
        double time;  // after three frames (the first shows the start)
    };
    const Case cases[] = {
        {DirectorUpdateMode::GameTime, 1.0f, 0.5},
        {DirectorUpdateMode::GameTime, 0.5f, 0.25},
        {DirectorUpdateMode::GameTime, 0.0f, 0.0},
        {DirectorUpdateMode::UnscaledGameTime, 0.0f, 0.5},
        {DirectorUpdateMode::Manual, 1.0f, 0.0},
    };
    for (const Case& c : cases) {
        // Mode and time scale are folded into one number so that the GameTime rows, which share a
        // mode, can be told apart in a failure message.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.timeScale);
        Time::SetTimeScale(c.timeScale);
        PlayableDirector* d = MakeDirector(Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
            {"start": 0, "duration": 10, "asset": {"type": "LogClip", "label": "L"}}]}])"));
        d->timeUpdateMode = c.mode;
        d->Play();
        for (int i = 0; i < 3; ++i) FrameDriver::RunFrame();
        EXPECT_DOUBLE_EQ(d->time(), c.time);
        Object::DestroyImmediate(d->gameObject());
    }
    // The time scale is global and the loop leaves it changed, so it is put back before the rest
    // of this test and later tests depend on it.
    Time::SetTimeScale(1.0f);
    // Manual: only Evaluate shows a time, and it does not advance.
    PlayableDirector* d = MakeDirector(Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 0, "duration": 10, "asset": {"type": "LogClip", "label": "L"}}]}])"));
    d->timeUpdateMode = DirectorUpdateMode::Manual;
    Log().clear();
    // The first Evaluate plays the clip and processes it at 1.50. The frame in between adds no
    // line, and the second Evaluate adds a single frame line at the same time, without another
    // play, since the clip is already active.
    d->SetTime(1.5);
    d->Evaluate();
    FrameDriver::RunFrame();
    d->Evaluate();
    EXPECT_EQ(Take(), (Lines{"L:play@1.50", "L:frame@1.50", "L:frame@1.50"}));
    EXPECT_DOUBLE_EQ(d->time(), 1.5);
}

// Callbacks here change the director while it is still walking through its tracks. The walk must
// notice this and end: in no row does B get a play or frame line, although its clip starts at 0 as
// well.
TEST_F(Director, CallbacksThatStopPauseOrDestroyAreSafe) {
    struct Case {
        const char* name;
        const char* firstAsset;
        Lines expected;
        bool destroyed;
    };
    // Stopping, destroying and rebuilding tear the graph down, so A is paused if it had played and
    // both clips are destroyed; B has no pause because it never played. Pausing keeps the graph,
    // hence no destroy lines. After a rebuild the new graph is not evaluated in the same frame, so
    // the log ends with the old one's destruction.
    const Case cases[] = {
        {"Stop from OnBehaviourPlay", R"({"type": "LogClip", "label": "A", "onPlay": 1})",
         {"A:play@0.00", "A:pause@0.00", "A:destroy", "B:destroy"}, false},
        {"DestroyImmediate from ProcessFrame", R"({"type": "LogClip", "label": "A", "onFrame": 3})",
         {"A:play@0.00", "A:frame@0.00", "A:pause@0.00", "A:destroy", "B:destroy"}, true},
        {"Pause from OnBehaviourPlay", R"({"type": "LogClip", "label": "A", "onPlay": 2})",
         {"A:play@0.00", "A:pause@0.00"}, false},
        {"RebuildGraph from ProcessFrame", R"({"type": "LogClip", "label": "A", "onFrame": 4})",
         {"A:play@0.00", "A:frame@0.00", "A:pause@0.00", "A:destroy", "B:destroy"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        // The clip under test sits on the first track and B on the second, so B's turn comes after
        // the callback has acted.
        std::string tracks = std::string(R"([{"type": "LogTrack", "name": "T", "clips": [{"start": 0, "duration": 1, "asset": )") +
                             c.firstAsset + R"(}]}, {"type": "LogTrack", "name": "U", "clips": [
            {"start": 0, "duration": 1, "asset": {"type": "LogClip", "label": "B"}}]}])";
        PlayableDirector* d = MakeDirector(Asset(tracks));
        // The director may be gone after the frame, and d would then dangle. From here on its
        // survival is read through this Ref, which turns false once the object is destroyed.
        Ref<PlayableDirector> ref(d);
        d->Play();
        FrameDriver::RunFrame();
        EXPECT_EQ(Take(), c.expected) << "nothing reaches the other track once the graph is gone";
        EXPECT_EQ(!ref, c.destroyed);
        if (ref) Object::DestroyImmediate(ref->gameObject());
    }
}

// Checks that repeated Pause and Stop calls have no further effect, and which events each call
// raises. Play and Resume both count as played, giving 2. Stop on a director that is already
// paused raises stopped but no third paused, and the clip gets no second pause line.
TEST_F(Director, PauseResumeAndStopPauseEachActiveClipOnce) {
    PlayableDirector* d = MakeDirector(Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "A"}}]}])"));
    int played = 0, paused = 0, stopped = 0;
    d->played.Add([&](PlayableDirector*) { ++played; }, CallbackKey::Unique());
    d->paused.Add([&](PlayableDirector*) { ++paused; }, CallbackKey::Unique());
    d->stopped.Add([&](PlayableDirector*) { ++stopped; }, CallbackKey::Unique());
    d->Play();
    FrameDriver::RunFrame();
    d->Pause();
    d->Pause();
    FrameDriver::RunFrame();
    EXPECT_DOUBLE_EQ(d->time(), 0.0) << "paused time stands";
    // Resuming plays the clip again at the time where it stood, 0.00, and the next frame then
    // processes it at 0.25. Unlike the first frame after Play, this one advances.
    d->Resume();
    FrameDriver::RunFrame();
    d->Pause();
    d->Stop();
    d->Stop();
    EXPECT_EQ(Take(), (Lines{"A:play@0.00", "A:frame@0.00", "A:pause@0.00", "A:play@0.00", "A:frame@0.25", "A:pause@0.25",
                             "A:destroy"}));
    EXPECT_EQ(played, 2);
    EXPECT_EQ(paused, 2);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(d->HasGraph());
    // Disabling stops; enabling with playOnAwake plays again from the start.
    d->playOnAwake = true;
    // After Stop, Play builds a new graph and begins at 0.00, not at the 0.25 where the director
    // was stopped.
    d->Play();
    FrameDriver::RunFrame();
    d->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"A:play@0.00", "A:frame@0.00", "A:pause@0.00", "A:destroy"}));
    EXPECT_EQ(d->state(), PlayState::Paused);
    // No Play call is made here: playOnAwake alone must bring the state back to Playing when the
    // component is enabled.
    d->SetEnabled(true);
    EXPECT_EQ(d->state(), PlayState::Playing);
    // The director is still playing when the test returns, while the callbacks refer to local
    // counters, so they have to be removed first.
    d->played.Clear();
    d->paused.Clear();
    d->stopped.Clear();
}

// Two tracks show both sides of a rebuild: Lead takes its object from the director's bindings,
// while Self keeps reporting Hero throughout. A name in brackets in a frame line is the object the
// clip was handed.
TEST_F(Director, BindingsAreReadWhenTheGraphIsBuilt) {
    PlayableDirector* d = MakeDirector(Asset(R"([
        {"type": "GroupTrack", "name": "Cast", "children": [
          {"type": "LogTrack", "name": "Lead", "clips": [{"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "A"}}]}]},
        {"type": "LogTrack", "name": "Self", "rebindTo": "Hero",
         "clips": [{"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "G"}}]}])"));
    Ref<GameObject> hero = GameObject::Create("Hero");
    Ref<GameObject> villain = GameObject::Create("Villain");
    TrackAsset* lead = d->timeline()->FindTrack("Cast/Lead");
    ASSERT_NE(lead, nullptr);
    // The binding is stored under the track's path, "Cast/Lead", so two tracks with the same name
    // in different groups stay apart.
    d->SetGenericBinding(lead, hero.get());
    EXPECT_EQ(d->bindings.size(), 1u);
    EXPECT_EQ(d->bindings[0].track, "Cast/Lead");
    d->Play();
    FrameDriver::RunFrame();
    // The getter returns Villain at once, but the next frame, at 0.25, still reports Hero because
    // the running graph keeps what it read when it was built.
    d->SetGenericBinding(lead, villain.get());
    EXPECT_EQ(d->GetGenericBinding(lead), villain.get());
    FrameDriver::RunFrame();
    // Rebuilding pauses and destroys the old clips, then carries on at the current time: the new
    // graph starts at 0.50 and now reports Villain. After Villain is destroyed, the frame at 0.75
    // has no name for A.
    d->RebuildGraph();
    FrameDriver::RunFrame();
    Object::DestroyImmediate(villain.get());
    FrameDriver::RunFrame();
    EXPECT_EQ(Take(), (Lines{"A:play@0.00", "A:frame@0.00 [Hero]", "G:play@0.00", "G:frame@0.00 [Hero]",
                             "A:frame@0.25 [Hero]", "G:frame@0.25 [Hero]",
                             "A:pause@0.25", "G:pause@0.25", "A:destroy", "G:destroy",
                             "A:play@0.50", "A:frame@0.50 [Villain]", "G:play@0.50", "G:frame@0.50 [Hero]",
                             "A:frame@0.75", "G:frame@0.75 [Hero]"}))
        << "a binding changed after Play shows after RebuildGraph; a destroyed one is never handed out";
}

// A group adds a level to the path but no output of its own. Depth first means B, two groups down,
// comes before C, which stands at the top level after the group.
TEST_F(Director, OutputsAreTheNonGroupTracksDepthFirst) {
    TimelineAsset* a = Asset(R"([
        {"type": "GroupTrack", "name": "G", "children": [
          {"type": "LogTrack", "name": "A"},
          {"type": "GroupTrack", "name": "H", "children": [{"type": "LogTrack", "name": "B"}]}]},
        {"type": "ActivationTrack", "name": "C"}])");
    std::vector<std::string> names, paths;
    for (const PlayableBinding& o : a->outputs()) {
        names.push_back(o.streamName);
        paths.push_back(o.sourceObject->path());
    }
    EXPECT_EQ(names, (Lines{"A", "B", "C"}));
    EXPECT_EQ(paths, (Lines{"G/A", "G/H/B", "C"}));
    TrackAsset* b = a->FindTrack("G/H/B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parent()->name(), "H");
    // The parent of H is G, whose direct children are the track A and the group H. B is not
    // counted, since it belongs to H.
    EXPECT_EQ(b->parent()->parent()->GetChildTracks().size(), 2u);
    EXPECT_EQ(a->duration(), 0.0) << "no clips, no authored duration";
}

// Id 17 has a value and 18 has none. The flag tells an unknown id from a known one, which a null
// result alone would not show. Both clips lie on one track, so both plays come before the first
// frame line, whereas separate tracks are finished one after the other.
TEST_F(Director, ExposedReferencesResolveThroughTheDirector) {
    PlayableDirector* d = MakeDirector(Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "A", "target": {"exposedName": 17}}},
        {"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "U", "target": {"exposedName": 18}}}]}])"));
    Ref<GameObject> hero = GameObject::Create("Hero");
    d->SetReferenceValue(17, hero.get());
    bool valid = false;
    EXPECT_EQ(d->GetReferenceValue(17, valid), hero.get());
    EXPECT_TRUE(valid);
    EXPECT_EQ(d->GetReferenceValue(18, valid), nullptr);
    EXPECT_FALSE(valid);
    d->Play();
    FrameDriver::RunFrame();
    EXPECT_EQ(Take(), (Lines{"A:play@0.00", "U:play@0.00", "A:frame@0.00 ->Hero", "U:frame@0.00"}))
        << "an unknown id resolves to null, silently";
    // Clearing removes the entry itself, so the id counts as unknown again and the flag turns
    // false.
    d->ClearReferenceValue(17);
    d->GetReferenceValue(17, valid);
    EXPECT_FALSE(valid);
}

// Checks a clip's local time and weight at a single point. Inside the clip the local time is (time
// - start) x timeScale + clipIn: at 0.5 with start 0.25, speed 2 and clip-in 1 it is 1.50.
TEST_F(Director, LocalTimeExtrapolationAndEase) {
    struct Case {
        const char* clip;  // members of the clip besides its asset
        int caps;
        double natural;
        double at;
        const char* expected;  // the frame line, or "" when the clip is not active
    };
    // For a clip from 0.5 to 1, Loop at 1.25 gives 0.75 past the start, which wraps to 0.25.
    // PingPong at 1.75 gives 1.25, the third pass, running forwards at 0.25. The same Hold and
    // Loop clip with caps 0 has no frame at all. With caps 1 and a natural length of 0.2, 0.5
    // wraps to 0.10. Ease-out at 0.875 leaves 0.125 of 0.25, so the weight is 0.50.
    const Case cases[] = {
        {R"("start": 0.5, "duration": 0.5, "preExtrapolation": "Hold", "postExtrapolation": "Loop")", 2, 0, 0.25, "L:frame@0.00"},
        {R"("start": 0.5, "duration": 0.5, "preExtrapolation": "Hold", "postExtrapolation": "Loop")", 2, 0, 1.25, "L:frame@0.25"},
        {R"("start": 0.5, "duration": 0.5, "postExtrapolation": "PingPong")", 2, 0, 1.75, "L:frame@0.25"},
        {R"("start": 0.5, "duration": 0.5, "postExtrapolation": "Continue")", 2, 0, 1.75, "L:frame@1.25"},
        {R"("start": 0.5, "duration": 0.5, "preExtrapolation": "Hold", "postExtrapolation": "Loop")", 0, 0, 0.25, ""},
        {R"("start": 0.5, "duration": 0.5, "preExtrapolation": "Hold", "postExtrapolation": "Loop")", 0, 0, 1.25, ""},
        {R"("start": 0, "duration": 1)", 1, 0.2, 0.5, "L:frame@0.10"},
        {R"("start": 0, "duration": 1)", 0, 0.2, 0.5, "L:frame@0.50"},
        {R"("start": 0.25, "duration": 1, "clipIn": 1, "timeScale": 2)", 0, 0, 0.5, "L:frame@1.50"},
        {R"("start": 0, "duration": 1, "easeIn": 0.5, "easeOut": 0.25)", 0, 0, 0.25, "L:frame@0.25 w0.50"},
        {R"("start": 0, "duration": 1, "easeIn": 0.5, "easeOut": 0.25)", 0, 0, 0.875, "L:frame@0.88 w0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.at));
        std::string tracks = std::string(R"([{"type": "LogTrack", "name": "T", "clips": [{)") + c.clip +
                             R"(, "asset": {"type": "LogClip", "label": "L", "caps": )" + std::to_string(c.caps) +
                             R"(, "natural": )" + std::to_string(c.natural) + "}}]}]";
        // The timeline is made longer than the clip so that 1.25 and 1.75 lie after the clip but
        // still before the end.
        PlayableDirector* d = MakeDirector(Asset(tracks, R"(, "duration": 3)"));
        d->timeUpdateMode = DirectorUpdateMode::Manual;
        Log().clear();
        d->SetTime(c.at);
        d->Evaluate();
        Lines log = Take();
        // Play lines are dropped, so the comparison covers just the local time and weight. An
        // empty expectation means that no frame line may appear.
        Lines frames;
        for (const auto& l : log)
            if (l.find(":frame@") != std::string::npos) frames.push_back(l);
        EXPECT_EQ(frames, std::string(c.expected).empty() ? Lines{} : Lines{c.expected});
        Object::DestroyImmediate(d->gameObject());
    }
}

// The lamp starts inactive and follows the clip from 0.25 to 0.75: off at 0, on at 0.25 and 0.5,
// off at 0.75. What differs between the rows is its state after Stop.
TEST_F(Director, ActivationTrackSwitchesItsObjectAndLeavesItsPostState) {
    struct Case {
        const char* post;
        bool setBeforeStop;  // what someone else sets after the last clip
        bool after;
    };
    // State 0 leaves the lamp active although it was off. States 1 and 2 end inactive, which is
    // also how the lamp was before Play. State 3 keeps whatever was set last. Switching the lamp
    // on before Stop is what makes the last three rows tell anything, as it would otherwise be off
    // already.
    const Case cases[] = {{"0", false, true}, {"1", true, false}, {"2", true, false}, {"3", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.post);
        PlayableDirector* d = MakeDirector(Asset(std::string(R"([{"type": "ActivationTrack", "name": "Lamp", "postPlaybackState": )") +
                                             c.post + R"(, "clips": [
            {"start": 0.25, "duration": 0.5, "asset": {"type": "ActivationPlayableAsset"}}]}])",
                                             R"(, "duration": 1.5)"));
        Ref<GameObject> lamp = GameObject::Create("Lamp");
        lamp->SetActive(false);
        d->SetGenericBinding(d->timeline()->FindTrack("Lamp"), lamp.get());
        d->Play();
        std::vector<bool> seen;
        for (int i = 0; i < 4; ++i) {
            FrameDriver::RunFrame();
            seen.push_back(lamp->activeSelf());
        }
        EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false}));
        if (c.setBeforeStop) lamp->SetActive(true);
        d->Stop();
        EXPECT_EQ(lamp->activeSelf(), c.after);
        Object::DestroyImmediate(d->gameObject());
        Object::DestroyImmediate(lamp.get());
    }
}

// The outer clip runs from 0.25 to 0.75 with a clip-in of 1, so the inner director's time is (time
// - 0.25) + 1. The source object is found through exposed reference 3 and not through a track
// binding.
TEST_F(Director, ControlTrackActivatesItsSourceAndDrivesItsDirectors) {
    TimelineAsset* inner = Asset(R"([{"type": "LogTrack", "name": "T", "clips": [
        {"start": 0, "duration": 5, "asset": {"type": "LogClip", "label": "I"}}]}])");
    PlayableDirector* d = MakeDirector(Asset(R"([{"type": "ControlTrack", "name": "Ctl", "clips": [
        {"start": 0.25, "duration": 0.5, "clipIn": 1,
         "asset": {"type": "ControlPlayableAsset", "sourceGameObject": {"exposedName": 3}, "postPlayback": 1}}]}])",
                                         R"(, "duration": 2)"));
    PlayableDirector* sub = MakeDirector(inner, "Sub");
    // The object starts switched off, so seeing it active at 0.25 proves that the clip turned it
    // on.
    sub->gameObject()->SetActive(false);
    d->SetReferenceValue(3, sub->gameObject());
    d->Play();
    FrameDriver::RunFrame();  // 0: before the clip
    EXPECT_FALSE(sub->gameObject()->activeSelf());
    FrameDriver::RunFrame();  // 0.25: the clip starts at its clip-in
    EXPECT_TRUE(sub->gameObject()->activeSelf());
    FrameDriver::RunFrame();  // 0.5
    EXPECT_DOUBLE_EQ(sub->time(), 1.25);
    FrameDriver::RunFrame();  // 0.75: the clip ends
    EXPECT_FALSE(sub->gameObject()->activeSelf()) << "post playback Inactive";
    // One line is searched for instead of comparing the whole log: 1.25 proves that the inner
    // timeline was really evaluated at the time it was given, not just that its clock was set.
    Lines log = Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "I:frame@1.25"), log.end());
}

// Follows an instance through the graph's life: made by Play before any frame has run, active
// during the clip, inactive after it, and gone after Stop.
TEST_F(Director, ControlTrackPrefabsLiveAsLongAsTheGraph) {
    PlayableDirector* d = MakeDirector(Asset(R"([{"type": "ControlTrack", "name": "Ctl", "clips": [
        {"start": 0.25, "duration": 0.5, "asset": {"type": "ControlPlayableAsset", "postPlayback": 1}}]}])",
                                             R"(, "duration": 2)"));
    Ref<GameObject> spark = SceneObjectFile::ParseTemplate(R"({"name": "Spark"})", "Spark.prefab");
    ASSERT_TRUE(spark);
    auto* control = dynamic_cast<ControlPlayableAsset*>(d->timeline()->FindTrack("Ctl")->GetClips()[0]->asset.get());
    ASSERT_NE(control, nullptr);
    // The clip in the JSON names no prefab, so the reference is filled in by hand with a path and
    // an already loaded template. This must happen before Play, because building the graph is what
    // creates the instance.
    control->prefabGameObject = AssetRef{"Assets/Prefabs/Spark.prefab", Ref<Object>(spark.get())};
    d->Play();
    Transform* made = d->transform()->Find("Spark(Clone)");
    ASSERT_NE(made, nullptr) << "instantiated under the director's object when the graph is built";
    // The Ref lets the last checks ask whether the instance still exists; the raw pointer could
    // not be used for that after its destruction.
    Ref<GameObject> instance(made->gameObject());
    FrameDriver::RunFrame();
    FrameDriver::RunFrame();  // 0.25: the clip starts
    EXPECT_TRUE(instance->activeSelf());
    FrameDriver::RunFrame();
    FrameDriver::RunFrame();  // 0.75: it ends, post playback Inactive
    EXPECT_FALSE(instance->activeSelf());
    // Another frame runs before the check, so the test does not require the instance to be gone by
    // the time Stop returns.
    d->Stop();
    FrameDriver::RunFrame();
    EXPECT_FALSE(instance) << "the instance goes with the graph";
    EXPECT_TRUE(spark) << "the template stays";
}

} // namespace

} // namespace timelinetest
