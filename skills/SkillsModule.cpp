#include "skills/SkillsModule.h"

#include "core/LuaClientForEditor.h"
#include "skills/SkillBindings.h"
#include "skills/SkillManager.h"
#include "skills/SkillSceneComponents.h"

FrameworkModule SkillsModule() {
    FrameworkModule m;
    m.name = "skills";
    m.registerTypes = [] { RegisterSkillTypes(); };
    m.startSteps = {{GameManager::StartStep::Skills, [] { SkillManager::GetInstance()->Init(); }}};
    m.binders = {{"skills", &BindSkills}};
    m.install = [] {
        LuaClientForEditor::SetStep(LuaClientForEditor::Step::SkillFixedStep, [] { SkillManager::GetInstance()->FixedStep(); });
    };
    return m;
}
