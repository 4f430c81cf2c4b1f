// The clips that work through the cutscene's store, in a cutscene root built as an instantiated
// one is (director, store, controller): captions from the caption file, the end event and the
// controller's finish a frame later, the binder track binding its whole group.
#include "CutsceneTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "timeline/CutsceneStoreClips.h"
#include "timeline/CutsceneTracks.h"

namespace cutscenetest {
namespace {

using engine::FrameDriver;
using engine::Time;

// The label starts as "before", so a test can tell a caption that was never touched from one that
// a clip has emptied.
class CutsceneStoreClips : public CutsceneTest {
protected:
    void SetUp() override {
        // The base goes first: it registers the timeline types that parsing the tracks needs and
        // sets four frames a second, on which the frame arithmetic in these tests rests.
        CutsceneTest::SetUp();
        // Entries are key=value, each closed by a bar. The space in front of "there" is
        // deliberate: the test expects it back untrimmed.
        testsupport::WriteFile(dir_.path() / "Duel01.txt", "L1=Hello|L2= there|");
        Ref<GameObject> label = GameObject::Create("Caption");
        text_ = label->AddComponent<engine::Text>();
        text_->SetText("before");
    }
    // A cutscene of `tracks` whose captions come from Duel01.txt; `bind` names the track to
    // bind to the caption label ("" for none).
    Cutscene Play(const std::string& tracks, const std::string& bind, double duration = 4) {
        // The timeline is named Duel_01 while the file is Duel01.txt, so changing either name
        // means changing the other.
        engine::TimelineAsset* a = Asset(tracks, "Duel_01", duration);
        return Make(a, [&](Cutscene& c) {
            // Make runs this callback before it switches the root on, so the store already has its
            // folder, with the trailing slash, when it wakes.
            c.store->textAssetPath = dir_.path().string() + "/";
            if (!bind.empty()) c.director->SetGenericBinding(a->FindTrack(bind), text_->gameObject());
        });
    }
    testsupport::TempDir dir_;
    // Owned by its GameObject, not by the fixture.
    engine::Text* text_ = nullptr;
};

TEST_F(CutsceneStoreClips, CaptionClipsShowTheirStringAndAdjacentOnesHandOver) {
    Play(R"([{"type": "AutoTextTrack", "name": "Say", "clips": [
        {"start": 0.5, "duration": 0.5, "asset": {"type": "AutoTextAsset", "textID": "L1"}},
        {"start": 1, "duration": 0.5, "asset": {"type": "AutoTextAsset", "textID": "L2"}},
        {"start": 2, "duration": 0.5, "asset": {"type": "AutoTextAsset", "textID": "missing"}}]}])", "Say");
    std::vector<std::string> seen;
    // Twelve frames cover times 0 to 2.75. Index 6 is time 1.5, where the second clip ends, and
    // indexes 8 and 9 fall inside the clip with the unknown key.
    for (int i = 0; i < 12; ++i) {
        FrameDriver::RunFrame();
        seen.push_back(text_->text());
    }
    // Frames at 0, 0.25, ...: the first clip from 0.5, the second from 1 (the first's stop
    // empties the label before the second's start fills it), an unknown key shows nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "before", "Hello", "Hello", " there", " there", "", "", "", "",
                                              "", ""}));
}

TEST_F(CutsceneStoreClips, AnEndEventStopsTheDirectorAndTheControllerFinishesAFrameLater) {
    Cutscene c = Play(R"([{"type": "EventTrack", "name": "End", "clips": [
        {"start": 1, "duration": 0.5, "asset": {"type": "EventAsset", "eventType": 1}},
        {"start": 3, "duration": 0.5, "asset": {"type": "EventAsset", "eventType": 0}}]}])", "");
    // -1 stands for a callback that never ran.
    int stoppedFrame = -1, finishFrame = -1;
    c.director->stopped = engine::Callback<engine::PlayableDirector*>([&](engine::PlayableDirector*) { stoppedFrame = Time::frameCount(); });
    c.controller->finishCall = engine::Callback<>([&] { finishFrame = Time::frameCount(); });
    // Twelve frames reach only 2.75 s, short of the second event at 3 and the timeline's end at 4,
    // so the stop can only come from the event at 1. The loop ends early once the root is
    // destroyed; the director and controller pointers must not be used after that.
    for (int i = 0; i < 12 && c.root; ++i) FrameDriver::RunFrame();
    EXPECT_FALSE(c.root);
    EXPECT_EQ(stoppedFrame, 5);  // time 1.0 in frame 5
    EXPECT_EQ(finishFrame, 6);
}

TEST_F(CutsceneStoreClips, ANoneEventDoesNothingAndAClipWithoutAStoreDoesNothing) {
    // No store on the director's object: the caption and event clips play without effect.
    engine::TimelineAsset* a = Asset(R"([{"type": "AutoTextTrack", "name": "Say", "clips": [
        {"start": 0, "duration": 1, "asset": {"type": "AutoTextAsset", "textID": "L1"}}]},
        {"type": "EventTrack", "name": "End", "clips": [{"start": 0, "duration": 1, "asset": {"type": "EventAsset", "eventType": 1}}]}])",
                                     "Duel_01", 2);
    Ref<GameObject> bare = GameObject::Create("Bare");
    auto* d = bare->AddComponent<engine::PlayableDirector>();
    // The component joins an active object before it has a timeline or binding, so playback is
    // started by hand once both are set.
    d->playOnAwake = false;
    d->SetTimeline(a);
    d->SetGenericBinding(a->FindTrack("Say"), text_->gameObject());
    d->Play();
    for (int i = 0; i < 3; ++i) FrameDriver::RunFrame();
    EXPECT_EQ(text_->text(), "before");
    // The same event type stops the director in the previous test; here it began at time 0 and
    // playback still goes on.
    EXPECT_EQ(d->state(), engine::PlayState::Playing);
}

TEST_F(CutsceneStoreClips, TheBinderTrackBindsItsWholeGroupToTheObjectItFinds) {
    struct Case {
        const char* what;
        std::string tracks;
        bool bound;
    };
    const std::string group = R"([{"type": "GroupTrack", "name": "Ui", "children": [
        {"type": "ObjectBinderTrack", "name": "Find", "finder": {"finderType": 0, "targetName": "%s"}},
        {"type": "AutoTextTrack", "name": "Say", "clips": [{"start": 0, "duration": 1, "asset": {"type": "AutoTextAsset", "textID": "L1"}}]}]},
        {"type": "AutoTextTrack", "name": "Outside", "clips": []}])";
    auto with = [&](const std::string& name) {
        std::string s = group;
        // Replaces the two characters of the placeholder in a copy, leaving the template intact
        // for the next case. Without a placeholder, replace would throw.
        s.replace(s.find("%s"), 2, name);
        return s;
    };
    // The last case names a label that does exist, so only the lack of a group can explain the
    // missing binding.
    const Case cases[] = {
        {"found by name: the group's tracks, the binder too", with("Caption"), true},
        {"nothing of that name", with("Nobody"), false},
        {"a binder outside a group binds nothing", R"([{"type": "ObjectBinderTrack", "name": "Find", "finder": {"targetName": "Caption"}},
            {"type": "AutoTextTrack", "name": "Say", "clips": [{"start": 0, "duration": 1, "asset": {"type": "AutoTextAsset", "textID": "L1"}}]}])",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one label, so text left by the previous case has to be reset.
        text_->SetText("before");
        // No binding is passed in, so one found afterwards was made by the binder track.
        Cutscene c = Play(k.tracks, "");
        FrameDriver::RunFrame();
        engine::TimelineAsset* a = c.director->timeline();
        // Tracks in a group are looked up by path, so the grouped cases use "Ui/Say" and the
        // ungrouped one falls back to "Say".
        engine::TrackAsset* say = a->FindTrack(a->FindTrack("Ui/Say") ? "Ui/Say" : "Say");
        EXPECT_EQ(c.director->GetGenericBinding(say), k.bound ? text_->gameObject() : nullptr);
        EXPECT_EQ(text_->text(), k.bound ? "Hello" : "before");
        if (engine::TrackAsset* find = a->FindTrack("Ui/Find")) {
            EXPECT_EQ(c.director->GetGenericBinding(find), k.bound ? text_->gameObject() : nullptr);
        }
        if (engine::TrackAsset* outside = a->FindTrack("Outside")) {
            EXPECT_EQ(c.director->GetGenericBinding(outside), nullptr);
        }
        // Removed at once, so this cutscene cannot write to the shared label during the next case.
        engine::Object::DestroyImmediate(c.root.get());
    }
}

}  // namespace
}  // namespace cutscenetest
