#pragma once
// A release-mode game for benchmarks that load through bundles: content in a temporary folder
// built by the content tool's builder, a live GameMain that reads from bundles, the resource
// map read. The folder goes when the game does.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/GameMain.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourceHelper.h"

namespace benchgame {

inline void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class ReleaseGame {
public:
    // `tag` names the temporary folder; content goes under content() before Start().
    explicit ReleaseGame(const std::string& tag) {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("pennacrest-bench-" + tag + "-" + std::to_string(rd()));
    }
    ~ReleaseGame() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ReleaseGame(const ReleaseGame&) = delete;
    ReleaseGame& operator=(const ReleaseGame&) = delete;

    std::filesystem::path content() const { return root_ / "content"; }

    // Builds the bundles (aborting the run when they do not build) and starts the game.
    void Start() {
        RegisterBundleTypes();
        if (!engine::BuildAssetBundles(content().string(), (root_ / "v/AssetBundle").string()).ok) std::abort();
        PathUtils::SetVersoinRoot((root_ / "v").string() + "/");
        engine::FrameDriver::Reset();
        auto go = engine::GameObject::Create("GameMain");
        go->AddComponent<GameMain>()->useReleaseResource = true;
        engine::Debug::SetMinLevel(engine::LogLevel::Off);  // GameMain without canvases complains once
        engine::FrameDriver::RunFrame();
        ResourceHelper::GetInstance()->Setup();
    }

private:
    std::filesystem::path root_;
};

}  // namespace benchgame
