#pragma once
// The script face of the storage roots (PathUtils) and the scene-object pools
// (ObjectPoolManager, SceneObjectPool, PoolSceneObject).
struct lua_State;

void BindPathsAndPools(lua_State* L);
