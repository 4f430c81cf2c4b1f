#pragma once
// The Lua face of the bundle pipeline: ResourceHelper, ResourceCache, BundleCache,
// ResourceNode, SceneLoader, SceneEffectManager, AutoDestroyer and GameHelper.AddDestoryCall
// (the engine asset types' methods are bound with the engine, script/engine/assets/).
#include <lua.hpp>

// Engine component and asset types of this folder, so scene files and scripts can name them. Idempotent.
void RegisterBundleTypes();
void BindBundles(lua_State* L);
