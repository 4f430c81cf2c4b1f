#pragma once
// The interface classes for scripts: RectTransform, Canvas, Graphic, Image, Text, Selectable
// and Button as class tables (so `go:GetComponent(Image)` works), their methods beyond the
// described members, their enumerations, and the click event (`button.onClick`).
// Part of the engine bindings (BindEngine calls it).
#include <lua.hpp>

namespace script {

void BindUI(lua_State* L);

}  // namespace script
