// Fuzzes the reading of the resource map ("ResourceMap.json", through ResourceHelper::Setup on
// a real release-mode game) and of the bundle manifest: any text loads or is refused with an
// error, and every lookup on what loaded answers without a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameMain.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourceHelper.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A built content folder with two bundles, so the manifest bundle and real bundle files exist.
void BuildContent() {
    const fs::path content = g_root / "content";
    WriteFile(content / "Assets/Data/a.txt", "a:1\n");
    WriteFile(content / "Assets/Data/b.txt", "b:2\n");
    WriteFile(content / "bundles.json", R"({"bundles": {"data/a": ["Assets/Data/a.txt"], "data/b": ["Assets/Data/b.txt"]}})");
    auto report = engine::BuildAssetBundles(content.string(), (g_root / "version/AssetBundle").string());
    if (!report.ok) std::abort();
}

void CheckManifest(const std::string& text) {
    engine::AssetBundleManifest manifest;
    std::string error;
    if (!manifest.LoadJson(text, &error)) {
        if (error.empty()) std::abort();
        return;
    }
    for (const std::string& bundle : manifest.GetAllAssetBundles()) {
        const auto all = manifest.GetAllDependencies(bundle);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == bundle) std::abort();
            for (std::size_t j = 0; j < i; ++j)
                if (all[j] == all[i]) std::abort();
        }
    }
}

void CheckResourceMap(const std::string& text) {
    WriteFile(g_root / "version/AssetBundle/ResourceMap.json", text);
    ResourceHelper* helper = ResourceHelper::GetInstance();
    try {
        helper->Setup();
    } catch (const std::runtime_error&) {
        // A refused map; what was read so far stays queryable.
    }
    std::vector<ResourceInfo> infos;
    for (const auto& [path, info] : helper->resourceMap) infos.push_back(info);
    for (const ResourceInfo& info : infos) {
        if (!helper->GetResourceInfo(info.resourcePath)) std::abort();
        helper->IsValidResource(info.resourcePath);
        std::vector<std::string> deps = helper->GetDependenciesNames(info.assetBundleName);
        helper->CheckFilesExist(info.assetBundleName, &deps);
    }
    ResourceHelper::ResetInstance();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    g_root = fs::temp_directory_path() / ("pennacrest-fuzz-map-" + std::to_string(::getpid()));
    fs::remove_all(g_root);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
    RegisterBundleTypes();
    BuildContent();
    PathUtils::SetVersoinRoot((g_root / "version").string() + "/");
    // Release mode needs a live GameMain; without canvases it starts but the game does not.
    auto go = engine::GameObject::Create("GameMain");
    go->AddComponent<GameMain>()->useReleaseResource = true;
    engine::FrameDriver::RunFrame();
    if (!GameMain::Get()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        CheckManifest(text);
    else
        CheckResourceMap(text);
    return 0;
}
