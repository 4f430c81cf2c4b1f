#pragma once
struct lua_State;

// UIExpand.MixText with its link event, and UIExpand.SpriteGraphic.
void BindRichText(lua_State* L);
