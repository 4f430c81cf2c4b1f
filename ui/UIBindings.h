#pragma once
struct lua_State;

// UIExpand.TableView and its cell, ButtonEx, DragButtonEx, EventTriggerListener, the event data
// listeners get, and GameHelper's interface operations.
void BindUIExpand(lua_State* L);
