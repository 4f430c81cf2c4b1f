#pragma once
// `bundles CONTENT_DIR OUT_DIR`: the asset bundles of a content folder (Assets/ tree plus
// bundles.json), the manifest bundle "AssetBundle" and "ResourceMap.json".
#include <CLI/CLI.hpp>

#include <functional>

std::function<int()> AddBundlesCommand(CLI::App& app);
