/*
 * Runs the guide scene's scripts and steps the subsystems around them through one static table of
 * callbacks, indexed by Step. Code outside fills the table with SetStep; StartScripts and
 * FixedUpdate run the slots. The table belongs to no client, so its contents last until
 * ClearSteps, and InitValues must be set before the scripts start to have an effect.
 */
#include "core/LuaClientForEditor.h"

#include "core/MainThreadActionQueue.h"
#include "engine/core/TypeInfo.h"

#include <array>

namespace {

std::array<std::function<void()>, static_cast<std::size_t>(LuaClientForEditor::Step::Count)>& Steps() {
    static std::array<std::function<void()>, static_cast<std::size_t>(LuaClientForEditor::Step::Count)> steps;
    return steps;
}

void Run(LuaClientForEditor::Step step) {
    const auto& fn = Steps()[static_cast<std::size_t>(step)];
    if (fn) fn();
}

} // namespace

const engine::TypeInfo& LuaClientForEditor::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<LuaClientForEditor, LuaClient>("LuaClientForEditor");
    return type;
}

void LuaClientForEditor::SetStep(Step step, std::function<void()> fn) {
    // Step::Count is 3, one past the last slot, so at() throws std::out_of_range for it instead of
    // writing outside the table.
    Steps().at(static_cast<std::size_t>(step)) = std::move(fn);
}

void LuaClientForEditor::ClearSteps() {
    for (auto& fn : Steps()) fn = nullptr;
}

void LuaClientForEditor::StartScripts() {
    Run(Step::InitValues);
    // InitValues has run by now, so the script file starts from reset values; "Main" is called
    // only if the file ran without error.
    if (RunFile("Logic/Guide/GuideSceneEditorMain.lua")) CallMain();
}

void LuaClientForEditor::Update() {
    if (GetLuaState()) MainThreadActionQueue::Process();
}

void LuaClientForEditor::FixedUpdate() {
    if (!GetLuaState()) return;
    // Controllers step before skills, so a skill step sees this tick's controller results.
    Run(Step::ControllerFixedStep);
    Run(Step::SkillFixedStep);
}

void LuaClientForEditor::CallLuaFunc(std::string_view funcName, const nlohmann::json& param) {
    script::LuaState* state = GetLuaState();
    if (!state) return;
    script::LuaFunction fn = state->GetFunction(funcName);
    // The script receives one string and has to decode the JSON itself.
    if (fn) fn.Call(param.dump());
}

void LuaClientForEditor::CallLuaFunc(std::string_view funcName, int param) {
    script::LuaState* state = GetLuaState();
    if (!state) return;
    script::LuaFunction fn = state->GetFunction(funcName);
    if (fn) fn.Call(param);
}
