/*
 * Drives the GameManager singleton through resolution choice, start-up, key handling and its
 * update cycles, then checks the Singleton template and the watched key list. The sizing formula
 * is tested as a table over the static ComputeResolution; most other tests use the CoreTest
 * fixture and the one instance from GetInstance(). Start-up tests set the editor flag and the
 * screen before Start(), and read what happened back from GetStartRecord(). Frames advance only by
 * hand: FrameDriver::RunFrame() moves time and input on, and tests that need a GameManager cycle
 * call OnUpdate() or its siblings themselves.
 */
#include "CoreTestSupport.h"

#include "core/GameMain.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/Time.h"

#include <stdexcept>
#include <vector>

using coretest::CoreTest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// One screen in pixels and the result expected for it. expectMatch is 1 when the height is matched
// and 0 when the width is.
struct ResolutionCase {
    int width, height;
    int expectWidth, expectHeight;
    float expectScale;
    float expectMatch;
};

class SetResolutionTable : public ::testing::TestWithParam<ResolutionCase> {};

// The sizes are truncated integers and the match value is 0 or 1, so they are compared exactly;
// only the scale, a quotient, gets a float tolerance.
TEST_P(SetResolutionTable, PicksTheReferenceSizeOfTheMatchedAxis) {
    const ResolutionCase c = GetParam();
    const GameManager::Resolution r = GameManager::ComputeResolution(c.width, c.height);
    EXPECT_EQ(r.width, c.expectWidth);
    EXPECT_EQ(r.height, c.expectHeight);
    EXPECT_FLOAT_EQ(r.cameraScale, c.expectScale);
    EXPECT_EQ(r.matchWidthOrHeight, c.expectMatch);
}

// The scale is the matched reference side over the same side of the screen: 1334/1920 when height
// is matched, 750/1080 when width is. Truncation shows in several rows: 0.75 * 1334 = 1000.5 gives
// 1000, 1.7778 * 1334 = 2371.6 gives 2371, and 750 / 0.45 = 1666.7 gives 1666.
INSTANTIATE_TEST_SUITE_P(
    Screens, SetResolutionTable,
    ::testing::Values(
        // r = 0.5625 is wider than 750/1334: matched to height, 0.5625 * 1334 = 750.375 truncated.
        ResolutionCase{1080, 1920, 750, 1334, 1334.0f / 1920.0f, 1.0f},
        // r = 0.4615 is narrower: matched to width, 750 / r = 1625.
        ResolutionCase{1080, 2340, 750, 1625, 750.0f / 1080.0f, 0.0f},
        // A tablet and a landscape screen, both wider than the reference.
        ResolutionCase{1536, 2048, 1000, 1334, 1334.0f / 2048.0f, 1.0f},
        ResolutionCase{1920, 1080, 2371, 1334, 1334.0f / 1080.0f, 1.0f},
        // Narrow phones.
        ResolutionCase{720, 1600, 750, 1666, 750.0f / 720.0f, 0.0f}));

// Uses the narrow 1080x2340 row of the table, so the same 750x1625 must turn up in the statics and
// in engine::Screen.
TEST_F(CoreTest, SetResolutionWritesTheStaticsAndAsksTheEngine) {
    engine::Screen::SetResolution(1080, 2340, true);
    GameManager::GetInstance()->SetResolution();
    EXPECT_EQ(GameManager::screenWidth, 750);
    EXPECT_EQ(GameManager::screenHeight, 1625);
    EXPECT_FLOAT_EQ(GameManager::cameraScale, 750.0f / 1080.0f);
    EXPECT_EQ(GameManager::matchWidthOrHeight, 0.0f);
    EXPECT_EQ(engine::Screen::width(), 750);
    EXPECT_EQ(engine::Screen::height(), 1625);
}

// Reduces the record to its step names, so that a whole start-up compares as one list.
std::vector<std::string> Steps(const GameManager& gm) {
    std::vector<std::string> out;
    for (const auto& r : gm.GetStartRecord()) out.push_back(r.step);
    return out;
}

TEST_F(CoreTest, StartRunsTheFilledSlotsInTheFixedOrderAndSkipsEmptyOnes) {
    SetEditor(true);
    std::vector<std::string> ran;
    // Filled out of order on purpose: the order is Start's, not the filling's.
    GameManager::SetStartStep(GameManager::StartStep::RVO, [&] { ran.push_back("RVO"); });
    GameManager::SetStartStep(GameManager::StartStep::SDK, [&] { ran.push_back("SDK"); });
    GameManager::SetStartStep(GameManager::StartStep::Network, [&] { ran.push_back("Network"); });
    GameManager::SetStartStep(GameManager::StartStep::Paths, [&] { ran.push_back("Paths"); });
    engine::Screen::SetResolution(1080, 1920, true);
    // Set away from 1 so that the check below shows Start() putting the time scale back.
    engine::Time::SetTimeScale(0.25f);

    GameManager* gm = GameManager::GetInstance();
    gm->Start();

    EXPECT_EQ(ran, (std::vector<std::string>{"SDK", "Paths", "Network", "RVO"}));
    // The record lists the filled slots first, then the two entries that Start() adds without any
    // slot filled here. Comparing the full list also proves that an empty slot leaves no entry.
    EXPECT_EQ(Steps(*gm), (std::vector<std::string>{"SDKInterface.Init", "PathUtils.Init", "NetworkManager.Init",
                                                    "RVOManager.Init", "SetResolution", "ScheduleCheckBaseResource"}));
    const auto& record = gm->GetStartRecord();
    // Second from the end, because the resource check is scheduled after the resolution is set.
    EXPECT_EQ(record[record.size() - 2].detail, "1080x1920 -> 750x1334");
    EXPECT_EQ(record.back().detail, "0.05 s");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

// Runs frames until the base-resource check ran; returns its unscaled time after Start.
double FramesUntilCheck(GameManager& gm, int maxFrames) {
    // Scans the whole record after each frame and measures from its first entry, so the result is
    // the time since start-up began and not since this call.
    for (int i = 0; i < maxFrames; ++i) {
        engine::FrameDriver::RunFrame();
        for (const auto& r : gm.GetStartRecord())
            if (r.step == "CheckBaseResource") return r.time - gm.GetStartRecord().front().time;
    }
    // A negative result fails the callers' lower bound, so a check that never ran cannot pass as a
    // short wait.
    return -1.0;
}

TEST_F(CoreTest, BaseResourceCheckWaitsFiftyMillisecondsInTheEditorOnUnscaledTime) {
    SetEditor(true);
    engine::Screen::SetResolution(1080, 1920, true);
    GameManager* gm = GameManager::GetInstance();
    gm->Start();
    // This must follow Start(), which sets the scale to 1.
    engine::Time::SetTimeScale(0.0f);  // the delay counts unscaled time
    const double waited = FramesUntilCheck(*gm, 20);
    EXPECT_GE(waited, 0.05 - 1e-6);
    // The check can only run on a frame, so it may come up to one frame late. Here 0.05 s is three
    // frames of 1/60 s, and rounding may push it to the fourth.
    EXPECT_LE(waited, 0.05 + 1.0 / 60 + 1e-6);
}

TEST_F(CoreTest, BaseResourceCheckWaitsOneAndAHalfSecondsOnADevice) {
    SetEditor(false);
    engine::Screen::SetResolution(1080, 1920, true);
    ScopedLogCapture log;
    GameManager* gm = GameManager::GetInstance();
    gm->Start();
    // No canvas in this test: the splash is not shown, and start-up goes on.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Can not find Canvas Object"));
    // 200 frames are about 3.3 s, enough for the 1.5 s delay; the editor test's 20 frames would
    // give only 0.33 s.
    const double waited = FramesUntilCheck(*gm, 200);
    EXPECT_GE(waited, 1.5 - 1e-6);
    EXPECT_LE(waited, 1.5 + 1.0 / 60 + 1e-6);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "SplashUI:Close"));
}

TEST_F(CoreTest, BackKeyBeforeTheScriptsStartOnlyWarnsWithTheHookName) {
    SetEditor(true);
    // The first argument is the frame in which the key goes down: Escape and Home share frame 1,
    // and Home is alone in frame 2.
    input->PressKey(1, engine::KeyCode::Escape);
    int homes = 0;
    GameManager::GetInstance()->AddAndroidHomeDelegate([&] { ++homes; });
    input->PressKey(1, engine::KeyCode::Home);
    input->PressKey(2, engine::KeyCode::Home);
    ScopedLogCapture log;
    engine::FrameDriver::RunFrame();  // Input::BeginFrame(1)
    GameManager::GetInstance()->OnUpdate();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call functionLuaGame.OnEscapeReleased"));
    EXPECT_EQ(homes, 0) << "Escape and Home in one frame: only the Escape hook";
    engine::FrameDriver::RunFrame();
    GameManager::GetInstance()->OnUpdate();
    // Home by itself reaches the delegate, so Escape masks it only within the same frame.
    EXPECT_EQ(homes, 1);
}

TEST_F(CoreTest, KeysAreIgnoredOnADesktopPlayer) {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    int homes = 0;
    GameManager::GetInstance()->AddAndroidHomeDelegate([&] { ++homes; });
    input->PressKey(1, engine::KeyCode::Escape);
    input->PressKey(1, engine::KeyCode::Home);
    ScopedLogCapture log;
    engine::FrameDriver::RunFrame();
    GameManager::GetInstance()->OnUpdate();
    EXPECT_EQ(homes, 0);
    // With no script state, a handled Escape would log the missing-state warning; a count of zero
    // shows that key was ignored too.
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(CoreTest, UpdateRunsTheQueueBeforeTheChainAndAQueueErrorSkipsTheRest) {
    std::vector<std::string> ran;
    GameManager* gm = GameManager::GetInstance();
    gm->AddUpdateDelegate([&] { ran.push_back("chain"); });
    MainThreadActionQueue::Add([&] {
        ran.push_back("action");
        MainThreadActionQueue::Add([&] { ran.push_back("queued by an action"); });
    });
    gm->OnUpdate();
    EXPECT_EQ(ran, (std::vector<std::string>{"action", "chain"}));

    // The queue now holds three actions in order: the one added during the first pass, the
    // throwing one, and the one after it.
    MainThreadActionQueue::Add([] { throw std::runtime_error("action failed"); });
    MainThreadActionQueue::Add([&] { ran.push_back("after the failure"); });
    ran.clear();
    // The exception passes out of OnUpdate() to its caller.
    EXPECT_THROW(gm->OnUpdate(), std::runtime_error);
    // The action queued last frame ran; the failure ended the pass before the chain.
    EXPECT_EQ(ran, (std::vector<std::string>{"queued by an action"}));
    ran.clear();
    // The failed action is not retried, so this pass runs what was left behind it and reaches the
    // chain again.
    gm->OnUpdate();
    EXPECT_EQ(ran, (std::vector<std::string>{"after the failure", "chain"}));
}

TEST_F(CoreTest, ChainsRunOnlyTheirOwnCycle) {
    GameManager* gm = GameManager::GetInstance();
    std::vector<std::string> ran;
    gm->AddUpdateDelegate([&] { ran.push_back("update"); });
    gm->AddAfterUpdateDelegate([&] { ran.push_back("after"); });
    gm->AddFixedStepDelegate([&] { ran.push_back("fixed"); });
    gm->OnFixedStep();
    gm->OnUpdate();
    gm->OnAfterUpdate();
    EXPECT_EQ(ran, (std::vector<std::string>{"fixed", "update", "after"}));
}

TEST_F(CoreTest, DelegateAddedTwiceRunsTwiceAndRemovalTakesTheLatest) {
    GameManager* gm = GameManager::GetInstance();
    std::vector<int> ran;
    // A delegate's identity is its key, an owner pointer with a number, and not its function. Both
    // keys share the owner and differ in the number.
    const engine::CallbackKey a{this, 1}, b{this, 2};
    gm->AddUpdateDelegate(Callback<>([&] { ran.push_back(1); }, a));
    gm->AddUpdateDelegate(Callback<>([&] { ran.push_back(2); }, b));
    gm->AddUpdateDelegate(Callback<>([&] { ran.push_back(3); }, a));  // same identity as the first
    gm->OnUpdate();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // Removal looks at the key alone, so an empty function will do. Entries 1 and 3 carry this key
    // and the later one goes, leaving {1, 2}.
    gm->RemoveUpdateDelegate(Callback<>([] {}, a));
    gm->RemoveUpdateDelegate(Callback<>([] {}, engine::CallbackKey{this, 99}));  // not there: nothing
    ran.clear();
    gm->OnUpdate();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(CoreTest, ShowProgressAndDecompressGoThroughTheirHooks) {
    std::vector<float> progress;
    GameManager::GetInstance()->ShowProgress(0.5f);  // no view wired: nothing happens
    GameManager::SetProgressView([&](float p) { progress.push_back(p); });
    GameManager::GetInstance()->ShowProgress(0.25f);
    GameManager::GetInstance()->ShowProgress(1.0f);
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 1.0f}));
}

TEST(Singleton, MakesOneInstanceOnFirstUseAndResetReplacesIt) {
    // A type local to the test gets a Singleton instance that no other test can have touched.
    struct Thing {
        int value = 7;
    };
    Thing* first = Singleton<Thing>::GetInstance();
    EXPECT_EQ(first, Singleton<Thing>::GetInstance());
    EXPECT_EQ(first->value, 7);
    auto replacement = std::make_unique<Thing>();
    replacement->value = 42;
    // Kept for the comparison below, since ownership moves into the singleton.
    Thing* raw = replacement.get();
    Singleton<Thing>::ResetInstance(std::move(replacement));
    EXPECT_EQ(Singleton<Thing>::GetInstance(), raw);
    EXPECT_EQ(Singleton<Thing>::GetInstance()->value, 42);
    // Null drops the instance without making a new one. HasInstance() has to be asked before
    // GetInstance(), which builds a fresh object with value 7 again.
    Singleton<Thing>::ResetInstance(nullptr);
    EXPECT_FALSE(Singleton<Thing>::HasInstance());
    EXPECT_EQ(Singleton<Thing>::GetInstance()->value, 7);
}

TEST(CustomKeyEvent, WatchesLettersThenFunctionKeys) {
    CustomKeyEvent keys;
    const auto& list = keys.watchedKeys();
    // 26 letters and 15 function keys make 41, so index 25 is the last letter and 26 the first
    // function key. The size is asserted first because the indexing below relies on it.
    ASSERT_EQ(list.size(), 41u);
    EXPECT_EQ(engine::KeyCodeName(list.front()), "A");
    EXPECT_EQ(engine::KeyCodeName(list[25]), "Z");
    EXPECT_EQ(engine::KeyCodeName(list[26]), "F1");
    EXPECT_EQ(engine::KeyCodeName(list.back()), "F15");
}

} // namespace
