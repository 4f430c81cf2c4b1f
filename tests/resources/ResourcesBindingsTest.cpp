/*
 * Runs Lua chunks in a fresh state to check that scripts can read and change the path roots and
 * can use the object pools. A failed Lua assert raises an error, which DoString passes on as a C++
 * exception for EXPECT_NO_THROW to report. The roots and the pool manager are shared by the
 * process, so each test resets the one it uses before and after.
 */
#include "resources/ResourcesBindings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "resources/PathUtils.h"
#include "resources/SceneObjectPool.h"
#include "script/Bindings.h"
#include "script/LuaState.h"

#include <gtest/gtest.h>

TEST(ResourcesBindingsTest, ScriptsReadAndChangeTheRoots) {
    PathUtils::ResetRoots();
    script::LuaState state;
    BindPathsAndPools(state.L());
    EXPECT_NO_THROW(state.DoString(R"(
        assert(PathUtils.obbName == "main.")
        assert(PathUtils.assetBundleRoot == PathUtils.versoinRoot .. "AssetBundle/")
        PathUtils.SetVersoinRoot("C:\\v\\")
        assert(PathUtils.versoinRoot == "C:/v/")
        assert(PathUtils.GetAssetBundlePath("x") == "C:/v/AssetBundle/x")
        assert(PathUtils.GetVersionPath("zip.json") == "C:/v/zip.json")
        PathUtils.saveDataPath = "/saves/"
        PathUtils.Init()
    )"));
    // Reading the value back in C++ shows that the script's assignment reached the real setting
    // and that the later Init did not overwrite it.
    EXPECT_EQ(PathUtils::saveDataPath(), "/saves/");
    PathUtils::ResetRoots();
}

TEST(ResourcesBindingsTest, ScriptsPoolSceneObjects) {
    ObjectPoolManager::ResetInstance();
    engine::Ref<engine::GameObject> tmpl = engine::GameObject::Create("Coin");
    script::LuaState state;
    // This chunk also uses Vector3 and a GameObject, so the engine bindings are needed besides
    // those for paths and pools.
    script::BindEngine(state.L());
    BindPathsAndPools(state.L());
    lua_State* L = state.L();
    script::Stack<engine::Ref<engine::GameObject>>::Push(L, tmpl);
    // Takes the pushed template off the stack and names it coin, which must exist before the chunk
    // calls CreatePool.
    lua_setglobal(L, "coin");
    // SetCapacity makes two objects at once, and a and b empty the pool. As b goes back before a,
    // the next Get returns a, whose userData still has hp = 3 because it belongs to the wrapper.
    EXPECT_NO_THROW(state.DoString(R"(
        local m = ObjectPoolManager.GetInstance()
        local pool = m:CreatePool("coins", coin)
        local created = 0
        pool.onCreateCall = function(w) created = created + 1 end
        pool:SetCapacity(2, 10)
        assert(pool.poolSize == 2 and created == 2)
        assert(#pool.availableObjStack == 2)
        local a = m:Get("coins")
        local b = m:Get("coins")
        assert(a._go ~= nil and b._go ~= nil)
        a.userData = { hp = 3 }
        m:Release("coins", b)
        m:Release("coins", a)
        local again = m:Get("coins")
        assert(again.userData.hp == 3)          -- last released first, with its script value
        assert(m:GetPool("coins") ~= nil and m:GetPool("nope") == nil)
        assert(m:Get("nope") == nil)
        local moved = pool:NextAvailableObject(Vector3.New(1, 2, 3))
        m:DestroyPool("coins")
        assert(m:GetPool("coins") == nil)
        local w = PoolSceneObject.New()
        assert(w._go == nil and w.userData == nil)
    )"));
    ObjectPoolManager::ResetInstance();
    engine::Lifecycle::DestroyAll(true);
    engine::SceneManager::Reset();
}
