#pragma once
// Loads assets named by resource path ("Assets/UI/Common/icon.png") out of asset bundles,
// synchronously or through a pipeline of asynchronous bundle-file reads (at most 10 in
// flight, every dependency of a bundle fetched before the bundle is handed over). Owns the
// resource map ("ResourceMap.json") and the bundle manifest. Release mode only: in editor
// mode every load returns null and no asynchronous load calls back.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Callback.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "resources/ResourceCache.h"

class ResourceNode;

struct ResourceInfo {
    std::string resourceName;
    std::string resourcePath;
    std::string assetBundleName;
};

struct DependenceInfo {
    std::string assetbundleName;
    std::vector<std::string> depenAssetsList;
};

// One bundle file being read; requests for the same file share one processor's chain.
class AssetProcessor {
public:
    std::string assetBundelName;
    Callback<engine::AssetBundle*> callback;
    std::shared_ptr<engine::AssetBundleCreateRequest> request;
};

// One main bundle and its dependencies, waiting for the files still to arrive.
class ResourceRequest {
public:
    std::string assetBundelName;
    engine::Ref<engine::AssetBundle> mainBundle;
    std::optional<BundleCacheList> depenBundles;
    int loadingDeepCount = 0;
    Callback<engine::AssetBundle*> allAssetLoadedCall;

    void OnAssetLoaded(engine::AssetBundle* bundle);
};

class ResourceHelper {
public:
    static constexpr int maxConcurrent = 10;

    static ResourceHelper* GetInstance();
    // Drops the instance (maps, manifest, pipeline); for hosts and tests.
    static void ResetInstance();

    bool UseReleaseResource() const;
    // Reads the map and the manifest and subscribes Update to the per-frame chain. A file
    // that cannot be read, or a path or bundle listed twice, raises std::runtime_error.
    bool Setup();

    // The bundle of a resource path; nothing for an unknown path (after the map's warning).
    std::optional<std::string> ResPathToABName(const std::string& resPath);
    // Null depenNames checks only the bundle file.
    bool CheckFilesExist(const std::string& assetBundleName, const std::vector<std::string>* depenNames);
    bool IsValidResource(const std::string& resPath);
    // Null after the warning "Can not find asset bundle path in resource map by path:<path>".
    const ResourceInfo* GetResourceInfo(const std::string& resPath);
    std::vector<std::string> GetDependenciesNames(const std::string& assetBundleName);

    // ---- synchronous loads ----
    engine::Object* Load(const std::string& resourcePath, ResourceNode* resNode, const engine::TypeInfo* type);
    template <class T>
    T* Load(const std::string& resourcePath, ResourceNode* resNode = nullptr) {
        return static_cast<T*>(Load(resourcePath, resNode, &T::StaticType()));
    }
    engine::GameObject* LoadTemplate(const std::string& resourcePath, ResourceNode* resNode = nullptr);
    engine::GameObject* LoadSceneObject(const std::string& resourcePath, ResourceNode* resNode = nullptr);
    engine::GameObject* LoadSceneObject(const std::string& resourcePath, const engine::Vector3& position,
                                        const engine::Quaternion& rotation, ResourceNode* resNode = nullptr);
    engine::Material* LoadMaterial(const std::string& resourcePath);
    engine::Texture2D* LoadTexture(const std::string& resourcePath, ResourceNode* node = nullptr);
    engine::Sprite* LoadSprite(const std::string& resourcePath, ResourceNode* resNode = nullptr);
    void LoadShader(const std::string& path);
    engine::Object* LoadSubAsset(const std::string& resourcePath, const std::string& subAssetName, ResourceNode* resNode,
                                 const engine::TypeInfo* type);
    template <class T>
    T* LoadSubAsset(const std::string& resourcePath, const std::string& subAssetName, ResourceNode* resNode = nullptr) {
        return static_cast<T*>(LoadSubAsset(resourcePath, subAssetName, resNode, &T::StaticType()));
    }
    std::vector<engine::Object*> LoadAllAssets(const std::string& resourcePath, ResourceNode* resNode,
                                               const engine::TypeInfo* type);
    // "key:value" lines. A missing text asset, a line without ':' or a repeated key raises
    // std::runtime_error.
    std::map<std::string, std::string> LoadTextAssetToDic(const std::string& resourcePath);
    engine::AssetBundle* LoadLevelAssetBundle(const std::string& resourcePath);

    // ---- asynchronous loads ----
    void LoadObjectAsync(const std::string& resourcePath, const Callback<engine::Object*, engine::AssetBundle*>& resourceLoadedCall);
    void LoadAsync(const std::string& resourcePath, const engine::TypeInfo* type,
                   const Callback<engine::Object*, engine::AssetBundle*>& resourceLoadedCall);
    void LoadSceneObjectAsync(const std::string& resourcePath, bool addResNode,
                              const Callback<engine::GameObject*>& resourceLoadedCall);
    void LoadSceneObjectAsync(const std::string& resourcePath, const engine::Vector3& position,
                              const engine::Quaternion& rotation, bool addResNode,
                              const Callback<engine::GameObject*>& resourceLoadedCall);
    void LoadLevelAssetBundleAsync(const std::string& resourcePath, const Callback<engine::AssetBundle*>& call);
    void Update();
    void KillAllRequest();
    void RemoveRefWithResPath(const std::string& resPath);

    // ---- shared by the loads ----
    // Takes one reference on the bundle (reading it and its dependencies when not cached).
    engine::AssetBundle* LoadMainAssetBundle(const std::string& assetBundleName);
    void LoadMainAssetBundleAsync(const std::string& assetBundleName, const Callback<engine::AssetBundle*>& call);

    std::unordered_map<std::string, ResourceInfo> resourceMap;
    std::unordered_map<std::string, DependenceInfo> depenMap;
    engine::Ref<engine::AssetBundleManifest> assetBundleManifest;
    std::deque<std::shared_ptr<AssetProcessor>> waitingProcessorQueue;
    std::vector<std::shared_ptr<AssetProcessor>> loadingProcessorList;
    static inline std::vector<std::shared_ptr<ResourceRequest>> resourceRequestList;

private:
    ResourceHelper();
    friend struct std::default_delete<ResourceHelper>;
    ~ResourceHelper();

    void Enqueue(const std::shared_ptr<AssetProcessor>& processor);
    void Start(const std::shared_ptr<AssetProcessor>& processor);
    void OnProcessorDone(const std::shared_ptr<AssetProcessor>& processor);
    void InstantiateArrived(engine::Object* asset, engine::AssetBundle* bundle, bool place, const engine::Vector3& position,
                            const engine::Quaternion& rotation, bool addResNode, const Callback<engine::GameObject*>& call);
    engine::AssetBundle* ReadBundleNow(const std::string& assetBundleName);
};
