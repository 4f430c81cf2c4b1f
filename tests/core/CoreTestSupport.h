#pragma once
// Shared set-up of the start-up tests: a clean engine, framework and script host per test,
// and a temporary game folder to write scenes, resources and scripts into.
#include "core/CoreBindings.h"
#include "core/CustomKeyEvent.h"
#include "core/GameManager.h"
#include "core/LuaClient.h"
#include "core/LuaClientForEditor.h"
#include "core/LuaConst.h"
#include "core/MainThreadActionQueue.h"
#include "core/Singleton.h"
#include "core/SplashUI.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "script/Bindings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace coretest {

namespace fs = std::filesystem;

using testsupport::TempDir;

// The start scene of a game: the GameMain object, the two canvases and the event system.
inline std::string MainScene(bool withCanvas = true, const std::string& gameMainMembers = "") {
    std::string ui = withCanvas ? R"({"name": "UI", "children": [{"name": "Canvas"}, {"name": "CanvasForward"}]},)"
                                : R"({"name": "UI", "children": [{"name": "CanvasForward"}]},)";
    return R"({"name": "Main", "roots": [)" + ui + R"({"name": "EventSystem"},
        {"name": "GameMain", "components": [{"type": "GameMain")" +
           (gameMainMembers.empty() ? "" : ", " + gameMainMembers) + R"(}]}]})";
}

// Whether any record of `level` contains `part` (script errors carry a traceback after the text).
inline bool LogHas(const engine::CaptureSink& log, engine::LogLevel level, const std::string& part) {
    for (const auto& r : log.Records())
        if (r.level == level && r.text.find(part) != std::string::npos) return true;
    return false;
}

// The hook calls a test script kept in its global list `calls`, joined by spaces.
inline std::string ScriptCalls() {
    script::LuaState* state = LuaClient::GetMainState();
    state->DoString("__calls = table.concat(calls, ' ')");
    lua_getglobal(state->L(), "__calls");
    std::string s = lua_tostring(state->L(), -1);
    lua_pop(state->L(), 1);
    return s;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        RegisterCoreTypes();
        script::Bindings::Register("core", &BindCore);
        engine::Resources::SetRoot((game.path() / "Resources").string());
        LuaConst::luaDir = (game.path() / "Lua").string();
        input = std::make_shared<engine::ScriptedInput>();
        engine::Input::SetSource(input);
    }
    void TearDown() override { Reset(); }

    void Reset() {
        // Hooks first: they may capture a finished test's locals, and the shutdown below runs
        // the quit sequence.
        GameManager::ClearSteps();
        LuaClientForEditor::ClearSteps();
        GameManager::GetInstance()->updateDelegate.Clear();
        GameManager::GetInstance()->afterUpdateDelegate.Clear();
        GameManager::GetInstance()->fixedStepDelegate.Clear();
        GameManager::GetInstance()->androidHomeDelegate.Clear();
        engine::FrameDriver::Reset();
        engine::Input::Reset();
        engine::Application::Reset();
        engine::Screen::Reset();
        engine::Resources::UnloadAll();
        GameManager::ResetInstance();
        GameManager::ClearSteps();
        LuaClientForEditor::ClearSteps();
        Singleton<SplashUI>::ResetInstance(nullptr);
        MainThreadActionQueue::Clear();
        LuaConst::useReleaseResource = LuaConst::useReleaseLua = LuaConst::useReleaseConfig = false;
        LuaConst::scriptArgs.clear();
        LuaConst::openLuaSocket = true;
        LuaConst::releaseLuaDir = nullptr;
        GameManager::resourceCheck = false;
        GameManager::cameraScale = 1.0f;
        GameManager::matchWidthOrHeight = 0.0f;
        GameManager::screenHeight = 1440;
        GameManager::screenWidth = 0;
    }

    void SetEditor(bool editor) {
        engine::Application::SetPlatform(editor ? engine::RuntimePlatform::LinuxEditor
                                                : engine::RuntimePlatform::Android);
    }

    // Writes and loads the start scene.
    void LoadMain(const std::string& sceneText) {
        game.Write("Scenes/Main.scene", sceneText);
        engine::SceneManager::RegisterScene("Main", (game.path() / "Scenes" / "Main.scene").string());
        ASSERT_TRUE(engine::SceneManager::LoadScene("Main").IsValid());
    }

    TempDir game;
    std::shared_ptr<engine::ScriptedInput> input;
};

} // namespace coretest
