/*
 * Counts references to loaded bundles and unloads a bundle when its last one is given back.
 * AddBundelRef and AddBundelDepenRef create or raise entries, and RemoveBundelRef lowers them,
 * passing the release on to the dependencies when an entry reaches zero. Global groups record
 * bundle names, so that a bundle entering later starts with one extra reference, which
 * RemoveGlobalCache gives back. All of it works on the single CacheState.
 */
#include "resources/ResourceCache.h"

#include "engine/log/Debug.h"
#include "resources/ListPool.h"
#include "resources/ResourceHelper.h"

namespace {

// Heap-held and never freed: entries may be given back from destructors during shutdown.
struct CacheState {
    BundleDict bundleDict;
    // Group name to the bundle names added under it, in adding order; a name added twice is listed
    // twice.
    std::map<std::string, std::vector<std::string>> globalCacheGroups;
    std::map<std::string, int> globalCacheCounter;
};
CacheState& State() {
    static auto* state = new CacheState();
    return *state;
}

} // namespace

void BundleCache::AddDepenBundle(const BundleCachePtr& cache) {
    if (!depenList) depenList = BundleCacheList{};
    depenList->push_back(cache);
}

void BundleCache::RemoveDepenBundleRef() {
    if (!depenList) return;
    // The list is taken out of the entry before anything is released, so a release that leads back
    // to this entry finds no dependencies left to give back.
    BundleCacheList list = std::move(*depenList);
    depenList.reset();
    // A dependency that reaches zero releases its own dependencies in turn, so this can recurse.
    for (const auto& dep : list) ResourceCache::RemoveBundelRef(dep, 1);
    ListPool<BundleCachePtr>::Release(std::move(list));
}

BundleCachePtr BundleDict::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second->second;
}

void BundleDict::Add(const std::string& name, BundleCachePtr cache) {
    // The first entry under a name stays; a second Add is ignored.
    if (index_.count(name)) return;
    order_.emplace_back(name, std::move(cache));
    // List iterators stay valid while other elements come and go, which lets the index point
    // straight into order_.
    index_[name] = std::prev(order_.end());
}

void BundleDict::Remove(const std::string& name) {
    auto it = index_.find(name);
    if (it == index_.end()) return;
    // The list element goes first, because the index entry holds the iterator needed to find it.
    order_.erase(it->second);
    index_.erase(it);
}

void BundleDict::Clear() {
    order_.clear();
    index_.clear();
}

BundleCachePtr ResourceCache::GetBundle(const std::string& bundleName) { return State().bundleDict.Find(bundleName); }

BundleCachePtr ResourceCache::AddBundelRef(engine::AssetBundle* bundle) {
    if (!bundle) return nullptr;
    auto& s = State();
    const std::string& name = bundle->name();
    if (BundleCachePtr existing = s.bundleDict.Find(name)) {
        existing->refCount += 1;
        return existing;
    }
    // For a bundle named by a group the count starts at 2: the loader's release brings it to 1,
    // and RemoveGlobalCache brings it to 0 and unloads it.
    auto cache = std::make_shared<BundleCache>();
    cache->assetBundle = engine::Ref<engine::AssetBundle>(bundle);
    cache->bundleName = name;
    cache->refCount = 1;
    // A group named the bundle before it entered: it holds one more reference.
    if (s.globalCacheCounter.count(name)) cache->refCount += 1;
    s.bundleDict.Add(name, cache);
    return cache;
}

BundleCachePtr ResourceCache::AddBundelDepenRef(engine::AssetBundle* bundle, std::optional<BundleCacheList> depenList) {
    if (!bundle) {
        engine::Debug::LogError("BundleCache AddBundelDepenRef:null assetBundle");
        return nullptr;
    }
    BundleCachePtr cache = AddBundelRef(bundle);
    // Without a list the entry keeps the dependencies it already has.
    if (depenList) cache->SetDepenBundles(std::move(depenList));
    return cache;
}

void ResourceCache::RemoveBundelRef(const std::string& bundleName, int cnt) {
    if (BundleCachePtr cache = State().bundleDict.Find(bundleName)) RemoveBundelRef(cache, cnt);
}

void ResourceCache::RemoveBundelRef(const BundleCachePtr& cache, int cnt) {
    // An entry at zero is already released or being released, so a repeated call stops here.
    if (!cache || cache->refCount == 0) return;
    // Giving back more than is held stops at zero: 2 held and 5 returned leaves 0.
    cache->refCount = std::max(cache->refCount - cnt, 0);
    if (cache->refCount != 0) return;
    BundleCachePtr keep = cache;  // the caller's pointer may be the dictionary's own
    keep->RemoveDepenBundleRef();
    auto& dict = State().bundleDict;
    // Compares the entry and not just the name, so that a newer entry under the same name is not
    // removed.
    if (dict.Find(keep->bundleName) == keep) dict.Remove(keep->bundleName);
    if (engine::AssetBundle* bundle = keep->assetBundle.get()) bundle->Unload(true);
}

int ResourceCache::GetCacheCount() { return static_cast<int>(State().bundleDict.size()); }
const BundleDict& ResourceCache::GetDict() { return State().bundleDict; }

std::string ResourceCache::DumpCacheInfo() {
    std::string out;
    for (const auto& [name, cache] : State().bundleDict.entries())
        out += "RefCount:" + std::to_string(cache->refCount) + "|| " + name + "\n";
    return out;
}

void ResourceCache::AddGlobalCache(const std::string& groupName, const std::string& path) {
    if (!ResourceHelper::GetInstance()->UseReleaseResource()) return;
    std::optional<std::string> name = ResourceHelper::GetInstance()->ResPathToABName(path);
    if (!name) return;
    auto& s = State();
    s.globalCacheGroups[groupName].push_back(*name);
    s.globalCacheCounter[*name] += 1;
}

void ResourceCache::RemoveGlobalCache(const std::string& groupName) {
    auto& s = State();
    auto it = s.globalCacheGroups.find(groupName);
    if (it == s.globalCacheGroups.end()) return;
    std::vector<std::string> names = std::move(it->second);
    s.globalCacheGroups.erase(it);
    for (const auto& name : names) {
        RemoveBundelRef(name, 1);
        s.globalCacheCounter.erase(name);
    }
}

const std::map<std::string, std::vector<std::string>>& ResourceCache::globalCacheGroups() {
    return State().globalCacheGroups;
}
const std::map<std::string, int>& ResourceCache::globalCacheCounter() { return State().globalCacheCounter; }

void ResourceCache::Clear() {
    auto& s = State();
    // A copy of the list keeps the entries alive after the dictionary has been emptied.
    auto entries = s.bundleDict.entries();
    s.bundleDict.Clear();
    for (const auto& [name, cache] : entries) {
        // Callers may still hold these entries; with a zero count their later releases do nothing.
        cache->refCount = 0;
        cache->depenList.reset();
        if (engine::AssetBundle* bundle = cache->assetBundle.get()) bundle->Unload(true);
    }
    s.globalCacheGroups.clear();
    s.globalCacheCounter.clear();
}
