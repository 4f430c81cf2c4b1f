#pragma once
// Builds bundle files from a content folder: CONTENT_DIR/Assets/... plus CONTENT_DIR/bundles.json
// ({"bundles": {"ui/common": ["Assets/UI/Common/**"], ...}}). Writes one file per bundle, the
// manifest bundle "AssetBundle" and "ResourceMap.json" into the output folder. Same input, same bytes.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct BundleBuildReport {
    bool ok = false;
    std::vector<std::string> errors;  // every problem found, each naming its file
    std::map<std::string, std::vector<std::string>> bundleAssets;      // bundle -> resource paths
    std::map<std::string, std::set<std::string>> bundleDependencies;   // bundle -> direct dependencies
    std::size_t assetCount = 0;
};

// "*" matches within one folder, "**" across folders, "?" one character.
bool MatchAssetGlob(const std::string& pattern, const std::string& path);

// The manifest bundle's name and its asset, as the runtime looks them up.
inline constexpr const char* kManifestBundleName = "AssetBundle";
inline constexpr const char* kManifestAssetName = "AssetBundleManifest";
inline constexpr const char* kResourceMapFileName = "ResourceMap.json";

BundleBuildReport BuildAssetBundles(const std::string& contentDir, const std::string& outDir);

} // namespace engine
