/*
 * Describes the actors folder to the framework as one record: type registration, Lua binders,
 * start steps that initialise both managers, and an install hook for the editor client.
 */
#include "actors/ActorsModule.h"

#include "actors/ActorsBindings.h"
#include "actors/CameraController.h"
#include "actors/ControllerManager.h"
#include "actors/RVOManager.h"
#include "actors/Scenery.h"
#include "core/LuaClientForEditor.h"

void RegisterActorTypes() {
    RegisterCameraTypes();
    RegisterSceneryTypes();
}

FrameworkModule ActorsModule() {
    FrameworkModule m;
    m.name = "actors";
    m.registerTypes = [] { RegisterActorTypes(); };
    m.binders = {{"rvo", &BindRVOSimulator}, {"actors", &BindActors}};
    m.startSteps = {{GameManager::StartStep::Controllers, [] { ControllerManager::GetInstance()->Init(); }},
                    {GameManager::StartStep::RVO, [] { RVOManager::GetInstance()->Init(); }}};
    // Installing only stores the callbacks. Each one looks up the manager when its step runs, so
    // installing does not itself call GetInstance.
    m.install = [] {
        LuaClientForEditor::SetStep(LuaClientForEditor::Step::InitValues, [] { ControllerManager::GetInstance()->InitValues(); });
        LuaClientForEditor::SetStep(LuaClientForEditor::Step::ControllerFixedStep,
                                    [] { ControllerManager::GetInstance()->FixedStep(); });
    };
    return m;
}
