#pragma once
// Every loaded asset bundle once, under its own name, with a reference count and the
// dependency entries it holds; global cache groups pin bundles for a phase of the game.
// A bundle leaves the cache, unloaded with every asset loaded from it, when its count
// reaches 0. Main thread only.
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"

class BundleCache;
using BundleCachePtr = std::shared_ptr<BundleCache>;
using BundleCacheList = std::vector<BundleCachePtr>;

class BundleCache {
public:
    engine::Ref<engine::AssetBundle> assetBundle;
    std::string bundleName;  // the bundle's name when it entered the cache
    int refCount = 0;
    // Dependency entries on which this bundle holds one reference each (from the list pool).
    std::optional<BundleCacheList> depenList;

    void SetDepenBundles(std::optional<BundleCacheList> list) { depenList = std::move(list); }
    void AddDepenBundle(const BundleCachePtr& cache);
    // Gives back one reference of each dependency (in list order), then returns the list to the pool.
    void RemoveDepenBundleRef();
};

// Cache entries in the order they entered (the enumeration order of DumpCacheInfo).
class BundleDict {
public:
    BundleCachePtr Find(const std::string& name) const;
    bool ContainsKey(const std::string& name) const { return index_.count(name) != 0; }
    void Add(const std::string& name, BundleCachePtr cache);
    void Remove(const std::string& name);
    std::size_t size() const { return index_.size(); }
    void Clear();
    // name -> entry, in entering order.
    const std::list<std::pair<std::string, BundleCachePtr>>& entries() const { return order_; }

private:
    std::list<std::pair<std::string, BundleCachePtr>> order_;
    std::unordered_map<std::string, std::list<std::pair<std::string, BundleCachePtr>>::iterator> index_;
};

class ResourceCache {
public:
    static BundleCachePtr GetBundle(const std::string& bundleName);
    // One reference; a new entry starts at 1, or 2 when a global cache group names the bundle.
    static BundleCachePtr AddBundelRef(engine::AssetBundle* bundle);
    // One reference and the dependency list (replacing an earlier one). Null bundle: error, null.
    static BundleCachePtr AddBundelDepenRef(engine::AssetBundle* bundle, std::optional<BundleCacheList> depenList);
    static void RemoveBundelRef(const std::string& bundleName, int cnt);
    static void RemoveBundelRef(const BundleCachePtr& cache, int cnt);
    static int GetCacheCount();
    static const BundleDict& GetDict();
    // "RefCount:<n>|| <name>\n" per entry, in the cache's order.
    static std::string DumpCacheInfo();

    static void AddGlobalCache(const std::string& groupName, const std::string& path);
    static void RemoveGlobalCache(const std::string& groupName);

    static const std::map<std::string, std::vector<std::string>>& globalCacheGroups();
    static const std::map<std::string, int>& globalCacheCounter();

    // Unloads every cached bundle and forgets groups and counters (host reset, tests).
    static void Clear();
};
