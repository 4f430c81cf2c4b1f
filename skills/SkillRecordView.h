#pragma once
// The scripts' read-only view of loaded skill records: one userdata per record (the same Lua
// object on every read while it lives), fields fetched on access through the record's field
// list, child lists as fresh arrays of views. Writing a field raises an error: the records
// are shared by every instance of the skill.
#include <memory>

#include <lua.hpp>

#include "script/Stack.h"
#include "skills/SkillData.h"

void PushSkillDataView(lua_State* L, const std::shared_ptr<const SkillData>& data);
void PushSkillDefineView(lua_State* L, const std::shared_ptr<const EBaseDefine>& define);
void PushSkillComponentView(lua_State* L, const std::shared_ptr<const SCDataBase>& component);

// The record behind a view at `idx`, or null when the value is not a view of that kind.
std::shared_ptr<const SkillData> ToSkillDataView(lua_State* L, int idx);
std::shared_ptr<const EBaseDefine> ToSkillDefineView(lua_State* L, int idx);

// Skill data crosses to scripts as its read-only view, and comes back from it.
namespace script {
template <>
struct Stack<std::shared_ptr<const SkillData>> {
    static void Push(lua_State* L, const std::shared_ptr<const SkillData>& d) { PushSkillDataView(L, d); }
    static std::shared_ptr<const SkillData> Check(lua_State* L, int idx) {
        auto d = ToSkillDataView(L, idx);
        if (!d) detail::ArgTypeError(L, idx, "SkillData");
        return d;
    }
    static std::shared_ptr<const SkillData> Get(lua_State* L, int idx) { return ToSkillDataView(L, idx); }
    static bool Is(lua_State* L, int idx) { return ToSkillDataView(L, idx) != nullptr; }
};
}  // namespace script

