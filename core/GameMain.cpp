/*
 * Passes the engine's callbacks on to GameManager, from one chosen instance. The first Start
 * claims the static Live reference, keeps its object across scene loads, and lets InitGame publish
 * the flags and start the manager. The engine callbacks after that check IsLive first, so a second
 * copy neither drives a frame nor runs the quit sequence.
 */
#include "core/GameMain.h"

#include "core/GameHelper.h"
#include "core/GameManager.h"
#include "core/LuaConst.h"
#include "core/ProfilerTools.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"

#include <exception>

const engine::TypeInfo& GameMain::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<GameMain, engine::Behaviour>("GameMain")
                                              .Field("useReleaseResource", &GameMain::useReleaseResource)
                                              .Field("versionRoot", &GameMain::versionRoot)
                                              .Field("useReleaseLua", &GameMain::useReleaseLua)
                                              .Field("delayMsg", &GameMain::delayMsg)
                                              .Field("forceNotch", &GameMain::forceNotch)
                                              .Field("enableHotUpdate", &GameMain::enableHotUpdate);
    return type;
}

engine::Ref<GameMain>& GameMain::Live() {
    static engine::Ref<GameMain> live;
    return live;
}

GameMain* GameMain::Get() { return Live().get(); }

bool GameMain::IsLive() const { return Live().get() == this; }

void GameMain::Start() {
    if (Live()) return;
    // Claimed before InitGame, because GameManager finds this component and its flags through
    // Get().
    Live() = engine::Ref<GameMain>(this);
    engine::Object::DontDestroyOnLoad(gameObject());
    if (engine::GameObject* events = engine::GameObject::Find("EventSystem"))
        engine::Object::DontDestroyOnLoad(events);
    InitGame();
}

void GameMain::InitGame() {
    const bool editor = engine::Application::isEditor();
    if (!editor) {
        useReleaseResource = true;
        useReleaseLua = true;
        LuaConst::useReleaseConfig = true;
    }
    // Published before GameManager starts: LuaClient later picks its script folder by
    // LuaConst::useReleaseLua. In the editor the component's own values go through unchanged.
    LuaConst::useReleaseResource = useReleaseResource;
    LuaConst::useReleaseLua = useReleaseLua;
    if (editor && !versionRoot.empty()) GameManager::SetVersionRoot(versionRoot);

    // Both canvases must exist. If either is missing, the manager is not started, so neither the
    // splash nor the scripts come up.
    if (!engine::GameObject::Find("UI/Canvas") || !engine::GameObject::Find("UI/CanvasForward")) {
        engine::Debug::LogError("Can't find UICanvas");
        return;
    }
    GameManager::GetInstance()->Start();
}

void GameMain::OnDestory() { GameManager::GetInstance()->OnDestory(); }

void GameMain::Update() {
    if (!IsLive()) return;
    ProfilerTools::FrameBegin();
    // An exception ends the rest of this frame's OnUpdate, including its key check, but is logged
    // here so that the next frame runs again.
    try {
        GameManager::GetInstance()->OnUpdate();
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    } catch (...) {
        engine::Debug::LogError("unknown error in the per-frame cycle");
    }
}

void GameMain::LateUpdate() {
    if (IsLive()) GameManager::GetInstance()->OnAfterUpdate();
}

void GameMain::FixedUpdate() {
    if (IsLive()) GameManager::GetInstance()->OnFixedStep();
}

void GameMain::OnApplicationQuit() {
    if (!IsLive()) return;
    // The scripts are told last, after the UpdateFinish and NetworkDestroy slots have run.
    GameManager::RunQuitStep(GameManager::QuitStep::UpdateFinish);
    GameManager::GetInstance()->OnDestory();
    GameHelper::CallLuaFunction("LuaGame.OnApplicationQuit", "");
}

void GameMain::OnDestroy() {
    // Destroying an inert copy must not clear the reference. Once the live one is gone, the next
    // GameMain to start can claim it.
    if (IsLive()) Live().reset();
}
