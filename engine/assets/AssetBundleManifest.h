#pragma once
// The manifest asset "AssetBundleManifest" of the bundle "AssetBundle": every bundle and the
// bundles it needs directly; indirect needs are derived.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AssetBundleManifest : public Object {
    ENGINE_OBJECT(AssetBundleManifest, Object)

    AssetBundleManifest() = default;
    // {"bundles": [{"name": "ui/common", "dependencies": ["shared/tex"]}, ...]}
    bool LoadJson(const std::string& text, std::string* error);

    std::vector<std::string> GetAllAssetBundles() const;
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Direct and indirect, each once, nearest first; never the bundle itself (cycles allowed).
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;

private:
    std::map<std::string, std::vector<std::string>> direct_;
};

} // namespace engine
