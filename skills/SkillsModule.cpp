#include "skills/SkillsModule.h"

#include "skills/SkillBindings.h"

FrameworkModule SkillsModule() {
    FrameworkModule m;
    m.name = "skills";
    m.binders = {{"skills", &BindSkills}};
    return m;
}
