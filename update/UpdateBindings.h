#pragma once
// The Lua face of the install and update classes: Zip, ZipFileList, UpdateManager, NotiConst,
// HttpRequest and the progress view.
struct lua_State;

void BindUpdate(lua_State* L);
