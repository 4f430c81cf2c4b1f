/*
 * Turns resource paths into loaded assets by way of asset bundles. Setup reads the resource map
 * and the manifest, after which a path yields a bundle name and an asset name. Synchronous loads
 * go through LoadMainAssetBundle, which reads dependencies first; asynchronous ones create a
 * ResourceRequest whose bundles are read by AssetProcessors, limited in number and topped up by
 * Update. Both end in ResourceCache, where a load takes one reference on the main bundle that has
 * to be given back later. Without release resources the path-based loads do nothing.
 */
#include "resources/ResourceHelper.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/GameMain.h"
#include "core/GameManager.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "resources/ListPool.h"
#include "resources/PathUtils.h"
#include "resources/ResourceNode.h"

using engine::AssetBundle;
using engine::Debug;

namespace {

// The holder is never deleted, so static destruction at exit does not run the helper's destructor;
// ResetInstance is what destroys the helper.
std::unique_ptr<ResourceHelper>& Instance() {
    static auto* instance = new std::unique_ptr<ResourceHelper>();
    return *instance;
}

// Created once per process and shared by Setup and ResetInstance, so that both mean the same
// update subscription.
const CallbackKey& UpdateKey() {
    static const CallbackKey key = CallbackKey::Unique();
    return key;
}

// The error_code overload reports failure instead of throwing, so an unreadable path counts as
// missing; a directory does too.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A bundle name comes from the map or the manifest: it must stay inside the bundle root.
std::optional<std::string> BundleFilePath(const std::string& bundleName) {
    if (!engine::IsSafeEntryName(bundleName)) {
        Debug::LogError("Refused asset bundle name outside the bundle root: " + bundleName);
        return std::nullopt;
    }
    return PathUtils::GetAssetBundlePath(bundleName);
}

// A refused name counts as a missing file.
bool BundleFileExists(const std::string& bundleName) {
    auto path = BundleFilePath(bundleName);
    return path && FileExists(*path);
}

// An entry whose bundle reference tests empty is treated as not cached, so callers read the bundle
// again instead of using a null pointer.
BundleCachePtr LiveCache(const std::string& name) {
    BundleCachePtr cache = ResourceCache::GetBundle(name);
    return cache && cache->assetBundle ? cache : nullptr;
}

// Binary mode keeps line endings as they are on disk. A file that cannot be opened throws, and
// Setup lets that reach its caller.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Could not find file \"" + path + "\"");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return std::move(buffer).str();
}

} // namespace

// ---- ResourceRequest ----

void ResourceRequest::OnAssetLoaded(engine::AssetBundle* bundle) {
    if (!bundle) {
        Debug::LogWarning("Loaded an empty AssetBundle,Main assetbundle name:" + assetBundelName);
        return;
    }
    // A dependency gets its cache reference at once, which keeps it loaded while the request waits
    // for the rest. The main bundle is only remembered here and enters the cache with the last
    // arrival, together with the dependency list.
    if (bundle->name() == assetBundelName) {
        mainBundle = engine::Ref<AssetBundle>(bundle);
    } else {
        BundleCachePtr entry = ResourceCache::AddBundelRef(bundle);
        if (!depenBundles) depenBundles = ListPool<BundleCachePtr>::Get();
        depenBundles->push_back(entry);
    }
    // Arrivals may come in any order; the one that brings the count to 0 finishes the request.
    // With two dependencies the count starts at 3 and goes 2, 1, 0. After KillAllRequest it is -1,
    // so a late arrival makes it -2 and returns here.
    if (--loadingDeepCount != 0) return;
    // The cache entry is made before the callback runs, so a callback that loads from the same
    // bundle finds it. A moved-from optional still counts as holding a list, hence the reset that
    // follows.
    ResourceCache::AddBundelDepenRef(mainBundle.get(), std::move(depenBundles));
    depenBundles.reset();
    auto& list = ResourceHelper::resourceRequestList;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; });
    // The request list may hold the last reference to this object; keep carries it until the
    // callback has returned.
    std::shared_ptr<ResourceRequest> keep;
    if (it != list.end()) {
        keep = *it;
        list.erase(it);
    }
    // The request has already left the list, so a callback that calls KillAllRequest or starts new
    // loads does not touch it.
    if (allAssetLoadedCall) allAssetLoadedCall.Invoke(mainBundle.get());
}

// ---- ResourceHelper: map and manifest ----

ResourceHelper::ResourceHelper() = default;
ResourceHelper::~ResourceHelper() = default;

// Creates the helper on first use and again after ResetInstance. A pointer kept across a reset is
// dangling, so code that runs later should ask again.
ResourceHelper* ResourceHelper::GetInstance() {
    auto& instance = Instance();
    if (!instance) instance.reset(new ResourceHelper());
    return instance.get();
}

void ResourceHelper::ResetInstance() {
    // Nothing in the empty function is meant to run; UpdateKey is what tells the manager which
    // subscription to drop. Without a manager there is none to remove.
    if (Instance() && GameManager::GetInstance())
        GameManager::GetInstance()->RemoveUpdateDelegate(Callback<>(Callback<>::Function([] {}), UpdateKey()));
    Instance().reset();
    // The request list is static and outlives the instance, so it is emptied separately.
    resourceRequestList.clear();
}

// Before the entry component exists the answer is false, which turns the path-based loads off.
bool ResourceHelper::UseReleaseResource() const {
    GameMain* main = GameMain::Get();
    return main && main->useReleaseResource;
}

// Without release resources it returns true at once and leaves the maps, the manifest and the
// update subscription untouched. Otherwise a missing or malformed file throws. The maps are
// cleared first, so after an exception they hold just what was read up to that point and another
// Setup has to succeed before loading.
bool ResourceHelper::Setup() {
    if (!UseReleaseResource()) return true;
    resourceMap.clear();
    // A second Setup reads a map and manifest that may have changed (hot update): start the
    // dependency lists afresh rather than keep lists from the old manifest.
    depenMap.clear();

    const std::string mapPath = PathUtils::GetAssetBundlePath("ResourceMap.json");
    // The false argument turns off the parser's exceptions: bad JSON comes back as a discarded
    // value, which the next line turns into an error naming the file.
    nlohmann::json j = nlohmann::json::parse(ReadWholeFile(mapPath), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("Invalid JSON in \"" + mapPath + "\"");
    // A missing or non-string value becomes an empty string. Two entries without a resourcePath
    // therefore share the empty key and end in the duplicate error below.
    auto text = [](const nlohmann::json& o, const char* key) {
        return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    if (j.contains("infoList") && j["infoList"].is_array()) {
        for (const auto& e : j["infoList"]) {
            ResourceInfo info{text(e, "resourceName"), text(e, "resourcePath"), text(e, "assetBundleName")};
            if (!resourceMap.emplace(info.resourcePath, info).second)
                throw std::runtime_error("An item with the same key has already been added. Key: " + info.resourcePath);
        }
    }
    // Lists stored here take precedence over the manifest, because GetDependenciesNames looks in
    // depenMap first.
    if (j.contains("depenInfoList") && j["depenInfoList"].is_array()) {
        for (const auto& e : j["depenInfoList"]) {
            DependenceInfo info{text(e, "assetbundleName"), {}};
            if (e.is_object() && e.contains("depenAssetsList") && e["depenAssetsList"].is_array())
                for (const auto& d : e["depenAssetsList"])
                    if (d.is_string()) info.depenAssetsList.push_back(d.get<std::string>());
            if (!depenMap.emplace(info.assetbundleName, info).second)
                throw std::runtime_error("An item with the same key has already been added. Key: " + info.assetbundleName);
        }
    }

    const std::string manifestPath = PathUtils::GetAssetBundlePath("AssetBundle");
    AssetBundle* manifestBundle = AssetBundle::LoadFromFile(manifestPath);
    if (!manifestBundle) throw std::runtime_error("Could not load the bundle manifest \"" + manifestPath + "\"");
    assetBundleManifest = engine::Ref<engine::AssetBundleManifest>(
        manifestBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest"));
    // Passing false gives up the bundle while the manifest object loaded from it stays in use;
    // true, as the cache passes, would take that object along.
    manifestBundle->Unload(false);
    if (!assetBundleManifest) throw std::runtime_error("No AssetBundleManifest in \"" + manifestPath + "\"");

    // One subscription however often Setup runs.
    GameManager* gm = GameManager::GetInstance();
    // The lambda asks for the current instance on each call, so it holds no pointer that a reset
    // could leave dangling. The shared key lets the removal below match an earlier subscription
    // even though this lambda is a new object.
    Callback<> update(Callback<>::Function([] { ResourceHelper::GetInstance()->Update(); }), UpdateKey());
    gm->RemoveUpdateDelegate(update);
    gm->AddUpdateDelegate(update);
    return true;
}

// The returned pointer leads into resourceMap and is valid until Setup clears the map. Callers
// that go on to load something copy what they need first.
const ResourceInfo* ResourceHelper::GetResourceInfo(const std::string& resPath) {
    auto it = resourceMap.find(resPath);
    if (it != resourceMap.end()) return &it->second;
    Debug::LogWarning("Can not find asset bundle path in resource map by path:" + resPath);
    return nullptr;
}

std::optional<std::string> ResourceHelper::ResPathToABName(const std::string& resPath) {
    const ResourceInfo* info = GetResourceInfo(resPath);
    if (!info) return std::nullopt;
    return info->assetBundleName;
}

// Answers from depenMap when it can, otherwise asks the manifest and remembers the result, an
// empty list included. Later manifest changes are seen only after Setup has cleared depenMap.
std::vector<std::string> ResourceHelper::GetDependenciesNames(const std::string& assetBundleName) {
    auto it = depenMap.find(assetBundleName);
    if (it != depenMap.end()) return it->second.depenAssetsList;
    std::vector<std::string> deps;
    if (assetBundleManifest) deps = assetBundleManifest->GetAllDependencies(assetBundleName);
    depenMap.emplace(assetBundleName, DependenceInfo{assetBundleName, deps});
    return deps;
}

bool ResourceHelper::CheckFilesExist(const std::string& assetBundleName, const std::vector<std::string>* depenNames) {
    if (!BundleFileExists(assetBundleName)) {
        Debug::LogWarning("Missing File:" + assetBundleName);
        return false;
    }
    // A null list means that the caller asks about the main bundle alone.
    if (!depenNames) return true;
    for (const auto& dep : *depenNames) {
        if (!BundleFileExists(dep)) {
            Debug::LogWarning("Missing Depen File:" + assetBundleName + "||" + dep);
            return false;
        }
    }
    return true;
}

bool ResourceHelper::IsValidResource(const std::string& resPath) {
    if (!UseReleaseResource()) {
        // The project folder joined with a path that begins with "Assets/".
        std::string dataPath = engine::Application::dataPath();
        // The last "Assets" in the data path, 6 characters long, is replaced by the resource path:
        // "/proj/Assets" and "Assets/ui/a.prefab" give "/proj/Assets/ui/a.prefab". Plain joining
        // would repeat the folder.
        auto at = dataPath.rfind("Assets");
        std::string full = at == std::string::npos ? dataPath + "/" + resPath : dataPath.replace(at, 6, resPath);
        return FileExists(full);
    }
    // Looks in the map directly and not through GetResourceInfo, so asking about an unknown path
    // logs no warning.
    auto it = resourceMap.find(resPath);
    if (it == resourceMap.end()) return false;
    const std::string& bundle = it->second.assetBundleName;
    if (!BundleFileExists(bundle)) return false;
    // Without a manifest the main bundle file alone decides.
    if (!assetBundleManifest) return true;
    for (const auto& dep : assetBundleManifest->GetAllDependencies(bundle))
        if (!BundleFileExists(dep)) return false;
    return true;
}

// ---- synchronous loads ----

engine::AssetBundle* ResourceHelper::ReadBundleNow(const std::string& assetBundleName) {
    // Loaded outside the cache (a read that finished meanwhile): use it rather than fail.
    if (AssetBundle* loaded = AssetBundle::GetLoaded(assetBundleName)) return loaded;
    auto path = BundleFilePath(assetBundleName);
    // A refused name gives null just like a failed read, so callers need one check.
    return path ? AssetBundle::LoadFromFile(*path) : nullptr;
}

// Returns the bundle with one more reference on it, or null. A first load with dependencies A and
// B, none of them cached or named by a group, leaves the main bundle, A and B at 1 each; a second
// load raises the main bundle to 2 and leaves A and B at 1.
engine::AssetBundle* ResourceHelper::LoadMainAssetBundle(const std::string& assetBundleName) {
    // The cached entry already holds one reference on each of its dependencies for as long as it
    // lives, so only the main count goes up here.
    if (BundleCachePtr cached = LiveCache(assetBundleName)) {
        ResourceCache::AddBundelRef(cached->assetBundle.get());
        return cached->assetBundle.get();
    }
    std::optional<BundleCacheList> list;
    for (const auto& dep : GetDependenciesNames(assetBundleName)) {
        BundleCachePtr cached = LiveCache(dep);
        AssetBundle* bundle = cached ? cached->assetBundle.get() : ReadBundleNow(dep);
        // A missing dependency is not fatal: it is left out of the list, and the main bundle is
        // still loaded.
        if (!bundle) {
            Debug::LogWarning("LoadMainAssetBundle:asset name " + assetBundleName + " lost depen asset bundle " + dep);
            continue;
        }
        // The reference taken here belongs to the main entry, which gives it back through
        // RemoveDepenBundleRef when its own count reaches zero.
        BundleCachePtr entry = ResourceCache::AddBundelRef(bundle);
        if (!list) list = ListPool<BundleCachePtr>::Get();
        list->push_back(entry);
    }
    AssetBundle* main = ReadBundleNow(assetBundleName);
    // The call with a null bundle adds nothing; it is made for the error that AddBundelDepenRef
    // logs, the same one the call below logs when there is no list.
    if (!main && list) {
        // Nobody would hold these otherwise: give the dependency references back.
        ResourceCache::AddBundelDepenRef(nullptr, std::nullopt);
        for (const auto& entry : *list) ResourceCache::RemoveBundelRef(entry, 1);
        ListPool<BundleCachePtr>::Release(std::move(*list));
        return nullptr;
    }
    ResourceCache::AddBundelDepenRef(main, std::move(list));
    return main;
}

// Common path of the typed synchronous loads: path to map entry, entry to bundle, bundle to asset.
// The load takes a bundle reference, and a node, when given, is told the bundle's name; without a
// node the caller has to arrange the release.
engine::Object* ResourceHelper::Load(const std::string& resourcePath, ResourceNode* resNode, const engine::TypeInfo* type) {
    if (resourcePath.empty() || !UseReleaseResource()) return nullptr;
    const ResourceInfo* info = GetResourceInfo(resourcePath);
    if (!info) return nullptr;
    // Copied because info points into resourceMap, which a Setup would clear.
    const ResourceInfo copy = *info;
    AssetBundle* bundle = LoadMainAssetBundle(copy.assetBundleName);
    if (!bundle) {
        Debug::LogWarning("Can not found assetbundle by name:" + copy.assetBundleName);
        return nullptr;
    }
    engine::Object* asset = bundle->LoadAsset(copy.resourceName, type);
    if (!asset) return nullptr;
    if (resNode) resNode->AddAssetRef(bundle->name());
    return asset;
}

engine::GameObject* ResourceHelper::LoadTemplate(const std::string& resourcePath, ResourceNode* resNode) {
    return Load<engine::GameObject>(resourcePath, resNode);
}

// A node passed by the caller is told of the bundle while the template is loaded. Without one, the
// new instance gets its own ResourceNode carrying the bundle name, so the reference is tied to the
// instance and not to the template.
engine::GameObject* ResourceHelper::LoadSceneObject(const std::string& resourcePath, ResourceNode* resNode) {
    engine::GameObject* templ = LoadTemplate(resourcePath, resNode);
    if (!templ) return nullptr;
    engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(engine::Ref<engine::GameObject>(templ));
    if (instance && !resNode) {
        if (auto* node = instance->AddComponent<ResourceNode>()) node->AddAssetRef(ResPathToABName(resourcePath).value_or(""));
    }
    return instance.get();
}

// Same ownership rule as the form without a position; only the placement of the copy differs.
engine::GameObject* ResourceHelper::LoadSceneObject(const std::string& resourcePath, const engine::Vector3& position,
                                                    const engine::Quaternion& rotation, ResourceNode* resNode) {
    engine::GameObject* templ = LoadTemplate(resourcePath, resNode);
    if (!templ) return nullptr;
    engine::Ref<engine::GameObject> instance =
        engine::Object::Instantiate(engine::Ref<engine::GameObject>(templ), position, rotation);
    if (instance && !resNode) {
        if (auto* node = instance->AddComponent<ResourceNode>()) node->AddAssetRef(ResPathToABName(resourcePath).value_or(""));
    }
    return instance.get();
}

// No node takes part, so the bundle reference stays until something such as RemoveRefWithResPath
// gives it back.
engine::Material* ResourceHelper::LoadMaterial(const std::string& resourcePath) {
    return Load<engine::Material>(resourcePath, nullptr);
}

engine::Texture2D* ResourceHelper::LoadTexture(const std::string& resourcePath, ResourceNode* node) {
    return Load<engine::Texture2D>(resourcePath, node);
}

engine::Sprite* ResourceHelper::LoadSprite(const std::string& resourcePath, ResourceNode* resNode) {
    return Load<engine::Sprite>(resourcePath, resNode);
}

// The asset itself is not returned; what remains for the caller is the loaded bundle and its
// reference.
void ResourceHelper::LoadShader(const std::string& path) { Load(path, nullptr, nullptr); }

// Takes the bundle from the resource path but the asset name from subAssetName, ignoring the map
// entry's own resourceName. The bundle is asked for that name first, and after that the names of
// its assets are compared one by one.
engine::Object* ResourceHelper::LoadSubAsset(const std::string& resourcePath, const std::string& subAssetName,
                                             ResourceNode* resNode, const engine::TypeInfo* type) {
    if (resourcePath.empty() || !UseReleaseResource()) return nullptr;
    const ResourceInfo* info = GetResourceInfo(resourcePath);
    if (!info) return nullptr;
    const std::string bundleName = info->assetBundleName;
    AssetBundle* bundle = LoadMainAssetBundle(bundleName);
    if (!bundle) {
        Debug::LogWarning("Can not found assetbundle by name:" + bundleName);
        return nullptr;
    }
    if (engine::Object* direct = bundle->LoadAsset(subAssetName, type)) {
        if (resNode) resNode->AddAssetRef(bundle->name());
        return direct;
    }
    for (engine::Object* o : bundle->LoadAllAssets(type))
        if (o->name() == subAssetName) return o;
    return nullptr;
}

std::vector<engine::Object*> ResourceHelper::LoadAllAssets(const std::string& resourcePath, ResourceNode* resNode,
                                                           const engine::TypeInfo* type) {
    if (resourcePath.empty() || !UseReleaseResource()) return {};
    const ResourceInfo* info = GetResourceInfo(resourcePath);
    if (!info) return {};
    const std::string bundleName = info->assetBundleName;
    AssetBundle* bundle = LoadMainAssetBundle(bundleName);
    if (!bundle) {
        Debug::LogWarning("Can not found assetbundle by name:" + bundleName);
        return {};
    }
    auto all = bundle->LoadAllAssets(type);
    if (resNode && !all.empty()) resNode->AddAssetRef(bundle->name());
    return all;
}

// Reads "key:value" lines. Without release resources the result is an empty map, whereas a missing
// asset, a line without a colon or a repeated key throws.
std::map<std::string, std::string> ResourceHelper::LoadTextAssetToDic(const std::string& resourcePath) {
    std::map<std::string, std::string> out;
    if (!UseReleaseResource()) return out;
    auto* text = Load<engine::TextAsset>(resourcePath, nullptr);
    if (!text) throw std::runtime_error("LoadTextAssetToDic: no text asset at " + resourcePath);
    const std::string& s = text->text();
    // One carriage return anywhere selects it as the separator. "a:1\r\nb:2\r\n" then splits into
    // "a:1", "\nb:2" and "\n"; the last piece is skipped below and the result is a=1, b=2.
    const char sep = s.find('\r') != std::string::npos ? '\r' : '\n';
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = s.find(sep, start);
        lines.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The last line is what follows the final line break.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            throw std::runtime_error("LoadTextAssetToDic: line " + std::to_string(i + 1) + " of " + resourcePath + " has no ':'");
        std::string key = line.substr(0, colon);
        // Removes the line feed that a split at carriage returns leaves at the front of the key.
        key.erase(std::remove(key.begin(), key.end(), '\n'), key.end());
        // The value ends at a second colon: in "k:a:b" the colons are at 1 and 3, so the length is
        // 3 - 1 - 1 = 1 and the value is "a".
        std::size_t next = line.find(':', colon + 1);
        std::string value = line.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
        if (!out.emplace(key, value).second)
            throw std::runtime_error("An item with the same key has already been added. Key: " + key);
    }
    return out;
}

// Hands out the bundle itself and loads no asset from it; the caller owns the reference taken.
engine::AssetBundle* ResourceHelper::LoadLevelAssetBundle(const std::string& resourcePath) {
    if (resourcePath.empty() || !UseReleaseResource()) return nullptr;
    const ResourceInfo* info = GetResourceInfo(resourcePath);
    if (!info) return nullptr;
    const std::string bundleName = info->assetBundleName;
    return LoadMainAssetBundle(bundleName);
}

// Gives back one reference, the counterpart of one load by the same path. An unknown path logs the
// map's warning and changes nothing.
void ResourceHelper::RemoveRefWithResPath(const std::string& resPath) {
    if (!UseReleaseResource()) return;
    if (auto name = ResPathToABName(resPath)) ResourceCache::RemoveBundelRef(*name, 1);
}

// ---- asynchronous pipeline ----

void ResourceHelper::LoadMainAssetBundleAsync(const std::string& assetBundleName, const Callback<engine::AssetBundle*>& call) {
    // A cached bundle calls back before this method returns, so callers must be ready for the
    // callback at that point.
    if (BundleCachePtr cached = LiveCache(assetBundleName)) {
        ResourceCache::AddBundelRef(cached->assetBundle.get());
        if (call) call.Invoke(cached->assetBundle.get());
        return;
    }
    std::vector<std::string> deps = GetDependenciesNames(assetBundleName);
    auto request = std::make_shared<ResourceRequest>();
    request->assetBundelName = assetBundleName;
    // One arrival per dependency plus one for the main bundle. The full count is set before the
    // loop, because cached dependencies are handed over inside it.
    request->loadingDeepCount = static_cast<int>(deps.size()) + 1;
    request->allAssetLoadedCall = call;
    resourceRequestList.push_back(request);
    // The main bundle goes last, so its own arrival is still outstanding while the dependencies
    // are handled and the request cannot finish early.
    deps.push_back(assetBundleName);
    for (const auto& name : deps) {
        if (BundleCachePtr cached = LiveCache(name)) {
            request->OnAssetLoaded(cached->assetBundle.get());
            continue;
        }
        auto processor = std::make_shared<AssetProcessor>();
        processor->assetBundelName = name;
        // The callback shares ownership of the request, which keeps it alive for arrivals after it
        // has left the request list.
        processor->callback = Callback<engine::AssetBundle*>([request](engine::AssetBundle* bundle) { request->OnAssetLoaded(bundle); });
        Enqueue(processor);
    }
}

// At the limit the processor waits for Update; the queue is first in, first out.
void ResourceHelper::Enqueue(const std::shared_ptr<AssetProcessor>& processor) {
    if (static_cast<int>(loadingProcessorList.size()) >= maxConcurrent) waitingProcessorQueue.push_back(processor);
    else Start(processor);
}

void ResourceHelper::Start(const std::shared_ptr<AssetProcessor>& processor) {
    // A bundle that is already being read is not read again: the new callback joins the running
    // processor, and the new processor takes no slot.
    for (const auto& loading : loadingProcessorList) {
        if (loading->assetBundelName == processor->assetBundelName) {
            loading->callback.Add(processor->callback);
            return;
        }
    }
    auto path = BundleFilePath(processor->assetBundelName);
    processor->request = AssetBundle::LoadFromFileAsync(path.value_or(std::string()));
    loadingProcessorList.push_back(processor);
    // The processor owns the request, so a strong pointer in the request's callback would make the
    // two keep each other alive. If the processor is gone by then, the completion does nothing.
    std::weak_ptr<AssetProcessor> weak = processor;
    processor->request->OnCompleted([weak] {
        if (auto p = weak.lock()) ResourceHelper::GetInstance()->OnProcessorDone(p);
    });
}

void ResourceHelper::OnProcessorDone(const std::shared_ptr<AssetProcessor>& processor) {
    engine::AssetBundle* bundle = processor->request ? processor->request->assetBundle() : nullptr;
    // A read can come back empty because the bundle was loaded synchronously in the meantime; the
    // cached one is used then. If that fails too, the callbacks receive null.
    if (!bundle) {
        if (BundleCachePtr cached = LiveCache(processor->assetBundelName)) {
            bundle = cached->assetBundle.get();
            Debug::LogWarning("retry get bundle suc:" + processor->assetBundelName);
        } else {
            Debug::LogWarning("retry get bundle failed");
        }
    }
    // Runs a copy, so that a callback reaching KillAllRequest can replace processor->callback
    // without changing the chain being invoked.
    Callback<engine::AssetBundle*> chain = processor->callback;
    if (chain) chain.Invoke(bundle);
    // The slot is freed after the callbacks have run, and the next Update fills it. The position
    // is looked up now because the callbacks may have changed the list.
    auto it = std::find(loadingProcessorList.begin(), loadingProcessorList.end(), processor);
    if (it != loadingProcessorList.end()) loadingProcessorList.erase(it);
}

// Starts waiting reads until the limit is reached or the queue is empty. The list size is tested
// again each time round, since a cached bundle or a joined read uses no slot.
void ResourceHelper::Update() {
    while (static_cast<int>(loadingProcessorList.size()) < maxConcurrent && !waitingProcessorQueue.empty()) {
        auto processor = waitingProcessorQueue.front();
        waitingProcessorQueue.pop_front();
        // The bundle may have entered the cache while this processor waited, in which case no file
        // is read.
        if (BundleCachePtr cached = LiveCache(processor->assetBundelName)) {
            if (processor->callback) processor->callback.Invoke(cached->assetBundle.get());
        } else {
            Start(processor);
        }
    }
}

// Drops pending requests without calling their callbacks and gives back the dependency references
// they had gathered. Waiting reads are forgotten; running ones go on, but their results are
// discarded on arrival.
void ResourceHelper::KillAllRequest() {
    if (!UseReleaseResource()) return;
    // Works on a list taken out of the shared one, so nothing that happens during the clean-up can
    // disturb the loop. The clear is needed because a moved-from container has no guaranteed
    // content.
    auto requests = std::move(resourceRequestList);
    resourceRequestList.clear();
    for (const auto& request : requests) {
        request->allAssetLoadedCall.Clear();
        if (request->depenBundles) {
            BundleCacheList list = std::move(*request->depenBundles);
            request->depenBundles.reset();
            for (const auto& entry : list) ResourceCache::RemoveBundelRef(entry, 1);
            ListPool<BundleCachePtr>::Release(std::move(list));
        }
        // A main bundle that arrived but never entered the cache would stay loaded for good.
        if (AssetBundle* main = request->mainBundle.get(); main && !ResourceCache::GetBundle(main->name())) main->Unload(true);
        request->mainBundle.reset();
        request->loadingDeepCount = -1;  // a late hand-over must not complete it
    }
    waitingProcessorQueue.clear();
    // A bundle found in the cache belongs to another holder and must stay; one that is not there
    // has no owner and is unloaded.
    Callback<engine::AssetBundle*> discard([](engine::AssetBundle* bundle) {
        if (bundle && !ResourceCache::GetBundle(bundle->name())) bundle->Unload(true);
    });
    for (const auto& processor : loadingProcessorList) processor->callback = discard;
}

// ---- asynchronous loads ----

void ResourceHelper::LoadObjectAsync(const std::string& resourcePath,
                                     const Callback<engine::Object*, engine::AssetBundle*>& resourceLoadedCall) {
    // An empty or unknown path ends here without a callback. The callback runs only with a loaded
    // asset, so callers cannot use it to learn of a failure.
    if (resourcePath.empty() || !UseReleaseResource()) return;
    const ResourceInfo* found = GetResourceInfo(resourcePath);
    if (!found) return;
    // The lambdas below run later and capture this copy, not a pointer into resourceMap.
    const ResourceInfo info = *found;
    LoadMainAssetBundleAsync(info.assetBundleName, Callback<engine::AssetBundle*>([info, resourceLoadedCall](engine::AssetBundle* bundle) {
        if (!bundle) {
            Debug::LogWarning("Can not found assetbundle by name:<" + info.assetBundleName + ">");
            return;
        }
        engine::Ref<AssetBundle> keep(bundle);
        // Second stage: the bundle has arrived, and the asset is now loaded asynchronously from
        // it. The completion captures the request so that its result can still be read there.
        auto request = bundle->LoadAssetAsync(info.resourceName);
        request->OnCompleted([request, keep, info, resourceLoadedCall] {
            engine::Object* asset = request->asset();
            if (!asset) {
                Debug::LogWarning("Can not load asset <" + info.resourceName + "> from asset bundle <" + info.assetBundleName + ">");
                return;
            }
            if (resourceLoadedCall) resourceLoadedCall.Invoke(asset, keep.get());
        });
    }));
}

// Differs from LoadObjectAsync in its second stage: once the bundle has arrived, the asset is
// loaded synchronously and by type. With a cached bundle the callback therefore runs before this
// call returns.
void ResourceHelper::LoadAsync(const std::string& resourcePath, const engine::TypeInfo* type,
                               const Callback<engine::Object*, engine::AssetBundle*>& resourceLoadedCall) {
    if (resourcePath.empty() || !UseReleaseResource()) return;
    const ResourceInfo* found = GetResourceInfo(resourcePath);
    if (!found) return;
    const ResourceInfo info = *found;
    LoadMainAssetBundleAsync(info.assetBundleName,
                             Callback<engine::AssetBundle*>([info, type, resourceLoadedCall](engine::AssetBundle* bundle) {
        if (!bundle) {
            Debug::LogWarning("Can not found assetbundle by name:<" + info.assetBundleName + ">");
            return;
        }
        engine::Object* asset = bundle->LoadAsset(info.resourceName, type);
        if (!asset) {
            Debug::LogWarning("Can not load asset <" + info.resourceName + "> from asset bundle <" + info.assetBundleName + ">");
            return;
        }
        if (resourceLoadedCall) resourceLoadedCall.Invoke(asset, bundle);
    }));
}

void ResourceHelper::InstantiateArrived(engine::Object* asset, engine::AssetBundle* bundle, bool place,
                                        const engine::Vector3& position, const engine::Quaternion& rotation, bool addResNode,
                                        const Callback<engine::GameObject*>& call) {
    // An asset of another type gives null, so no instance is made and the callback receives null.
    // That differs from a failed load, after which the callback is not called.
    auto* templ = dynamic_cast<engine::GameObject*>(asset);
    engine::Ref<engine::GameObject> instance;
    if (templ) {
        engine::Ref<engine::GameObject> t(templ);
        // Position and rotation count only when place is set; otherwise the caller passes default
        // values that go unused.
        instance = place ? engine::Object::Instantiate(t, position, rotation) : engine::Object::Instantiate(t);
        if (instance && addResNode && bundle)
            if (auto* node = instance->AddComponent<ResourceNode>()) node->AddAssetRef(bundle->name());
    }
    if (call) call.Invoke(instance.get());
}

// The callback goes through GetInstance and does not capture this, because the helper may have
// been reset and created anew before the asset arrives.
void ResourceHelper::LoadSceneObjectAsync(const std::string& resourcePath, bool addResNode,
                                          const Callback<engine::GameObject*>& resourceLoadedCall) {
    LoadObjectAsync(resourcePath, Callback<engine::Object*, engine::AssetBundle*>(
                                      [addResNode, resourceLoadedCall](engine::Object* asset, engine::AssetBundle* bundle) {
                                          ResourceHelper::GetInstance()->InstantiateArrived(asset, bundle, false, {}, {}, addResNode,
                                                                                            resourceLoadedCall);
                                      }));
}

void ResourceHelper::LoadSceneObjectAsync(const std::string& resourcePath, const engine::Vector3& position,
                                          const engine::Quaternion& rotation, bool addResNode,
                                          const Callback<engine::GameObject*>& resourceLoadedCall) {
    // Captures position, rotation and the callback by value, since the references end with this
    // call.
    LoadObjectAsync(resourcePath, Callback<engine::Object*, engine::AssetBundle*>(
                                      [=](engine::Object* asset, engine::AssetBundle* bundle) {
                                          ResourceHelper::GetInstance()->InstantiateArrived(asset, bundle, true, position, rotation,
                                                                                            addResNode, resourceLoadedCall);
                                      }));
}

// Passes on a bundle that holds one reference for the caller. On a failed load it logs a warning
// and the callback is not called.
void ResourceHelper::LoadLevelAssetBundleAsync(const std::string& resourcePath, const Callback<engine::AssetBundle*>& call) {
    if (resourcePath.empty() || !UseReleaseResource()) return;
    const ResourceInfo* found = GetResourceInfo(resourcePath);
    if (!found) return;
    const std::string bundleName = found->assetBundleName;
    LoadMainAssetBundleAsync(bundleName, Callback<engine::AssetBundle*>([bundleName, call](engine::AssetBundle* bundle) {
        if (!bundle) {
            Debug::LogWarning("Can not found assetbundle by name:<" + bundleName + ">");
            return;
        }
        if (call) call.Invoke(bundle);
    }));
}
