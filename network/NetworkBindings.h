#pragma once
// Puts NetworkManager, Network.IMessage, Network.ProtoMessage and DisType into a script state.
struct lua_State;

void BindNetwork(lua_State* L);
