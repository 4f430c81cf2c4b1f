/*
 * Describes the skills folder to the framework as a record of functions. Building it only stores
 * them; types, startup, binders and hooks take effect when the framework calls each one.
 */
#include "skills/SkillsModule.h"

#include "actors/CameraController.h"
#include "core/LuaClientForEditor.h"
#include "skills/Skill.h"
#include "skills/SkillBindings.h"
#include "skills/SkillManager.h"
#include "skills/SkillSceneComponents.h"

FrameworkModule SkillsModule() {
    FrameworkModule m;
    m.name = "skills";
    m.registerTypes = [] { RegisterSkillTypes(); };
    m.startSteps = {{GameManager::StartStep::Skills, [] { SkillManager::GetInstance()->Init(); }}};
    m.binders = {{"skills", &BindSkills}};
    // Managers are fetched inside the lambdas, at call time, so the hooks keep no pointer to an
    // instance.
    m.install = [] {
        // Camera effects of skills go to the battle camera.
        SkillActorHooks& hooks = SkillActorHooks::Get();
        hooks.doShake = [](engine::Vector2 power, float time, int priority, int ease) {
            // The hook takes an integer priority, while the camera stores it as a float.
            CameraController::GetInstance()->DoShake(power, time, static_cast<float>(priority), ease);
        };
        hooks.doAction = [](engine::Vector3 times, float dist, float height, float pitch) {
            CameraController::GetInstance()->DoAction(times, dist, height, pitch);
        };
        SkillManager::AddGizmoStage();
        LuaClientForEditor::SetStep(LuaClientForEditor::Step::SkillFixedStep, [] { SkillManager::GetInstance()->FixedStep(); });
    };
    return m;
}
