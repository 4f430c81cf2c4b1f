#include "skills/SkillBindings.h"

#include "script/Binding.h"
#include "skills/SkillEnums.h"

void BindSkills(lua_State* L) {
    ForEachSkillEnum([L]<class E>(const char* name) { script::Enum<E>(L, name); });
}
