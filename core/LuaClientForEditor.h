#pragma once
// The script client of the editor-only guide scene, which carries it itself (the framework
// never adds it). Instead of "Main.lua" it runs "Logic/Guide/GuideSceneEditorMain.lua" after
// resetting the controller registry, then calls "Main"; each frame it drains the main-thread
// queue and each fixed step it steps the controller registry and the skills.
#include "core/LuaClient.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

class LuaClientForEditor : public LuaClient {
    ENGINE_OBJECT(LuaClientForEditor, LuaClient)

    // Work of subsystems built after core/ (ControllerManager.InitValues, ControllerManager.FixedStep,
    // SkillManager.FixedStep); each fills its slot, an empty slot is skipped.
    enum class Step { InitValues, ControllerFixedStep, SkillFixedStep, Count };
    static void SetStep(Step step, std::function<void()> fn);
    static void ClearSteps();

    // Calls the named script function with `param` as JSON text, or with an integer.
    // A missing function is skipped after the binding layer's log line.
    void CallLuaFunc(std::string_view funcName, const nlohmann::json& param);
    void CallLuaFunc(std::string_view funcName, int param);

    void Update() override;
    void FixedUpdate() override;

protected:
    void StartScripts() override;
};
