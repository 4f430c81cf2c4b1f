/*
 * Exposes bundle loading, the bundle cache, resource nodes and scene loading to Lua. BindBundles
 * first registers the engine types through RegisterBundleTypes, then runs one binding function per
 * group of classes on the same Lua state. Many entries bind a C++ method directly; small lambdas
 * step in where an overload has to be chosen, an optional argument filled in or a null handled,
 * and they keep no state of their own.
 */
#include "resources/BundleBindings.h"

#include "core/GameHelper.h"
#include "resources/GameHelperResources.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/core/Transform.h"
#include "resources/AutoDestroyer.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceHelper.h"
#include "resources/ResourceNode.h"
#include "resources/SceneEffectManager.h"
#include "resources/SceneLoader.h"
#include "resources/SceneObjectGatherer.h"
#include "resources/SceneObjectInfo.h"
#include "script/Binding.h"

using engine::AssetBundle;
using engine::GameObject;
using engine::Object;
using engine::Quaternion;
using engine::Vector3;

// Needs no Lua state, so it can run before or without BindBundles. A repeated call builds nothing
// new for AutoDestroyer, whose StaticType keeps its description in a static local and returns the
// same one afterwards.
void RegisterBundleTypes() {
    engine::RegisterAssetTypes();
    ResourceNode::StaticType();
    AutoDestroyer::StaticType();
    SceneObjectGatherer::StaticType();
    SceneObjectInfo::StaticType();
}

namespace {

using RH = ResourceHelper;

// Some names are registered more than once with different parameter lists: LoadSceneObject takes a
// path, a path and a node, or a path, position, rotation and node. These forms are lambdas because
// a plain member pointer can neither pick an overload nor fill in a default argument. Scripts see
// the lambda's signature, so a parameter added in C++ has to be added here too.
void BindResourceHelper(lua_State* L) {
    script::Class<RH>(L, "ResourceHelper")
        .StaticMethod("GetInstance", &RH::GetInstance)
        .Method("UseReleaseResource", &RH::UseReleaseResource)
        .Method("Setup", &RH::Setup)
        .Method("ResPathToABName", [](RH& rh, std::optional<std::string> path) -> std::optional<std::string> {
            if (!path) return std::nullopt;  // a null path: null, without the map's warning
            // An unknown path gives null as well, but only after GetResourceInfo has logged its
            // warning.
            return rh.ResPathToABName(*path);
        })
        .Method("CheckFilesExist", [](RH& rh, const std::string& name, std::optional<std::vector<std::string>> deps) {
            // A missing list becomes a null pointer, which limits the check to the main bundle
            // file. The pointer refers to this call's own argument, so CheckFilesExist must not
            // keep it.
            return rh.CheckFilesExist(name, deps ? &*deps : nullptr);
        })
        .Method("IsValidResource", &RH::IsValidResource)
        .Method("LoadTemplate", [](RH& rh, const std::string& path) { return rh.LoadTemplate(path); })
        .Method("LoadTemplate", [](RH& rh, const std::string& path, ResourceNode* node) { return rh.LoadTemplate(path, node); })
        .Method("LoadSceneObject", [](RH& rh, const std::string& path) { return rh.LoadSceneObject(path); })
        .Method("LoadSceneObject", [](RH& rh, const std::string& path, ResourceNode* node) { return rh.LoadSceneObject(path, node); })
        .Method("LoadSceneObject", [](RH& rh, const std::string& path, Vector3 pos, Quaternion rot, ResourceNode* node) {
            return rh.LoadSceneObject(path, pos, rot, node);
        })
        .Method("LoadMaterial", &RH::LoadMaterial)
        .Method("LoadTexture", [](RH& rh, const std::string& path, ResourceNode* node) { return rh.LoadTexture(path, node); })
        .Method("LoadSprite", [](RH& rh, const std::string& path, ResourceNode* node) { return rh.LoadSprite(path, node); })
        .Method("LoadShader", &RH::LoadShader)
        .Method("LoadTextAssetToDic", &RH::LoadTextAssetToDic)
        .Method("LoadLevelAssetBundle", &RH::LoadLevelAssetBundle)
        .Method("LoadObjectAsync", [](RH& rh, const std::string& path, Callback<Object*, AssetBundle*> call) {
            rh.LoadObjectAsync(path, call);
        })
        .Method("LoadSceneObjectAsync", [](RH& rh, const std::string& path, bool addResNode, Callback<GameObject*> call) {
            // With addResNode false the new object gets no ResourceNode here, so the script has to
            // give the bundle reference back itself, for example with RemoveRefWithResPath.
            rh.LoadSceneObjectAsync(path, addResNode, call);
        })
        .Method("LoadSceneObjectAsync",
                [](RH& rh, const std::string& path, Vector3 pos, Quaternion rot, bool addResNode, Callback<GameObject*> call) {
                    rh.LoadSceneObjectAsync(path, pos, rot, addResNode, call);
                })
        .Method("LoadLevelAssetBundleAsync", [](RH& rh, const std::string& path, Callback<AssetBundle*> call) {
            rh.LoadLevelAssetBundleAsync(path, call);
        })
        .Method("Update", &RH::Update)
        .Method("KillAllRequest", &RH::KillAllRequest)
        .Method("RemoveRefWithResPath", &RH::RemoveRefWithResPath);
}

void BindCache(lua_State* L) {
    // bundleName is read-only because the cache uses it as the key when it removes the entry.
    // refCount is writable, but setting it bypasses RemoveBundelRef: writing 0 neither unloads the
    // bundle nor drops the entry, and later releases return early on the zero count.
    script::Class<BundleCache>(L, "BundleCache")
        .Property("assetBundle", [](const BundleCache& c) { return c.assetBundle.get(); })
        .Field("refCount", &BundleCache::refCount)
        .ReadOnlyField("bundleName", &BundleCache::bundleName)
        .Method("AddDepenBundle", [](BundleCache& c, BundleCachePtr dep) { c.AddDepenBundle(dep); })
        .Method("RemoveDepenBundleRef", &BundleCache::RemoveDepenBundleRef);
    script::Class<ResourceCache>(L, "ResourceCache")
        .StaticMethod("GetBundle", &ResourceCache::GetBundle)
        .StaticMethod("AddBundelRef", &ResourceCache::AddBundelRef)
        .StaticMethod("AddBundelDepenRef", [](AssetBundle* bundle) { return ResourceCache::AddBundelDepenRef(bundle, std::nullopt); })
        .StaticMethod("AddBundelDepenRef", [](AssetBundle* bundle, std::optional<BundleCacheList> list) {
            // A list given by the script replaces the entry's dependency list, even when it is
            // empty. The form above passes no list and so leaves the existing one in place.
            return ResourceCache::AddBundelDepenRef(bundle, std::move(list));
        })
        .StaticMethod("RemoveBundelRef", [](const std::string& name, int cnt) { ResourceCache::RemoveBundelRef(name, cnt); })
        .StaticMethod("RemoveBundelRef", [](BundleCachePtr cache, int cnt) { ResourceCache::RemoveBundelRef(cache, cnt); })
        .StaticMethod("GetCacheCount", &ResourceCache::GetCacheCount)
        .StaticMethod("GetDict", [] {
            // Scripts get a snapshot: adding or removing names in it does not change the cache.
            // The entries themselves are shared with the cache, and the map sorts them by name, so
            // the entering order is lost.
            std::map<std::string, BundleCachePtr> out;
            for (const auto& [name, cache] : ResourceCache::GetDict().entries()) out[name] = cache;
            return out;
        })
        .StaticMethod("DumpCacheInfo", &ResourceCache::DumpCacheInfo)
        .StaticMethod("AddGlobalCache", &ResourceCache::AddGlobalCache)
        .StaticMethod("RemoveGlobalCache", &ResourceCache::RemoveGlobalCache);
}

void BindNode(lua_State* L) {
    // Assigning onDestroyCall replaces the stored callback as a whole; AddDestroyCall is the entry
    // for a script that wants to leave earlier callbacks alone.
    script::Class<ResourceNode>(L, "ResourceNode")
        .Method("AddAssetRef", &ResourceNode::AddAssetRef)
        .Method("RemoveAssetRef", &ResourceNode::RemoveAssetRef)
        .Method("AddDestroyCall", [](ResourceNode& n, Callback<> call) { n.AddDestroyCall(call); })
        .Property("onDestroyCall", [](const ResourceNode& n) { return n.onDestroyCall; },
                  [](ResourceNode& n, Callback<> call) { n.onDestroyCall = call; })
        .Method("LoadObject", &ResourceNode::LoadObject)
        .Method("LoadSceneObject", &ResourceNode::LoadSceneObject)
        .Method("LoadSprite", &ResourceNode::LoadSprite)
        .Method("LoadSubSprite", &ResourceNode::LoadSubSprite)
        .Method("LoadObjectAsync", [](ResourceNode& n, const std::string& p, Callback<Object*> c) { n.LoadObjectAsync(p, c); })
        .Method("LoadSpriteAsync", [](ResourceNode& n, const std::string& p, Callback<engine::Sprite*> c) { n.LoadSpriteAsync(p, c); })
        .Method("LoadTextureAsync",
                [](ResourceNode& n, const std::string& p, Callback<engine::Texture2D*> c) { n.LoadTextureAsync(p, c); })
        .Method("LoadSceneObjectAsync",
                [](ResourceNode& n, const std::string& p, Callback<GameObject*> c) { n.LoadSceneObjectAsync(p, c); });
}

void BindScenes(lua_State* L) {
    // The asynchronous forms take the finish callback before the progress callback, and the latter
    // receives a float.
    script::Class<SceneLoader>(L, "SceneLoader")
        .StaticMethod("LoadScene", &SceneLoader::LoadScene)
        .StaticMethod("LoadSceneAdd", &SceneLoader::LoadSceneAdd)
        .StaticMethod("LoadAssetBundle", &SceneLoader::LoadAssetBundle)
        .StaticMethod("LoadSceneAsync", [](const std::string& name, Callback<> finish, Callback<float> update) {
            SceneLoader::LoadSceneAsync(name, finish, update);
        })
        .StaticMethod("LoadSceneAsyncAdd", [](const std::string& name, Callback<> finish, Callback<float> update) {
            SceneLoader::LoadSceneAsyncAdd(name, finish, update);
        })
        .StaticMethod("DeacitveScene", &SceneLoader::DeacitveScene);
    script::Class<SceneEffectManager>(L, "SceneEffectManager")
        .StaticField("hideObjectDistance", &SceneEffectManager::hideObjectDistance)
        .StaticMethod("Reset", &SceneEffectManager::Reset)
        .StaticMethod("RefreshByCenterPos", [](Vector3 center) { SceneEffectManager::RefreshByCenterPos(center); });
    script::Class<AutoDestroyer>(L, "AutoDestroyer").Field("lifeTime", &AutoDestroyer::lifeTime);
    script::Class<GameHelper>(L, "GameHelper").StaticMethod("AddDestoryCall", [](engine::Transform* t, Callback<> call) {
        GameHelperResources::AddDestoryCall(t, call);
    });
}

} // namespace

// Type registration comes first, so the component and asset types are known before a script can
// reach the classes that return them.
void BindBundles(lua_State* L) {
    RegisterBundleTypes();
    BindResourceHelper(L);
    BindCache(L);
    BindNode(L);
    BindScenes(L);
}
