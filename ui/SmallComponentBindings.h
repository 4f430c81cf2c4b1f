#pragma once
struct lua_State;

// UIExpand.UIMask and the small components: changers, grey images and texts, the colour bar,
// the gradient, the text switch and the page snapper.
void BindSmallComponents(lua_State* L);
