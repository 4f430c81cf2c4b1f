#pragma once
#include <lua.hpp>

// The skills folder's Lua face: the skill data enumerations, the record views, Skill,
// SkillManager, CustomCurveCfg and RoleSkeleton.
void BindSkills(lua_State* L);
