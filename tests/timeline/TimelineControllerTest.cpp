// The playback watch: how a cutscene ends (by itself, paused, without a timeline, skipped by
// a script or the skip button), the callbacks' frames, the skills' warning switch and the
// skip button's listener once the cutscene is gone.
#include "CutsceneTestSupport.h"

#include "engine/ui/Button.h"
#include "skills/Skill.h"

namespace cutscenetest {
namespace {

using engine::FrameDriver;
using engine::Time;

struct Calls {
    int finish = -1;  // frame of the call, -1 before
    int skip = -1;
    int finishes = 0;
};

void Watch(TimelineController* c, Calls& calls) {
    c->finishCall = engine::Callback<>([&calls] {
        calls.finish = Time::frameCount();
        ++calls.finishes;
    });
    c->skipCall = engine::Callback<>([&calls] { calls.skip = Time::frameCount(); });
}

// Each case runs frames until the root is gone and checks the frame of finishCall.
TEST_F(CutsceneTest, EndsOnceTheDirectorStopsOrReachesItsEnd) {
    struct Case {
        const char* what;
        bool asset;
        bool playOnAwake;
        engine::DirectorWrapMode wrap;
        int finishFrame;
    };
    // A 1 s clip: the director starts in frame 1 (time 0), reaches 1 s in frame 5; the
    // watch, ahead of every Update, sees it in frame 6.
    const Case cases[] = {
        {"played to the end, stopping there", true, true, engine::DirectorWrapMode::None, 6},
        {"played to the end, holding there", true, true, engine::DirectorWrapMode::Hold, 6},
        {"paused on the first frame", true, false, engine::DirectorWrapMode::None, 1},
        {"no timeline (it failed to load)", false, true, engine::DirectorWrapMode::None, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FrameDriver::Reset();
        FrameDriver::SetTargetFrameRate(4);
        Calls calls;
        engine::TimelineAsset* asset = k.asset ? OneClip(1.0) : nullptr;
        Cutscene c = Make(asset, [&](Cutscene& c) {
            c.director->playOnAwake = k.playOnAwake;
            c.director->extrapolationMode = k.wrap;
            Watch(c.controller, calls);
        });
        for (int i = 0; i < 10 && c.root; ++i) FrameDriver::RunFrame();
        EXPECT_FALSE(c.root);
        EXPECT_EQ(calls.finish, k.finishFrame);
        EXPECT_EQ(calls.finishes, 1);
        EXPECT_EQ(calls.skip, -1);
    }
}

TEST_F(CutsceneTest, SkipCallsSkipCallAtOnceAndFinishCallWhenTheRootGoesNextFrame) {
    Calls calls;
    Cutscene c = Make(OneClip(5.0), [&](Cutscene& c) { Watch(c.controller, calls); });
    FrameDriver::RunFrame();
    FrameDriver::RunFrame();
    ASSERT_EQ(c.director->state(), engine::PlayState::Playing);
    c.controller->Skip();
    EXPECT_EQ(calls.skip, 2);
    EXPECT_EQ(calls.finish, -1);
    EXPECT_TRUE(c.root);
    FrameDriver::RunFrame();
    EXPECT_EQ(calls.finish, 3);
    EXPECT_FALSE(c.root);
}

// A script component that runs before the cutscene was made and skips it in its Update.
class Skipper : public engine::Behaviour {
    ENGINE_OBJECT(Skipper, engine::Behaviour)
    Ref<TimelineController> target;
    int atFrame = 0;
    void Update() override {
        if (target && Time::frameCount() == atFrame) target->Skip();
    }
};

// The watch runs ahead of the other Updates: a skip from any Update shows the next frame.
TEST_F(CutsceneTest, SkipFromAnUpdateEndsTheCutsceneOnTheNextFrame) {
    Calls calls;
    Ref<GameObject> host = GameObject::Create("Scripts");
    auto* skipper = host->AddComponent<Skipper>();
    FrameDriver::RunFrame();  // the script component has started before the cutscene exists
    Cutscene c = Make(OneClip(5.0), [&](Cutscene& c) { Watch(c.controller, calls); });
    skipper->target = Ref<TimelineController>(c.controller);
    skipper->atFrame = 3;
    for (int i = 0; i < 6 && c.root; ++i) FrameDriver::RunFrame();
    EXPECT_EQ(calls.skip, 3);
    EXPECT_EQ(calls.finish, 4);
}

TEST_F(CutsceneTest, GroundWarningsAreOffWhileTheCutsceneLives) {
    Skill::areaDrawerEnable() = true;
    Cutscene c = Make(OneClip(0.5));
    EXPECT_FALSE(Skill::areaDrawerEnable());
    for (int i = 0; i < 6 && c.root; ++i) FrameDriver::RunFrame();
    ASSERT_FALSE(c.root);
    EXPECT_TRUE(Skill::areaDrawerEnable());
}

// The skip button is centred when a cutscene starts, its click skips through the event
// system, and the cutscene takes its listener with it: later clicks reach nothing, and a
// second cutscene adds one listener, not two.
TEST_F(CutsceneTest, SkipButtonClickSkipsAndNoListenerOutlivesTheCutscene) {
    engine::Canvas* canvas = MakeCanvas("Canvas(Clone)", 0);
    engine::Image* box = Box("SkipButton(Clone)", canvas, {700, 550});
    auto* button = box->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick().AddListener([&clicks] { ++clicks; });

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Calls calls;
        Cutscene c = Make(OneClip(10.0), [&](Cutscene& c) { Watch(c.controller, calls); });
        EXPECT_EQ(c.controller->skipButton(), button);
        EXPECT_EQ(button->onClick().GetListenerCount(), 2u);
        auto* rt = dynamic_cast<engine::RectTransform*>(button->transform());
        EXPECT_EQ(rt->anchoredPosition(), engine::Vector2(0.0f, 0.0f));
        const int at = Time::frameCount() + 2;
        input->Click(at, 400, 300);  // the canvas centre: where the button now is
        for (int i = 0; i < 8 && c.root; ++i) FrameDriver::RunFrame();
        EXPECT_FALSE(c.root);
        EXPECT_GE(calls.skip, at);
        EXPECT_EQ(calls.finish, calls.skip + 1);
        EXPECT_EQ(button->onClick().GetListenerCount(), 1u);
    }
    // A click with no cutscene reaches only the screen's own listener.
    const int before = clicks;
    input->Click(Time::frameCount() + 1, 400, 300);
    RunFrames(3);
    EXPECT_EQ(clicks, before + 1);
}

TEST_F(CutsceneTest, WithoutDirectorNothingWatchesAndSkipDoesNothing) {
    Calls calls;
    Ref<GameObject> root = GameObject::Create("Bare");
    root->SetActive(false);
    auto* controller = root->AddComponent<TimelineController>();
    Watch(controller, calls);
    root->SetActive(true);
    controller->Skip();
    RunFrames(3);
    EXPECT_TRUE(root);
    EXPECT_EQ(calls.skip, -1);
    engine::Object::Destroy(root.get());
    FrameDriver::RunFrame();
    EXPECT_EQ(calls.finishes, 1);
}

}  // namespace
}  // namespace cutscenetest

const engine::TypeInfo& cutscenetest::Skipper::StaticType() {
    static const engine::TypeInfo& t = engine::TypeInfo::Build<Skipper, engine::Behaviour>("CutsceneTestSkipper");
    return t;
}
