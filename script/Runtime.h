#pragma once
// Internal to the script layer: registry keys and set-up steps shared by its sources.
#include <lua.hpp>

namespace script::detail {

// Registry keys (addresses of these objects, as light userdata).
extern const char kStateLinkKey;
extern const char kOwnerKey;
extern const char kPointerCacheKey;
extern const char kEngineCacheKey;
extern const char kClassMakerKey;
extern const char kGcMetaKey;
extern const char kEqKey;
extern const char kValueMetaKeys[];

void PushRegistry(lua_State* L, const void* key);  // pushes registry[key]
void SetRegistry(lua_State* L, const void* key);   // registry[key] = pop()

// LuaState's construction steps.
void InstallObjectSupport(lua_State* L);  // caches, IsNull
void InstallValueTypes(lua_State* L);     // Vector2 ... Rect

}  // namespace script::detail
