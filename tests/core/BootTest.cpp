// The boot through a real scene: GameMain's entry, the canvases, the splash, the hand-off to
// unpacking, the script client, the frame guard and the quit sequence.
#include "CoreTestSupport.h"

#include "core/GameHelper.h"
#include "core/GameMain.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"

#include <stdexcept>
#include <vector>

using coretest::CoreTest;
using coretest::MainScene;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// The position is deliberately not zero, so a test can tell the splash's own placement from a
// default one.
constexpr const char* kSplash = R"({"name": "SplashUI", "transform": {"position": [3, 4, 0]},
    "children": [{"name": "Logo"}]})";

// Scripts that leave a trace of the boot in globals.
constexpr const char* kMainLua = R"(
booted = { main = 0, levels = {} }
function Main() booted.main = booted.main + 1; booted.args = table.concat(arg, ",") end
function OnLevelWasLoaded(name) booted.levels[#booted.levels + 1] = name end
LuaGame = { quits = 0 }
function LuaGame.OnApplicationQuit(s) quitArg = s end
)";

// Adds the scripts and the splash resource that a complete boot needs to the clean engine of
// CoreTest. Tests choose the platform and the hooks first, then load the scene and run frames
// until the script client appears.
class BootTest : public CoreTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it resets the screen, so a resolution set before it would
        // be lost, and it points the resource and Lua folders at the temporary game folder written
        // to below.
        CoreTest::SetUp();
        game.Write("Lua/Main.lua", kMainLua);
        game.Write("Resources/Update/SplashUI.json", kSplash);
        engine::Screen::SetResolution(1080, 1920, true);
    }

    // Frames until the script client exists (or the limit).
    int RunUntilScripts(int maxFrames) {
        // Returns the number of the frame after which the client existed, counted from 1, or -1 at
        // the limit. A frame runs before the first check, so the call costs one frame even if the
        // client is already there.
        for (int i = 1; i <= maxFrames; ++i) {
            engine::FrameDriver::RunFrame();
            if (LuaClient::GetMainState()) return i;
        }
        return -1;
    }

    std::string LuaString(const std::string& expr) {
        script::LuaState* state = LuaClient::GetMainState();
        if (!state) return "<no state>";
        // Wrapping the value in tostring turns nil and booleans into text, so lua_tostring below
        // gets a string and not a null pointer for them.
        state->DoString("__probe = tostring(" + expr + ")");
        lua_getglobal(state->L(), "__probe");
        // The text is copied before the pop, since Lua owns the characters and may free them once
        // the value has left the stack.
        std::string out = lua_tostring(state->L(), -1);
        lua_pop(state->L(), 1);
        return out;
    }
};

TEST_F(BootTest, EditorBootStartsTheScriptsAndRunsMainOnce) {
    SetEditor(true);
    // Set before the scene loads because Main reads them from the global arg and joins them with a
    // comma.
    LuaConst::scriptArgs = {"one", "two"};
    ScopedLogCapture log;
    LoadMain(MainScene());
    // Loading the scene does not start the scripts; that takes frames.
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);
    const int frames = RunUntilScripts(10);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(LuaString("booted.main"), "1");
    EXPECT_EQ(LuaString("booted.args"), "one,two");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "InitLuaEngine!"));
    EXPECT_FALSE(log->Contains(LogLevel::Info, "SplashUI:Close")) << "no splash in the editor";
    GameMain* main = GameMain::Get();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->GetComponent<LuaClient>(), nullptr);
    EXPECT_FALSE(LuaConst::useReleaseResource);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(BootTest, DeviceForcesReleaseFlagsShowsTheSplashAndHandsOverToUnpacking) {
    SetEditor(false);
    std::vector<std::string> events;
    std::function<void()> finishUnpacking;
    GameManager::SetCustomEvent([&](const std::string& e) { events.push_back(e); });
    // Keeps the finish function instead of calling it, so the test decides when unpacking ends and
    // can look at the state in between. The hooks capture locals, which is why CoreTest::Reset
    // clears them before it shuts anything down.
    GameManager::SetDecompressFunction([&](std::function<void()> finish) { finishUnpacking = std::move(finish); });
    ScopedLogCapture log;
    // The scene asks for both flags to be off, so finding them on after the first frame shows that
    // the device platform overrides the scene.
    LoadMain(MainScene(true, R"("useReleaseResource": false, "useReleaseLua": false)"));

    engine::FrameDriver::RunFrame();
    GameMain* main = GameMain::Get();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->useReleaseResource);
    EXPECT_TRUE(main->useReleaseLua);
    EXPECT_TRUE(LuaConst::useReleaseResource && LuaConst::useReleaseLua && LuaConst::useReleaseConfig);

    // The splash sits under the canvas with its own local placement.
    engine::GameObject* splash = SplashUI::GetInstance()->view();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->transform()->parent()->gameObject()->name(), "Canvas");
    EXPECT_EQ(splash->transform()->localPosition().x, 3.0f);

    // Stops as soon as the finish function has been handed over; the limit of 100 frames only
    // keeps a broken boot from looping forever.
    for (int i = 0; i < 100 && !finishUnpacking; ++i) engine::FrameDriver::RunFrame();
    ASSERT_TRUE(finishUnpacking) << "unpacking was not started";
    EXPECT_EQ(events, (std::vector<std::string>{"Decompress Files!"}));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "SplashUI:Close"));
    EXPECT_EQ(LuaClient::GetMainState(), nullptr) << "scripts wait for the unpacking";

    // The script client is created and Main is run inside this call, so both are checked before
    // another frame.
    finishUnpacking();
    EXPECT_EQ(events, (std::vector<std::string>{"Decompress Files!", "Decompress Finish!"}));
    ASSERT_NE(LuaClient::GetMainState(), nullptr);
    EXPECT_EQ(LuaString("booted.main"), "1");
    // The close was logged earlier, but the view is gone only after this further frame.
    engine::FrameDriver::RunFrame();
    EXPECT_EQ(SplashUI::GetInstance()->view(), nullptr);
}

TEST_F(BootTest, MissingCanvasStopsTheStartUp) {
    SetEditor(true);
    ScopedLogCapture log;
    // Leaves out Canvas and keeps CanvasForward, so one missing canvas is enough to stop the
    // start-up.
    LoadMain(MainScene(false));
    EXPECT_EQ(RunUntilScripts(20), -1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Can't find UICanvas"));
    EXPECT_TRUE(GameManager::GetInstance()->GetStartRecord().empty());
    EXPECT_NE(GameMain::Get(), nullptr) << "the entry component itself started";
}

TEST_F(BootTest, ASecondEntryComponentStaysInert) {
    SetEditor(true);
    LoadMain(MainScene());
    RunUntilScripts(10);
    GameMain* first = GameMain::Get();
    ASSERT_NE(first, nullptr);
    // The length of the start record is the baseline: a second component that started the boot
    // again would add to it.
    const std::size_t records = GameManager::GetInstance()->GetStartRecord().size();

    auto second = engine::GameObject::Create("GameMain2");
    second->AddComponent<GameMain>();
    for (int i = 0; i < 10; ++i) engine::FrameDriver::RunFrame();
    EXPECT_EQ(GameMain::Get(), first);
    EXPECT_EQ(GameManager::GetInstance()->GetStartRecord().size(), records);
    EXPECT_EQ(LuaString("booted.main"), "1");
}

TEST_F(BootTest, FrameGuardLogsTheErrorAndTheNextFrameRunsAgain) {
    SetEditor(true);
    LoadMain(MainScene());
    RunUntilScripts(10);
    int calls = 0, after = 0;
    GameManager* gm = GameManager::GetInstance();
    // The throwing subscriber is added first, so the one after it shows what is skipped. In frame
    // 2 the throw keeps after from counting, giving 2 of 3, while calls reaches 3 because a
    // subscriber that throws stays subscribed.
    gm->AddUpdateDelegate([&] {
        if (++calls == 2) throw std::runtime_error("subscriber failed");
    });
    gm->AddUpdateDelegate([&] { ++after; });
    ScopedLogCapture log;
    for (int i = 0; i < 3; ++i) engine::FrameDriver::RunFrame();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(after, 2) << "the failing frame skips the rest of the chain";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "subscriber failed"));
}

TEST_F(BootTest, AFailingQueuedActionIsLoggedAndTheRestWaitForTheNextFrame) {
    SetEditor(true);
    LoadMain(MainScene());
    RunUntilScripts(10);
    std::vector<int> ran;
    int chain = 0;
    GameManager::GetInstance()->AddUpdateDelegate([&] { ++chain; });
    MainThreadActionQueue::Add([&] { ran.push_back(1); });
    MainThreadActionQueue::Add([] { throw std::runtime_error("queued action failed"); });
    MainThreadActionQueue::Add([&] { ran.push_back(3); });
    ScopedLogCapture log;
    // The queue runs before the update delegates. This frame runs action 1, fails in action 2 and
    // leaves action 3 queued, so chain stays 0. The failed action is already off the queue, or it
    // would block action 3 again in the next frame.
    engine::FrameDriver::RunFrame();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(chain, 0) << "the error skips the rest of the frame's cycle";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "queued action failed"));
    engine::FrameDriver::RunFrame();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(chain, 1);
}

TEST_F(BootTest, GameMainOnDestoryClosesTheConnectionOnly) {
    SetEditor(true);
    int network = 0, update = 0;
    GameManager::SetQuitStep(GameManager::QuitStep::NetworkDestroy, [&] { ++network; });
    GameManager::SetQuitStep(GameManager::QuitStep::UpdateFinish, [&] { ++update; });
    LoadMain(MainScene());
    RunUntilScripts(10);
    // Called from a script to show that the bound method reaches the network step alone, leaving
    // the update step and the component untouched.
    LuaClient::GetMainState()->DoString("GameMain.Get():OnDestory()");
    EXPECT_EQ(network, 1);
    EXPECT_EQ(update, 0);
    EXPECT_NE(GameMain::Get(), nullptr) << "an ordinary method, not the engine's destruction";
}

TEST_F(BootTest, ScriptErrorsInTheFrameAreLoggedWithTheirText) {
    SetEditor(true);
    LoadMain(MainScene());
    RunUntilScripts(10);
    LuaClient::GetMainState()->DoString(
        "GameManager.GetInstance():AddUpdateDelegate(function() error('lua subscriber failed') end)");
    ScopedLogCapture log;
    engine::FrameDriver::RunFrame();
    engine::FrameDriver::RunFrame();
    // One error for each of the two frames: the failing Lua function stays subscribed and is
    // called again.
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
    EXPECT_TRUE(coretest::LogHas(*log, LogLevel::Error, "lua subscriber failed"));
}

TEST_F(BootTest, QuitRunsUpdateFinishThenNetworkThenTheScriptHook) {
    SetEditor(true);
    std::vector<std::string> order;
    GameManager::SetQuitStep(GameManager::QuitStep::UpdateFinish, [&] { order.push_back("UpdateManager.OnFinish"); });
    GameManager::SetQuitStep(GameManager::QuitStep::NetworkDestroy, [&] {
        order.push_back("NetworkManager.OnDestory");
        // The scripts are still there when the connection closes.
        EXPECT_NE(LuaClient::GetMainState(), nullptr);
    });
    LoadMain(MainScene());
    RunUntilScripts(10);
    // Runs the real quit sequence while order is still in scope. The hooks are cleared at the
    // start of TearDown, so the second shutdown there cannot write to it.
    engine::FrameDriver::Shutdown();
    EXPECT_EQ(order, (std::vector<std::string>{"UpdateManager.OnFinish", "NetworkManager.OnDestory"}));
    EXPECT_EQ(LuaClient::GetMainState(), nullptr) << "torn down with the scene";
}

TEST_F(BootTest, ScriptsSeeTheQuitHookWithAnEmptyString) {
    SetEditor(true);
    LoadMain(MainScene());
    RunUntilScripts(10);
    // Called directly and not through a shutdown, which would destroy the Lua state before quitArg
    // could be read. A hook that never ran would leave quitArg nil and give "false".
    GameMain::Get()->OnApplicationQuit();
    EXPECT_EQ(LuaString("quitArg == ''"), "true");
}

TEST_F(BootTest, SceneLoadsAfterTheStartReachOnLevelWasLoaded) {
    SetEditor(true);
    game.Write("Scenes/Second.scene", R"({"name": "Second", "roots": [{"name": "Thing"}]})");
    engine::SceneManager::RegisterScene("Second", (game.path() / "Scenes" / "Second.scene").string());
    LoadMain(MainScene());
    RunUntilScripts(10);
    // The start scene was loaded before the scripts existed, so it is not reported to them.
    EXPECT_EQ(LuaString("#booted.levels"), "0");
    engine::SceneManager::LoadScene("Second");
    engine::FrameDriver::RunFrame();
    EXPECT_EQ(LuaString("booted.levels[1]"), "Second");
    // GameMain survived the single load, and so did the event system.
    EXPECT_NE(GameMain::Get(), nullptr);
    EXPECT_NE(engine::GameObject::Find("EventSystem"), nullptr);
}

TEST_F(BootTest, CheckingTheBaseResourceAgainDoesNotStartASecondScriptHost) {
    SetEditor(true);
    LoadMain(MainScene());
    RunUntilScripts(10);
    script::LuaState* state = LuaClient::GetMainState();
    ScopedLogCapture log;
    GameManager::GetInstance()->DelayedCheckBaseResource();
    for (int i = 0; i < 10; ++i) engine::FrameDriver::RunFrame();
    // Comparing the pointers shows that the same host is still running, and the count of Main
    // below that it was not started again.
    EXPECT_EQ(LuaClient::GetMainState(), state);
    EXPECT_EQ(LuaString("booted.main"), "1");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "InitLuaEngine: the script client is already running"));
}

TEST_F(BootTest, SplashOpenReportsAMissingResource) {
    game.Write("Resources/Update/SplashUI.json", "");
    // Drops loaded resources so that Open has to go to the folder and cannot find an earlier copy.
    engine::Resources::UnloadAll();
    std::error_code ec;
    // The overload with an error code does not throw if the file cannot be removed.
    std::filesystem::remove(game.path() / "Resources" / "Update" / "SplashUI.json", ec);
    LoadMain(MainScene());
    ScopedLogCapture log;
    // No frame has run since the load, so this is the test's own call to Open and not the one made
    // during the boot.
    EXPECT_FALSE(SplashUI::GetInstance()->Open());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Can not find SplashUI Resource"));
}

TEST_F(BootTest, SplashCloseWithoutOpenOnlyLogs) {
    ScopedLogCapture log;
    SplashUI::GetInstance()->Close();
    EXPECT_EQ(log->Texts(LogLevel::Info), (std::vector<std::string>{"SplashUI:Close"}));
    // Counts the records of all levels, so a warning or an error beside the expected line would
    // also fail the test.
    EXPECT_EQ(log->Records().size(), 1u);
}

} // namespace
