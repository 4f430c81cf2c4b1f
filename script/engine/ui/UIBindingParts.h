#pragma once
// Parts of the interface binder (BindUI calls them after its own classes).
#include <lua.hpp>

namespace script {
// Layout components, LayoutRebuilder and LayoutUtility.
void BindUILayout(lua_State* L);
// Font, TextGenerator, TextGenerationSettings, UIVertex, UICharInfo, UILineInfo, VertexHelper,
// BaseMeshEffect / Shadow / Outline, and the text and mesh members of Text and Graphic.
void BindUIText(lua_State* L);
}  // namespace script
