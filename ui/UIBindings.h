#pragma once
#include <initializer_list>

struct lua_State;

// Callback types scripts build from functions (UIExpand.TableView.CellCall(f) is f, checked),
// put into the named class table.
void AddCallbackTypes(lua_State* L, const char* owner, std::initializer_list<const char*> names);

// UIExpand.TableView and its cell, ButtonEx, DragButtonEx, EventTriggerListener, the event data
// listeners get, and GameHelper's interface operations.
void BindUIExpand(lua_State* L);
