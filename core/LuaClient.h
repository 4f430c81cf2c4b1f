#pragma once
// The script host client: an engine component that, once added to the GameMain object, creates
// the main script state, binds the exposed classes, runs "Main.lua" and calls its global "Main".
// After each later scene load it calls the global "OnLevelWasLoaded" with the scene's name.
#include "engine/core/Component.h"
#include "script/LuaState.h"

#include <memory>
#include <string>

class LuaClient : public engine::Behaviour {
    ENGINE_OBJECT(LuaClient, engine::Behaviour)

    LuaClient();
    ~LuaClient() override;

    // The live client, or null before one started and after it was torn down.
    static LuaClient* GetInstance();
    // The main state of the live client, or null.
    static script::LuaState* GetMainState();

    script::LuaState* GetLuaState() const { return state_.get(); }

    void Awake() override;
    void OnDestroy() override;

protected:
    // Runs the scripts' start: "Main.lua", then "Main". The editor client runs more before "Main".
    virtual void StartScripts();
    // Runs a script file through the state, logging a script error instead of raising it.
    bool RunFile(const std::string& relativePath);
    void CallMain();

private:
    void OnSceneLoaded(const std::string& sceneName);
    static std::string ScriptFolder();

    std::unique_ptr<script::LuaState> state_;
    std::string scriptDir_;
    bool subscribed_ = false;
};
