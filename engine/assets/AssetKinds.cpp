/*
 * Keeps one process-wide table of asset kinds, seeded with the built-in ones and searched by file
 * extension or type name. Each operation takes the registry's mutex while it touches the table.
 * The lookups return pointers into the table, or null when nothing matches, while All returns
 * copies.
 */
#include "engine/assets/AssetKinds.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace engine {

namespace {

struct Registry {
    std::mutex mutex;
    std::deque<AssetKind> kinds;  // stable addresses: ForPath hands out pointers
    Registry() {
        kinds = {
            {"GameObject", {".prefab"}, true, {}},
            {"SceneAsset", {".scene"}, true, {}},
            {"Material", {".mat"}, true, {}},
            {"TextAsset", {".txt", ".json", ".bytes"}, false, {}},
            {"Texture2D", {".png"}, false, {}},
            {"AudioClip", {".wav"}, false, {}},
        };
    }
};

Registry& Get() {
    static Registry registry;
    return registry;
}

std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "Assets/v1.2/readme" has no extension,
    // while "Fx/Ring.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

} // namespace

void AssetKinds::Register(AssetKind kind) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    for (auto& k : r.kinds) {
        if (k.typeName == kind.typeName) {
            // A known type name is overwritten in place, built-in kinds included, so it keeps its
            // position in the search order.
            k = std::move(kind);
            return;
        }
    }
    r.kinds.push_back(std::move(kind));
}

const AssetKind* AssetKinds::ForPath(const std::string& path) {
    std::string ext = LowerExtension(path);
    if (ext.empty()) return nullptr;
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    // Only the path's extension was lower-cased, so kinds must register theirs in lower case with
    // the dot; the earliest kind in the table wins a shared extension.
    for (const auto& k : r.kinds)
        if (std::find(k.extensions.begin(), k.extensions.end(), ext) != k.extensions.end()) return &k;
    return nullptr;
}

const AssetKind* AssetKinds::ForType(const std::string& typeName) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    for (const auto& k : r.kinds)
        if (k.typeName == typeName) return &k;
    return nullptr;
}

std::vector<AssetKind> AssetKinds::All() {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    return {r.kinds.begin(), r.kinds.end()};
}

} // namespace engine
