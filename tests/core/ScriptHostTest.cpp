// Calling script functions by name from C++, and the script clients.
#include "CoreTestSupport.h"

#include "core/GameHelper.h"
#include "core/LuaClient.h"
#include "core/LuaClientForEditor.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"

#include <vector>

using coretest::CoreTest;
using engine::LogLevel;
using engine::ScopedLogCapture;

namespace {

// Default Main.lua for the tests. The global list calls is the trace read back through Calls():
// Deep.Count appends how many arguments it received, and the key hook appends the key.
constexpr const char* kHooks = R"(
calls = {}
function Main() end
Calc = { Add = function(a, b) return a + b end, Name = function(s) return "hello " .. s end,
         Fails = function() error("deliberate hook failure") end,
         Deep = { Count = function(...) calls[#calls + 1] = select('#', ...) end } }
function CreateCGOjbect(kind) return nil end
CustomKeyEvent.OnCustomKeyDown = function(key) calls[#calls + 1] = key end
)";

// Base for tests that need a script state. None exists until StartClient() runs, which lets a test
// check the behaviour without one.
class ScriptHostTest : public CoreTest {
protected:
    // Main.lua has to be written before the component is added, because AddComponent starts the
    // scripts at once and the state is expected right after it.
    void StartClient(const std::string& mainLua = kHooks) {
        game.Write("Lua/Main.lua", mainLua);
        holder = engine::GameObject::Create("Host");
        holder->AddComponent<LuaClient>();
        ASSERT_NE(LuaClient::GetMainState(), nullptr);
    }
    std::string Calls() { return coretest::ScriptCalls(); }
    // The object carrying the LuaClient. Destroying it closes the script state, which tests use to
    // end one client before starting another.
    engine::Ref<engine::GameObject> holder;
};

TEST_F(ScriptHostTest, WithoutAStateCallsWarnWithTheNameAppendedAndReturnDefaults) {
    ScopedLogCapture log;
    GameHelper::CallLuaFunction("Network.OnConnected", std::string("127.0.0.1"), 7000);
    EXPECT_EQ(GameHelper::InvokeLuaFunction<engine::GameObject*>("CreateCGOjbect", "MainRole"), nullptr);
    EXPECT_EQ(GameHelper::InvokeLuaFunction<int>("Calc.Add", 1, 2), 0);
    GameHelper::GameGC();
    // The name is appended without a space. GameGC() gives the same warning with no name to add,
    // so the fourth text ends at "function". The failed invokes return the default of their type:
    // null for a pointer, 0 for an int.
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              (std::vector<std::string>{"Can not find luaState to call functionNetwork.OnConnected",
                                        "Can not find luaState to call functionCreateCGOjbect",
                                        "Can not find luaState to call functionCalc.Add",
                                        "Can not find luaState to call function"}));
}

TEST_F(ScriptHostTest, CallsAndInvokesByDottedName) {
    StartClient();
    // Each call passes one argument more than the last, so the trace 1 2 3 4 shows that none is
    // lost. The name also goes through two nested tables before it reaches the function.
    GameHelper::CallLuaFunction("Calc.Deep.Count", 1);
    GameHelper::CallLuaFunction("Calc.Deep.Count", 1, "two");
    GameHelper::CallLuaFunction("Calc.Deep.Count", 1, "two", 3.0);
    GameHelper::CallLuaFunction("Calc.Deep.Count", 1, "two", 3.0, true);
    EXPECT_EQ(Calls(), "1 2 3 4");
    EXPECT_EQ(GameHelper::InvokeLuaFunction<int>("Calc.Add", 2, 40), 42);
    EXPECT_EQ(GameHelper::InvokeLuaFunction<std::string>("Calc.Name", std::string("arena")), "hello arena");
    // The hook returns nil, which arrives as a null pointer.
    EXPECT_EQ(GameHelper::InvokeLuaFunction<engine::GameObject*>("CreateCGOjbect", "MainRole"), nullptr);
}

TEST_F(ScriptHostTest, MissingTableOrFunctionIsSkippedAfterTheBindingLayersLine) {
    StartClient();
    ScopedLogCapture log;
    GameHelper::CallLuaFunction("NoSuchTable.Fn", 1);
    GameHelper::CallLuaFunction("Calc.NoSuchFn", 1);
    EXPECT_EQ(GameHelper::InvokeLuaFunction<int>("Calc.Gone", 1), 0);
    // One warning for each failed call and no error: a missing hook is tolerated, unlike one that
    // raises.
    EXPECT_EQ(log->Count(LogLevel::Warning), 3u);
    // The binding layer's own lines name the missing function.
    EXPECT_TRUE(coretest::LogHas(*log, LogLevel::Warning, "NoSuchTable.Fn"));
    EXPECT_TRUE(coretest::LogHas(*log, LogLevel::Warning, "Calc.NoSuchFn"));
    EXPECT_TRUE(coretest::LogHas(*log, LogLevel::Warning, "Calc.Gone"));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(ScriptHostTest, AScriptErrorIsRaisedToTheCaller) {
    StartClient();
    try {
        GameHelper::CallLuaFunction("Calc.Fails", 1);
        FAIL() << "no error raised";
    } catch (const script::LuaError& e) {
        // Searched for and not compared whole, because Lua puts the chunk name and line before the
        // message given to error().
        EXPECT_NE(std::string(e.what()).find("deliberate hook failure"), std::string::npos);
    }
}

TEST_F(ScriptHostTest, StateIsGoneAfterTearDown) {
    StartClient();
    EXPECT_EQ(LuaClient::GetInstance(), holder->GetComponent<LuaClient>());
    GameHelper::GameGC();  // with a state: no warning, no error
    // The teardown happens within this call, so the instance and the state are already null on the
    // next lines.
    engine::Object::DestroyImmediate(holder.get());
    EXPECT_EQ(LuaClient::GetInstance(), nullptr);
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);
    ScopedLogCapture log;
    // Calc.Add was defined in the closed state, yet the call now ends in the missing-state
    // warning, as it does before any client exists.
    GameHelper::CallLuaFunction("Calc.Add", 1, 2);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find luaState to call functionCalc.Add"));
}

TEST_F(ScriptHostTest, ErrorsWhileTheScriptsStartAreLoggedAndTheHostStays) {
    struct Case {
        const char* mainLua;
        const char* expect;
    };
    // The three scripts fail at different stages: inside Main(), while the file is parsed, and
    // while its top level runs, before any Main() exists. For the parse error the expected text is
    // the file name that the message carries.
    const Case cases[] = {
        {"function Main() error('main failed') end", "main failed"},
        {"this is not lua", "Main.lua"},
        {"error('chunk failed')", "chunk failed"},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        StartClient(c.mainLua);
        EXPECT_TRUE(coretest::LogHas(*log, LogLevel::Error, c.expect)) << c.mainLua;
        EXPECT_NE(LuaClient::GetMainState(), nullptr);
        // Closes this state so that the next case starts a client of its own.
        engine::Object::DestroyImmediate(holder.get());
    }
}

TEST_F(ScriptHostTest, MissingMainLuaIsAnError) {
    ScopedLogCapture log;
    // Built by hand because StartClient() would write the very file that has to be absent.
    holder = engine::GameObject::Create("Host");
    holder->AddComponent<LuaClient>();
    EXPECT_TRUE(coretest::LogHas(*log, LogLevel::Error, "cannot find the script file"));
}

TEST_F(ScriptHostTest, SceneLoadsWithoutAnOnLevelWasLoadedHookAreQuiet) {
    // Replaces the default hooks with a script that defines Main() alone, so the scene load finds
    // no hook to call.
    StartClient("function Main() end");
    game.Write("Scenes/Other.scene", R"({"name": "Other", "roots": [{"name": "Thing"}]})");
    engine::SceneManager::RegisterScene("Other", (game.path() / "Scenes" / "Other.scene").string());
    ScopedLogCapture log;
    // Additive loading keeps the host in place, so its client is still there when the new scene
    // arrives.
    engine::SceneManager::LoadScene("Other", engine::LoadSceneMode::Additive);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(ScriptHostTest, GameGCCollectsTheScriptHeap) {
    StartClient();
    script::LuaState* state = LuaClient::GetMainState();
    lua_gc(state->L(), LUA_GCSTOP, 0);  // nothing is collected unless GameGC does it
    // Makes 100,000 small tables and drops the only reference to them, so most of the heap is
    // garbage by the time it is measured.
    state->DoString("local t = {} for i = 1, 100000 do t[i] = { i } end t = nil");
    const int before = lua_gc(state->L(), LUA_GCCOUNT, 0);
    ScopedLogCapture log;
    GameHelper::GameGC();
    const int after = lua_gc(state->L(), LUA_GCCOUNT, 0);
    lua_gc(state->L(), LUA_GCRESTART, 0);
    // Half is a loose bound that leaves room for the libraries and bindings, which survive the
    // collection. The counts are in kilobytes.
    EXPECT_LT(after, before / 2) << before << " KB before, " << after << " KB after";
    EXPECT_EQ(log->Records().size(), 0u);
}

TEST_F(ScriptHostTest, ScriptDelegatesLeftInTheChainsTurnInertWhenTheStateCloses) {
    // Main() puts a script function into GameManager's update chain. The chain belongs to the
    // manager and not to the client, so the entry is still there after the host is destroyed.
    StartClient("function Main() GameManager.GetInstance():AddUpdateDelegate(function() ticks = (ticks or 0) + 1 end) end");
    GameManager::GetInstance()->OnUpdate();
    engine::Object::DestroyImmediate(holder.get());
    ScopedLogCapture log;
    GameManager::GetInstance()->OnUpdate();  // must not touch the closed state
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(ScriptHostTest, CustomKeysReachTheScriptHookInListOrder) {
    StartClient();
    input->PressKey(1, engine::KeyCode::F2);
    input->PressKey(1, engine::KeyCode::B);
    input->PressKey(1, engine::KeyCode::Space);  // not watched
    engine::FrameDriver::RunFrame();
    CustomKeyEvent::GetInstance()->OnUpdate();
    // F2 was pressed first but B is reported first: the hook is called in the order of the watched
    // list, letters before function keys.
    EXPECT_EQ(Calls(), "B F2");
}

TEST_F(ScriptHostTest, EditorClientRunsTheGuideSceneScriptAndStepsTheRegistries) {
    std::vector<std::string> ran;
    // The steps are set before the component is added, since InitValues already runs during
    // AddComponent.
    LuaClientForEditor::SetStep(LuaClientForEditor::Step::InitValues, [&] { ran.push_back("InitValues"); });
    LuaClientForEditor::SetStep(LuaClientForEditor::Step::ControllerFixedStep, [&] { ran.push_back("controllers"); });
    LuaClientForEditor::SetStep(LuaClientForEditor::Step::SkillFixedStep, [&] { ran.push_back("skills"); });
    // The editor client starts from this script, and no Main.lua is written here.
    game.Write("Lua/Logic/Guide/GuideSceneEditorMain.lua",
               "guide = 'loaded' function Main() guide = guide .. ' main' end "
               "function Receive(s) received = s end");
    auto host = engine::GameObject::Create("Guide");
    auto* client = host->AddComponent<LuaClientForEditor>();
    ASSERT_NE(LuaClient::GetMainState(), nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"InitValues"}));

    int queued = 0;
    MainThreadActionQueue::Add([&] { ++queued; });
    engine::FrameDriver::RunFrame();
    // The frame alone drained the queue; the test calls neither Process() nor OnUpdate().
    EXPECT_EQ(queued, 1);
    // Frames of 1/60 s reach the first fixed step of 0.02 s in the second frame.
    engine::FrameDriver::RunFrame();
    // Each fixed step: controllers, then skills.
    ASSERT_GE(ran.size(), 3u);
    // Index 0 is still InitValues, so the first fixed step fills 1 and 2. One frame gives 0.0167
    // s, short of 0.02 s; two give 0.033 s.
    EXPECT_EQ(ran[1], "controllers");
    EXPECT_EQ(ran[2], "skills");

    // A JSON object reaches the script as its compact text, while the number passed further down
    // reads as 5.
    client->CallLuaFunc("Receive", nlohmann::json{{"level", 3}});
    script::LuaState* state = LuaClient::GetMainState();
    state->DoString("__r = guide .. '|' .. received");
    lua_getglobal(state->L(), "__r");
    // "loaded" comes from the top level of the script and " main" from Main(), so the text also
    // proves their order.
    EXPECT_STREQ(lua_tostring(state->L(), -1), "loaded main|{\"level\":3}");
    // Popped only after the comparison, because the pointer from lua_tostring holds good only
    // while the string is on the stack.
    lua_pop(state->L(), 1);
    client->CallLuaFunc("Receive", 5);
    state->DoString("__r = tostring(received)");
    lua_getglobal(state->L(), "__r");
    EXPECT_STREQ(lua_tostring(state->L(), -1), "5");
    lua_pop(state->L(), 1);
}

} // namespace

TEST_F(ScriptHostTest, ReleaseScriptsComeFromTheInstalledContentWhenItHoldsMain) {
    coretest::TempDir installed;
    installed.Write("Lua/Main.lua", "origin = 'installed'; function Main() end");
    installed.Write("Lua/Extra.lua", "return 'installed extra'");
    game.Write("Lua/Extra.lua", "return 'game extra'");
    game.Write("Lua/Only.lua", "return 'game only'");
    // Runs later, when a client asks for the folder, so the captured directory must outlive the
    // clients started below.
    LuaConst::releaseLuaDir = [&] { return (installed.path() / "Lua").string(); };

    struct Case {
        bool useReleaseLua;
        const char* origin;
        const char* extra;
    };
    for (const Case& c : {Case{true, "installed", "installed extra"}, Case{false, "game", "game extra"}}) {
        SCOPED_TRACE(c.useReleaseLua);
        LuaConst::useReleaseLua = c.useReleaseLua;
        // This writes the game folder's Main.lua in both cases, so origin tells which of the two
        // copies ran.
        StartClient("origin = 'game'; function Main() end");
        script::LuaState* state = LuaClient::GetMainState();
        // Extra exists in both folders and shows which is searched first. Only exists just in the
        // game folder, so it must be found there even when the installed scripts lead.
        state->DoString("__r = origin .. '|' .. require('Extra') .. '|' .. require('Only')");
        lua_getglobal(state->L(), "__r");
        EXPECT_EQ(std::string(lua_tostring(state->L(), -1)), std::string(c.origin) + "|" + c.extra + "|game only");
        lua_pop(state->L(), 1);
        engine::Object::DestroyImmediate(holder);
    }
}

TEST_F(ScriptHostTest, ReleaseScriptsFallBackToTheGameFolderWithoutAnInstalledMain) {
    coretest::TempDir installed;  // empty: nothing unpacked yet
    // The switch is on, but this folder has no Main.lua, so the client has to take the game's
    // copy.
    LuaConst::releaseLuaDir = [&] { return (installed.path() / "Lua").string(); };
    LuaConst::useReleaseLua = true;
    StartClient("origin = 'game'; function Main() end");
    script::LuaState* state = LuaClient::GetMainState();
    state->DoString("assert(origin == 'game')");
}

TEST_F(ScriptHostTest, TheSocketSwitchDecidesWhetherTheMainStateOpensLuaSocket) {
    for (const bool on : {true, false}) {
        // Set before the client starts, because the libraries are opened while the state is being
        // made; each value gets a new state.
        LuaConst::openLuaSocket = on;
        StartClient();
        script::LuaState* state = LuaClient::GetMainState();
        // Reads package.loaded and does not call require, which could load the modules itself and
        // hide the effect of the switch.
        state->DoString("__open = package.loaded['socket.core'] ~= nil and package.loaded['mime.core'] ~= nil");
        lua_getglobal(state->L(), "__open");
        EXPECT_EQ(lua_toboolean(state->L(), -1) != 0, on);
        lua_pop(state->L(), 1);
        engine::Object::DestroyImmediate(holder.get());
        // Makes sure the first state is gone, so the second pass cannot read its modules.
        ASSERT_EQ(LuaClient::GetMainState(), nullptr);
    }
}
