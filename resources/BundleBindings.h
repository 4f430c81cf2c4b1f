#pragma once
// The Lua face of the bundle pipeline: ResourceHelper, ResourceCache, BundleCache,
// ResourceNode, SceneLoader, SceneEffectManager, AutoDestroyer, GameHelper.AddDestoryCall and
// the asset types' methods.
#include <lua.hpp>

// Engine component and asset types of this folder, so scene files and scripts can name them. Idempotent.
void RegisterBundleTypes();
void BindBundles(lua_State* L);
