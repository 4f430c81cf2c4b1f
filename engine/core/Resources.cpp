/*
 * Turns a relative resource name into a loaded object by trying the root folder, the name and each
 * registered extension in turn, and keeps the results in one process-wide cache. Templates stay
 * owned by the engine's object store and are held here by Ref, while objects from other loaders
 * may be owned by the cache entry itself. The root has to be set before Load can find anything,
 * and changing it empties the cache.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/SafePath.h"

namespace engine {

namespace {

// When `owned` is set the entry keeps the object alive; otherwise `object` only watches it and
// goes empty once someone else destroys it.
struct Entry {
    Ref<Object> object;
    std::unique_ptr<Object> owned;
};

struct ResourcesState {
    std::string root;
    std::vector<std::pair<std::string, Resources::Loader>> loaders;
    std::map<std::string, Entry> cache;  // by file path
    Resources::AssetResolver resolver;
};

Resources::Loaded LoadTemplateFile(const std::string& file) {
    return Resources::Loaded{Ref<Object>(SceneObjectFile::LoadTemplate(file)), nullptr};
}

ResourcesState& R() {
    static ResourcesState* state = [] {
        auto* s = new ResourcesState();
        // Order matters: with both Menu.json and Menu.prefab present, Load("Menu") tries the .json
        // first.
        s->loaders.emplace_back(".json", &LoadTemplateFile);
        s->loaders.emplace_back(".prefab", &LoadTemplateFile);
        return s;
    }();
    return *state;
}

} // namespace

void Resources::SetRoot(std::string folder) {
    ResourcesState& r = R();
    // Cache keys start with the root, so entries from another folder would not be found again and
    // their templates would linger.
    if (r.root != folder) UnloadAll();
    r.root = std::move(folder);
}

const std::string& Resources::root() { return R().root; }

Ref<GameObject> Resources::Load(std::string_view path) {
    return RefCast<GameObject>(Load(path, &GameObject::StaticType()));
}

Ref<Object> Resources::Load(std::string_view path, const TypeInfo* type) {
    ResourcesState& r = R();
    // Resource paths are relative names below the root; ".." or an absolute path would read
    // files outside it.
    if (!IsSafeRelativePath(path)) {
        if (!path.empty()) Debug::LogWarning("Resources.Load: refusing path \"" + std::string(path) + "\" outside the resources folder.");
        return nullptr;
    }
    if (r.root.empty()) {
        static bool warned = false;
        if (!warned) Debug::LogWarning("Resources.Load: no resources folder is set.");
        warned = true;
        return nullptr;
    }
    std::string base = r.root + "/" + std::string(path);
    for (const auto& [ext, loader] : r.loaders) {
        std::string file = base + ext;
        auto it = r.cache.find(file);
        // A template destroyed by its user is read again.
        if (it != r.cache.end() && !it->second.object && !it->second.owned) {
            r.cache.erase(it);
            it = r.cache.end();
        }
        if (it == r.cache.end()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            Loaded loaded = loader(file);
            if (!loaded.object && !loaded.owned) continue;
            Entry e;
            // The Ref has to be made before the next line moves `owned` away.
            e.object = loaded.owned ? Ref<Object>(loaded.owned.get()) : loaded.object;
            e.owned = std::move(loaded.owned);
            it = r.cache.emplace(file, std::move(e)).first;
        }
        Object* o = it->second.object.get();
        // An object of the wrong type stays cached, and the search goes on with the next
        // extension.
        if (o && (!type || o->IsA(*type))) return it->second.object;
    }
    return nullptr;
}

void Resources::RegisterLoader(std::string extension, Loader loader) {
    ResourcesState& r = R();
    for (auto& [ext, l] : r.loaders)
        if (ext == extension) {
            l = std::move(loader);
            return;
        }
    r.loaders.emplace_back(std::move(extension), std::move(loader));
}

void Resources::SetAssetResolver(AssetResolver resolver) { R().resolver = std::move(resolver); }

Ref<Object> Resources::ResolveAsset(const std::string& path, const std::string& typeName) {
    ResourcesState& r = R();
    if (!r.resolver || path.empty()) return nullptr;
    return r.resolver(path, typeName);
}

void Resources::UnloadAll() {
    ResourcesState& r = R();
    // The map is emptied before anything is destroyed, so code run by a destruction can call Load
    // without disturbing this loop; entries with `owned` are freed when the local map goes out of
    // scope.
    auto cache = std::move(r.cache);
    r.cache.clear();
    for (auto& [file, e] : cache)
        if (!e.owned)
            if (auto* go = dynamic_cast<GameObject*>(e.object.get()); go && go->IsTemplate()) Lifecycle::DestroyImmediate(go);
}

} // namespace engine
