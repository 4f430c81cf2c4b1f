// The cutscene tracks and clips through a real director in simulated time (0.25 s frames):
// reading them from timeline files, what each clip does to its track's object, the hand-off of
// bound objects at graph build, time scale and its limit, the skill clip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/timeline/PlayableDirector.h"
#include "timeline/CutsceneClips.h"
#include "timeline/CutsceneTracks.h"
#include "timeline/PathAsset.h"
#include "timeline/SkillClip.h"
#include "timeline/TimelineModule.h"

namespace {

using namespace engine;

// Each test gets its own engine scope, registered types and a clock of four frames a second.
// Timelines are written as JSON inside the tests, parsed by Asset, bound to scene objects through
// Director and stepped with Frames, so the checks see what a playing director does to real
// objects.
class CutsceneTracks : public ::testing::Test {
protected:
    // Registration comes before any test parses a timeline or adds a component. A target of 4
    // frames a second makes one frame 0.25 s, a value binary floats hold exactly, so some tests
    // can compare positions with plain equality.
    void SetUp() override {
        RegisterCoreTypes();
        RegisterAnimationTypes();
        RegisterTimelineFrameworkTypes();
        FrameDriver::SetTargetFrameRate(4);
    }
    // The time scale and the audio manager are static state that a test may leave changed. A
    // leftover scale of 0.3, say, would make the next test's director run slow and miss its
    // expected frame times.
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        AudioManager::ResetInstance();
    }

    // The extra text is spliced in as it stands between the version and the tracks, so it has to
    // begin with a comma, as in , "duration": 3. Left empty, the file has no members besides
    // format, version and tracks.
    static std::string File(const std::string& tracks, const std::string& extra = "") {
        return R"({"format": "pennacrest-timeline", "version": 1)" + extra + R"(, "tracks": )" + tracks + "}";
    }
    // The fixture keeps ownership and the caller gets a plain pointer. Holding each asset in a
    // unique_ptr means a growing vector does not move it, so earlier pointers stay valid. A parse
    // error is recorded with its text and gives null.
    TimelineAsset* Asset(const std::string& tracks, const std::string& extra = "") {
        std::string error;
        auto a = TimelineAsset::Parse(File(tracks, extra), "Assets/Timeline/Cut.timeline", error);
        EXPECT_TRUE(a) << error;
        if (!a) return nullptr;
        assets_.push_back(std::move(a));
        return assets_.back().get();
    }
    // A director on a new root, with `bound` bound to the track at `track`; plays from the next frame.
    PlayableDirector* Director(TimelineAsset* asset, const std::string& track, Object* bound) {
        // This local handle ends on return while the raw director pointer goes on being used, so
        // the tests rely on the engine to keep the object until it is destroyed or the scope ends.
        Ref<GameObject> root = GameObject::Create("Cutscene");
        auto* d = root->AddComponent<PlayableDirector>();
        // The start stays in the test's hands: bindings and reference values have to be in place
        // before Play, because the graph build reads them.
        d->playOnAwake = false;
        d->SetTimeline(asset);
        // An empty track name skips the binding. Tests with several tracks, or with none that
        // needs an object, pass "" and bind for themselves.
        if (asset && !track.empty()) d->SetGenericBinding(asset->FindTrack(track), bound);
        return d;
    }
    template <class A>
    static A* ClipAsset(TimelineAsset* asset, const std::string& track, int i = 0) {
        // An index past the last clip throws from at(), while a clip whose asset is of another
        // type comes back as null from the cast.
        return dynamic_cast<A*>(asset->FindTrack(track)->GetClips().at(static_cast<std::size_t>(i))->asset.get());
    }
    // The first frame after Play evaluates the timeline at 0, so n frames from the start reach (n
    // - 1) x 0.25 s: 3 frames give 0.5 s and 5 give 1 s. Later calls add their full count.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameDriver::RunFrame();
    }

    // Declared before the assets so that it is built first and destroyed last: the timelines are
    // freed while the engine is still there.
    ScopedEngine engine_;
    std::vector<std::unique_ptr<TimelineAsset>> assets_;
};

// The file sets some members and leaves others out on purpose, so the checks cover both what is
// read and which default an absent member keeps.
TEST_F(CutsceneTracks, TimelineFilesCarryEveryFieldOfTheClips) {
    TimelineAsset* a = Asset(R"([
      {"type": "MoveTrack", "name": "Rig", "clips": [
        {"start": 0, "duration": 2, "asset": {"type": "PathAsset", "orient": 3, "lookAtPosition": [1, 2, 3],
          "orientLock": {"x": true}, "autoTime": false, "pathTime": 4, "m_Looped": true,
          "lookAtTransform": {"exposedName": 7}, "m_Appearance": {"steps": 5, "width": 0.5},
          "m_Waypoints": [{"position": [0, 0, 0], "tangent": [1, 0, 0]}, {"position": [5, 0, 0], "moveParm": [1, 2, 5]}]}},
        {"start": 2, "duration": 1, "asset": {"type": "MovePlayableAsset", "moveFrom": [1, 1, 1], "moveTo": [2, 2, 2]}}]},
      {"type": "AnimatorTrack", "name": "Hero", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "AnimatorAsset", "animationName": "Attack", "moveBlend": 0.5}}]},
      {"type": "CGAudioTrack", "name": "Music", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "CGAudioAsset", "audioType": 1, "audioPath": "Assets/Audio/m.wav"}}]},
      {"type": "MiscTrack", "name": "Slow", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "TimeScaleAsset", "timeScale": 0.5, "maxTime": 2, "useCurve": true,
          "timescaleCurve": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]}}}]},
      {"type": "TemplateTrack", "name": "Fx", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "TemplateAsset", "templatePath": "Assets/Fx/A.prefab", "active": false}}]},
      {"type": "SkillTrack", "name": "Skill", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "SkillAsset", "skillName": "Hero/slash", "positionTarget": [0, 0, 9],
          "transformTarget": {"exposedName": 3}}}]}])");
    // Fatal, unlike the checks after it, because everything below dereferences the asset.
    ASSERT_TRUE(a);
    auto* path = ClipAsset<PathAsset>(a, "Rig");
    ASSERT_TRUE(path);
    // Enum members are stored as numbers in the file: 3 is LookPosition here, and audioType 1 is
    // AudioBGM further down. Reordering either enum would change the meaning of existing files.
    EXPECT_EQ(path->orient, PathOrient::LookPosition);
    EXPECT_EQ(path->lookAtPosition, (Vector3{1, 2, 3}));
    EXPECT_TRUE(path->orientLock.x);
    // The file names just x in orientLock. A nested object given in part leaves its other members
    // at their defaults.
    EXPECT_FALSE(path->orientLock.y);
    EXPECT_FALSE(path->autoTime);
    // timeMode and defaultSpeed do not appear in the file, so these two lines pin their defaults.
    // The same goes for fadeTime, autoIdle, speed and autoActive of the animator clip below.
    EXPECT_TRUE(path->timeMode);
    EXPECT_EQ(path->defaultSpeed, 5.0f);
    EXPECT_EQ(path->pathTime, 4.0f);
    EXPECT_TRUE(path->m_Looped);
    // The file carries an id and no object. The id is looked up among the director's reference
    // values when the graph is built.
    EXPECT_EQ(path->lookAtTransform.exposedName, 7);
    EXPECT_EQ(path->m_Appearance.steps, 5);
    EXPECT_EQ(path->m_Appearance.width, 0.5f);
    ASSERT_EQ(path->m_Waypoints.size(), 2u);
    EXPECT_EQ(path->m_Waypoints[0].moveParm, (Vector3{-1, 0, 0}));  // unset stays unset
    EXPECT_EQ(path->m_Waypoints[1].moveParm, (Vector3{1, 2, 5}));
    EXPECT_EQ(ClipAsset<MovePlayableAsset>(a, "Rig", 1)->moveTo, (Vector3{2, 2, 2}));
    auto* anim = ClipAsset<AnimatorAsset>(a, "Hero");
    EXPECT_EQ(anim->animationName, "Attack");
    EXPECT_EQ(anim->moveBlend, 0.5f);
    EXPECT_EQ(anim->fadeTime, 0.05f);
    EXPECT_TRUE(anim->autoIdle);
    EXPECT_EQ(anim->speed, 1.0f);
    EXPECT_FALSE(anim->autoActive);
    EXPECT_EQ(ClipAsset<CGAudioAsset>(a, "Music")->audioType, CGAudioType::AudioBGM);
    auto* slow = ClipAsset<TimeScaleAsset>(a, "Slow");
    EXPECT_EQ(slow->maxTime, 2.0f);
    EXPECT_TRUE(slow->useCurve);
    // The curve is read at its last key, time 1, which holds 0.5, so this shows that the keys
    // arrived and not merely that a curve exists.
    EXPECT_FLOAT_EQ(slow->timescaleCurve.Evaluate(1.0f), 0.5f);
    auto* tpl = ClipAsset<TemplateAsset>(a, "Fx");
    EXPECT_EQ(tpl->templatePath, "Assets/Fx/A.prefab");
    EXPECT_FALSE(tpl->active);
    auto* skill = ClipAsset<SkillAsset>(a, "Skill");
    EXPECT_EQ(skill->skillName, "Hero/slash");
    EXPECT_EQ(skill->transformTarget.exposedName, 3);
    EXPECT_EQ(skill->positionTarget, (Vector3{0, 0, 9}));
    // The capabilities are compared whole and not bit by bit, so a clip type that gains one by
    // accident fails here as well as one that loses one.
    EXPECT_EQ(skill->clipCaps(), ClipCaps::None);
    EXPECT_EQ(path->clipCaps(), ClipCaps::Looping);
    EXPECT_EQ(anim->clipCaps(), ClipCaps::Looping | ClipCaps::Extrapolation);
}

// A file that breaks a rule has to give no asset at all, along with a message that names both the
// file and the reason, so that an author can find the place.
TEST_F(CutsceneTracks, TimelineFilesRefuseWhatATrackDoesNotTake) {
    struct Case {
        const char* tracks;
        // A piece of the expected message. Matching a part leaves the rest of the wording free to
        // change.
        const char* part;
    };
    // The first four cases put a clip on a track of the wrong kind. The fifth misspells
    // m_Waypoints, which must be refused and not ignored, or the path would silently have no
    // points. The last gives a position two numbers where three are needed.
    const Case cases[] = {
        {R"([{"type": "MoveTrack", "name": "M", "clips": [{"start": 0, "duration": 1, "asset": {"type": "TimeScaleAsset"}}]}])",
         "track type \"MoveTrack\" does not accept clips of type \"TimeScaleAsset\""},
        {R"([{"type": "MiscTrack", "name": "M", "clips": [{"start": 0, "duration": 1, "asset": {"type": "PathAsset"}}]}])",
         "does not accept clips of type \"PathAsset\""},
        {R"([{"type": "SkillTrack", "name": "S", "clips": [{"start": 0, "duration": 1, "asset": {"type": "AnimatorAsset"}}]}])",
         "does not accept"},
        {R"([{"type": "TemplateTrack", "name": "T", "clips": [{"start": 0, "duration": 1, "asset": {"type": "ControlPlayableAsset"}}]}])",
         "does not accept"},
        {R"([{"type": "MoveTrack", "name": "M", "clips": [{"start": 0, "duration": 1, "asset": {"type": "PathAsset", "waypoints": []}}]}])",
         "unknown member \"waypoints\""},
        {R"([{"type": "MoveTrack", "name": "M", "clips": [{"start": 0, "duration": 1, "asset": {"type": "PathAsset",
             "m_Waypoints": [{"position": [0, 0]}]}}]}])",
         "m_Waypoints"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TimelineAsset::Parse(File(c.tracks), "Assets/Timeline/Bad.timeline", error)) << c.tracks;
        EXPECT_NE(error.find("Assets/Timeline/Bad.timeline"), std::string::npos) << error;
        EXPECT_NE(error.find(c.part), std::string::npos) << error;
    }
}

// The clip lasts 2 s inside a 3 s timeline, so no sample taken here falls on the end of either.
// Orient 2 turns the object along the path, which runs straight along +z.
TEST_F(CutsceneTracks, APathClipMovesAndTurnsItsObjectOverTheClip) {
    // Two straight segments of equal length: fractions 0.5 and 1.0 once prepared.
    TimelineAsset* a = Asset(R"([{"type": "MoveTrack", "name": "Rig", "clips": [
        {"start": 0, "duration": 2, "asset": {"type": "PathAsset", "orient": 2, "m_Waypoints": [
          {"position": [0, 0, 0], "tangent": [0, 0, 1]}, {"position": [0, 0, 10], "tangent": [0, 0, 1]},
          {"position": [0, 0, 20], "tangent": [0, 0, 1]}]}}]}])", R"(, "duration": 3)");
    // The parsed waypoints have no fractions yet. This measures the segments, 10 and 10 of 20, and
    // writes 0.5 and 1.0 into the same asset the playing clip reads, so it has to run before the
    // frames do.
    ClipAsset<PathAsset>(a, "Rig")->CalculateMoveParm();
    EXPECT_NEAR(ClipAsset<PathAsset>(a, "Rig")->m_Waypoints[0].moveParm.x, 0.5f, 1e-4f);
    Ref<GameObject> rig = GameObject::Create("Rig");
    // The object starts off the path, so finding it at the origin after one frame proves that the
    // clip put it there.
    rig->transform()->SetPosition({5, 5, 5});
    PlayableDirector* d = Director(a, "Rig", rig.get());
    d->Play();
    Frames(1);  // evaluated at 0
    EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), {0, 0, 0}), 0.0f, 1e-4f);
    Frames(4);  // 1 s: half the clip
    EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), {0, 0, 10}), 0.0f, 1e-3f);
    EXPECT_GT(Quaternion::Dot(rig->transform()->rotation(), Quaternion::identity()), 0.9999f);  // looking along +z
    // Clip fraction 0.75 lies halfway through the second segment, since (0.75 - 0.5) / (1.0 - 0.5)
    // = 0.5. The check asks just that the object is between waypoints 1 and 2.
    Frames(2);  // 1.5 s
    EXPECT_GT(rig->transform()->position().z, 10.0f);
    EXPECT_LT(rig->transform()->position().z, 20.0f);
}

TEST_F(CutsceneTracks, ThePathsLookAtTransformIsResolvedFromTheDirectorsReferencesAtGraphBuild) {
    TimelineAsset* a = Asset(R"([{"type": "MoveTrack", "name": "Rig", "clips": [
        {"start": 0, "duration": 2, "asset": {"type": "PathAsset", "orient": 4, "lookAtTransform": {"exposedName": 7},
          "m_Waypoints": [{"position": [0, 0, 0]}, {"position": [10, 0, 0]}]}}]}])", R"(, "duration": 3)");
    Ref<GameObject> rig = GameObject::Create("Rig");
    Ref<GameObject> hero = GameObject::Create("Hero");
    hero->transform()->SetPosition({0, 0, 20});
    PlayableDirector* d = Director(a, "Rig", rig.get());
    // The key 7 matches the exposedName in the file. It must be set before Play, as the id is
    // turned into a transform during the graph build.
    d->SetReferenceValue(7, hero->transform());
    d->Play();
    Frames(1);
    auto* path = ClipAsset<PathAsset>(a, "Rig");
    EXPECT_EQ(path->_lookAtTransform.get(), hero->transform());
    // At time 0 the rig stands on waypoint 0 at the origin and the hero is at z = 20, so the look
    // direction is exactly +z.
    EXPECT_GT(Quaternion::Dot(rig->transform()->rotation(), Quaternion::LookRotation({0, 0, 1})), 0.9999f);
    hero->transform()->SetPosition({0, 0, -20});  // followed every frame
    Frames(1);
    // By this frame the rig has moved a little along x, so the expected direction is taken from
    // its actual position. The absolute value is needed because a quaternion and its negative are
    // the same rotation.
    EXPECT_GT(std::fabs(Quaternion::Dot(rig->transform()->rotation(),
                                        Quaternion::LookRotation(Vector3{0, 0, -20} - rig->transform()->position()))),
              0.9999f);
    // Rebuilt without the reference: none, and the path turns as authored (identity here).
    d->Stop();
    // The change sits between Stop and Play so that a new graph is built. That build must
    // overwrite the transform left in the asset by the first one, or the path would go on looking
    // at the hero.
    d->ClearReferenceValue(7);
    d->Play();
    Frames(1);
    EXPECT_EQ(path->_lookAtTransform.get(), nullptr);
    EXPECT_EQ(rig->transform()->rotation(), Quaternion::identity());
}

// Without CalculateMoveParm the waypoints hold no fractions, and the clip's progress is spread
// evenly over path positions. The second track has a clip but no binding: it must run without an
// object and must not pull the rig towards (9, 9, 9).
TEST_F(CutsceneTracks, UnsetFractionsMoveUniformlyInPositionAndAnUnboundTrackMovesNothing) {
    TimelineAsset* a = Asset(R"([{"type": "MoveTrack", "name": "Rig", "clips": [
        {"start": 0, "duration": 2, "asset": {"type": "PathAsset", "m_Waypoints": [
          {"position": [0, 0, 0]}, {"position": [10, 0, 0]}, {"position": [20, 0, 0]}]}}]},
        {"type": "MoveTrack", "name": "Unbound", "clips": [
        {"start": 0, "duration": 2, "asset": {"type": "MovePlayableAsset", "moveTo": [9, 9, 9]}}]}])", R"(, "duration": 3)");
    Ref<GameObject> rig = GameObject::Create("Rig");
    PlayableDirector* d = Director(a, "Rig", rig.get());
    d->Play();
    Frames(3);  // 0.5 s: clip time / duration x MaxPos = 0.5, the middle of the first segment
    // Zero handles make the cubic ease in and out, but it is symmetric, so half the parameter is
    // still half the distance: x = 5.
    EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), {5, 0, 0}), 0.0f, 1e-3f);
    Frames(2);  // 1 s: waypoint 1
    EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), {10, 0, 0}), 0.0f, 1e-3f);
}

// The blend is linear in clip time: 0.25 s of 1 s gives a quarter of (4, 0, 8), which is (1, 0,
// 2), and 0.75 s gives (3, 0, 6). These values are exact in floats, hence the plain equality.
TEST_F(CutsceneTracks, AMoveClipBlendsFromItsStartToItsEndAndOneOfNoLengthSitsAtItsEnd) {
    TimelineAsset* a = Asset(R"([{"type": "MoveTrack", "name": "Hero", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "MovePlayableAsset", "moveFrom": [0, 0, 0], "moveTo": [4, 0, 8]}}]}])",
                             R"(, "duration": 2)");
    Ref<GameObject> hero = GameObject::Create("Hero");
    Director(a, "Hero", hero->transform())->Play();  // a component binding moves its object
    Frames(2);
    EXPECT_EQ(hero->transform()->position(), (Vector3{1, 0, 2}));
    Frames(2);
    EXPECT_EQ(hero->transform()->position(), (Vector3{3, 0, 6}));

    // From here the clip's behaviour is driven by hand, with no director, because the test needs a
    // playable whose duration is 0. Time over duration would then be 0 / 0, and the clip has to
    // settle on its end instead.
    PlayableGraph graph(nullptr);
    Playable* p = ClipAsset<MovePlayableAsset>(a, "Hero")->CreatePlayable(graph, nullptr);
    p->SetDuration(0.0);
    p->SetTime(0.0);
    p->GetBehaviour()->ProcessFrame(*p, FrameData{}, hero.get());
    EXPECT_EQ(hero->transform()->position(), (Vector3{4, 0, 8}));
    // The same for a path clip: no NaN, the path's end.
    PathAsset path;
    path.m_Waypoints = {Waypoint{}, Waypoint{}};
    // Moving just the second waypoint makes the two ends differ, so x = 3 can come from the path's
    // end and not from its start.
    path.m_Waypoints[1].position = {3, 0, 0};
    Playable* q = path.CreatePlayable(graph, nullptr);
    q->GetBehaviour()->ProcessFrame(*q, FrameData{}, hero.get());
    EXPECT_EQ(hero->transform()->position(), (Vector3{3, 0, 0}));
    PathAsset empty;
    EXPECT_EQ(empty.CreatePlayable(graph, nullptr), nullptr);  // no waypoints, no behaviour
}

// Runs each clip frame by frame and compares the global time scale after every frame, since the
// clip writes that value and has no bound object.
TEST_F(CutsceneTracks, TimeScaleClipsTable) {
    struct Case {
        const char* name;
        const char* asset;
        // Time scale seen after each frame (the clip starts on frame 1 and runs 8 s of clip time).
        std::vector<float> scales;
        // True when the director should advance by real time. On scaled time the curve would slow
        // the very clock it is read with, and the expected values would feed back into each other.
        bool unscaledDirector;
    };
    // In the first case 2 s of real time are 8 frames, so frame 9 is back at 1. At scale 0.2 the
    // clip itself has moved just 0.4 s by then, which shows that the limit is not counted in clip
    // time. In the curve case each frame adds 0.25 / 8 = 0.03125 and the curve falls by as much:
    // 1, 0.96875, 0.9375. Its timeScale of 0.1 plays no part while useCurve is set.
    const Case cases[] = {
        {"a 2 s limit restores normal speed after 2 s of real time although the clip goes on",
         R"({"type": "TimeScaleAsset", "timeScale": 0.2, "maxTime": 2})",
         {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 1.0f, 1.0f}, false},
        {"no limit", R"({"type": "TimeScaleAsset", "timeScale": 0.5})", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, false},
        {"a curve over the clip's normalised time", R"({"type": "TimeScaleAsset", "useCurve": true, "timeScale": 0.1,
           "timescaleCurve": {"keys": [{"time": 0, "value": 1, "inTangent": -1, "outTangent": -1},
                              {"time": 1, "value": 0, "inTangent": -1, "outTangent": -1}]}})",
         {1.0f, 0.96875f, 0.9375f, 0.90625f, 0.875f, 0.84375f, 0.8125f, 0.78125f, 0.75f, 0.71875f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own scope and repeats the registration and the frame rate, so it
        // starts from a fresh engine instead of one where an earlier director has been running.
        ScopedEngine scope;
        RegisterTimelineFrameworkTypes();
        FrameDriver::SetTargetFrameRate(4);
        TimelineAsset* a = Asset(std::string(R"([{"type": "MiscTrack", "name": "Slow", "clips": [{"start": 0, "duration": 8, "asset": )") +
                                 c.asset + "}]}]");
        PlayableDirector* d = Director(a, "", nullptr);
        // The curve case reads clip time in real seconds, so the expected values stay simple.
        if (c.unscaledDirector) d->timeUpdateMode = DirectorUpdateMode::UnscaledGameTime;
        d->Play();
        for (std::size_t i = 0; i < c.scales.size(); ++i) {
            FrameDriver::RunFrame();
            EXPECT_NEAR(Time::timeScale(), c.scales[i], 1e-4f) << "frame " << i + 1;
        }
        // Cut off mid-clip: the stop restores normal speed.
        Time::SetTimeScale(0.3f);
        // The 0.3 set just before makes the restore visible in each case; after the limit case the
        // scale is already 1 and the check would prove nothing. A frame is run after the destroy
        // so that it has taken effect before the check.
        Object::Destroy(d->gameObject());
        FrameDriver::RunFrame();
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

// Idle and IdleRun play the same clip and differ in name alone, which lets the tests tell the
// default state from the one a finished clip returns to. Three states thus use two distinct clips.
constexpr const char* kController = R"({
  "parameters": [{"name": "idleToRun", "type": "Float"}, {"name": "fighting", "type": "Float"}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Assets/Anim/Idle.anim"},
      {"name": "IdleRun", "clip": "Assets/Anim/Idle.anim"},
      {"name": "Attack", "clip": "Assets/Anim/Attack.anim"}]}]})";

// Adds a hero with a working animator to the base fixture. The fixture owns the clips and the
// controller, which are handed on as raw pointers and so have to stay alive for the whole test.
class CutsceneAnimator : public CutsceneTracks {
protected:
    // The base set-up runs first because the Animator component added below needs its type
    // registered.
    void SetUp() override {
        CutsceneTracks::SetUp();
        idle_ = std::make_unique<AnimationClip>();
        idle_->length = 1.0f;
        idle_->wrapMode = WrapMode::Loop;
        attack_ = std::make_unique<AnimationClip>();
        attack_->length = 2.0f;
        std::string error;
        controller_ = RuntimeAnimatorController::Parse(kController, "Assets/Anim/Hero.controller", error);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // null controller.
        ASSERT_TRUE(controller_) << error;
        // Clips are set by index, in the order their paths first appear in the controller:
        // Idle.anim is 0 and Attack.anim is 1.
        controller_->SetClip(0, idle_.get());
        controller_->SetClip(1, attack_.get());
        hero_ = GameObject::Create("Hero");
        animator_ = hero_->AddComponent<Animator>();
        animator_->SetController(controller_.get());
    }
    // The clip ends at 1 s while the timeline lasts 2 s, so what the tests see after the clip
    // comes from the clip ending and not from the director stopping.
    PlayableDirector* Play(const std::string& clipAsset) {
        TimelineAsset* a = Asset(R"([{"type": "AnimatorTrack", "name": "Hero", "clips": [{"start": 0, "duration": 1, "asset": )" +
                                 clipAsset + "}]}]", R"(, "duration": 2)");
        PlayableDirector* d = Director(a, "Hero", hero_.get());
        d->Play();
        return d;
    }
    std::unique_ptr<AnimationClip> idle_, attack_;
    std::unique_ptr<RuntimeAnimatorController> controller_;
    Ref<GameObject> hero_;
    Animator* animator_ = nullptr;
};

TEST_F(CutsceneAnimator, StartCrossFadesByAFractionOfTheStateAndStopGoesBackToIdleRun) {
    Play(R"({"type": "AnimatorAsset", "animationName": "Attack", "fadeTime": 0.75, "moveBlend": 0.7, "fightingBlend": 0.4, "speed": 2})");
    // One frame, at clip time 0, is enough for the clip's start to set both blend parameters and
    // the animator's speed and to begin the fade.
    Frames(1);
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("idleToRun")), 0.7f);
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("fighting")), 0.4f);
    EXPECT_EQ(animator_->speed, 2.0f);
    // The fade is long enough to be still running after this frame, so Attack shows up as the next
    // state and not yet as the current one.
    EXPECT_TRUE(animator_->IsInTransition(0));
    EXPECT_TRUE(animator_->GetNextAnimatorStateInfo(0).IsName("Attack"));
    Frames(4);  // past the clip's end at 1 s
    // This frame is at 1 s, where the clip no longer counts as active. Its end undoes the speed
    // and the run blend and, with autoIdle at its default of true, goes back to IdleRun.
    EXPECT_EQ(animator_->speed, 1.0f);
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("idleToRun")), 0.0f);
    EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("IdleRun"));
}

// The controller has no state called Dance. The clip must then skip the cross-fade yet still apply
// the rest of its settings.
TEST_F(CutsceneAnimator, AMissingStateStillSetsTheBlendsAndSpeedAndAutoActiveWakesTheObject) {
    // Put to sleep before Play, so that autoActive is the one thing that can explain the object
    // being active a frame later.
    hero_->SetActive(false);
    Play(R"({"type": "AnimatorAsset", "animationName": "Dance", "moveBlend": 0.3, "fightingBlend": 1, "speed": 0.5,
             "autoActive": true, "autoIdle": false})");
    Frames(1);
    EXPECT_TRUE(hero_->activeSelf());
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("idleToRun")), 0.3f);
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("fighting")), 1.0f);
    EXPECT_EQ(animator_->speed, 0.5f);
    EXPECT_FALSE(animator_->IsInTransition(0));
    EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Frames(4);
    // The speed goes back to 1 when the clip ends even with autoIdle off. That flag governs the
    // blend and the state alone.
    EXPECT_EQ(animator_->speed, 1.0f);
    // No auto idle: the blend stays and the state is left alone.
    EXPECT_FLOAT_EQ(animator_->GetFloat(Animator::StringToHash("idleToRun")), 0.3f);
    EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// The clip assets belong to the timeline and not to a director, so two directors playing one
// timeline write to the same fields. No frame is run in this test: the hand-off is complete when
// Play returns.
TEST_F(CutsceneTracks, TracksHandTheirBoundObjectToTheClipsAtEveryGraphBuildAndTheLaterBuildWins) {
    TimelineAsset* a = Asset(R"([{"type": "AnimatorTrack", "name": "Hero", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "AnimatorAsset"}}]},
        {"type": "CGAudioTrack", "name": "Sfx", "clips": [{"start": 0, "duration": 1, "asset": {"type": "CGAudioAsset"}}]},
        {"type": "SkillTrack", "name": "Skill", "clips": [{"start": 0, "duration": 1, "asset": {"type": "SkillAsset"}}]}])");
    RegisterAnimationTypes();
    Ref<GameObject> first = GameObject::Create("First");
    auto* firstAnimator = first->AddComponent<Animator>();
    Ref<GameObject> second = GameObject::Create("Second");
    auto* secondAnimator = second->AddComponent<Animator>();
    auto bindAll = [&](PlayableDirector* d, GameObject* go) {
        // One object is bound to all three tracks, and each takes what it needs from it: the
        // animator track its Animator, the audio track the object itself, the skill track its
        // transform.
        for (const char* t : {"Hero", "Sfx", "Skill"}) d->SetGenericBinding(a->FindTrack(t), go);
    };
    PlayableDirector* d1 = Director(a, "", nullptr);
    bindAll(d1, first.get());
    d1->Play();
    auto* anim = ClipAsset<AnimatorAsset>(a, "Hero");
    auto* audio = ClipAsset<CGAudioAsset>(a, "Sfx");
    auto* skill = ClipAsset<SkillAsset>(a, "Skill");
    EXPECT_EQ(anim->_animator.get(), firstAnimator);
    EXPECT_EQ(audio->goForAudio3D.get(), first.get());
    EXPECT_EQ(skill->source.get(), first->transform());
    // A second live copy of the cutscene: its build overwrites the shared clip assets.
    PlayableDirector* d2 = Director(a, "", nullptr);
    bindAll(d2, second.get());
    d2->Play();
    EXPECT_EQ(anim->_animator.get(), secondAnimator);
    EXPECT_EQ(audio->goForAudio3D.get(), second.get());
    EXPECT_EQ(skill->source.get(), second->transform());
    // Unbound: no animator, no audio object; a skill track bound to a component has no source.
    d1->Stop();
    // The fields still hold the second object's values here, so a build that finds no usable
    // binding has to write null over them and not leave them alone.
    d1->SetGenericBinding(a->FindTrack("Hero"), nullptr);
    d1->SetGenericBinding(a->FindTrack("Sfx"), nullptr);
    d1->SetGenericBinding(a->FindTrack("Skill"), first->transform());
    d1->Play();
    EXPECT_EQ(anim->_animator.get(), nullptr);
    EXPECT_EQ(audio->goForAudio3D.get(), nullptr);
    EXPECT_EQ(skill->source.get(), nullptr);
}

// The flag is true in the file. A build while the application is playing turns it off, and one
// outside play turns it on.
TEST_F(CutsceneTracks, TemplateClipsLetParticlesRunByThemselvesOnlyDuringPlay) {
    TimelineAsset* a = Asset(R"([{"type": "TemplateTrack", "name": "Fx", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "TemplateAsset", "updateParticle": true}}]}])");
    auto* tpl = ClipAsset<TemplateAsset>(a, "Fx");
    PlayableDirector* d = Director(a, "", nullptr);
    d->Play();
    EXPECT_FALSE(tpl->updateParticle);
    d->Stop();
    Application::SetIsPlaying(false);
    // After Stop, Evaluate builds the graph again, now with the playing flag off, and that build
    // flips the value the first one left.
    d->Evaluate();
    EXPECT_TRUE(tpl->updateParticle);
    // The playing flag is static, so it is put back for the tests that follow.
    Application::SetIsPlaying(true);
}

}  // namespace
