#pragma once
// Layout components, LayoutRebuilder and LayoutUtility for scripts (called by BindUI).
#include <lua.hpp>

namespace script {
void BindUILayout(lua_State* L);
}  // namespace script
