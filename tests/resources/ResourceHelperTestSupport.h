/*
 * Gives each test a fresh world on disk and in memory. SetUp clears the static state, writes and
 * builds the content, points PathUtils at the result, starts GameMain with one frame and only then
 * runs the helper's Setup; TearDown clears the same state and deletes the folder. A fixture that
 * needs other content overrides WriteContent, which runs before the build. Tests move time forward
 * themselves through Frame or FramesUntil, and Count shows what a load has kept in the shared
 * cache.
 */
#pragma once
// A release-mode game for the bundle pipeline tests: content built into real bundle files by
// the content tool's builder under a temporary version root, a live GameMain that drives the
// per-frame chain, and helpers that run frames until asynchronous reads have landed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/GameMain.h"
#include "core/GameManager.h"
#include "core/MainThreadActionQueue.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncAssetQueue.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/time/FrameDriver.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceHelper.h"
#include "resources/ResourceNode.h"
#include "resources/SceneEffectManager.h"
#include "resources/SceneLoader.h"
#include "resources/SceneObjectGatherer.h"
#include "tests/engine/assets/ContentFixture.h"

namespace bundletest {

namespace fs = std::filesystem;
using namespace testcontent;

// Joins the JSON without escaping, so neither argument may contain a quote or a backslash. The
// assetPath is what ties bundles together: units/a depends on shared because its prefab names
// stone.mat here.
inline std::string Prefab(const std::string& name, const std::string& assetPath) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "SceneObjectInfo", "assetPath": ")" + assetPath + R"("}]})";
}

// units/a and units/b both need "shared" (a material using a texture); scenes/arena needs units/a.
inline void WriteStandardContent(const fs::path& content) {
    WriteFile(content / "Assets/Shared/stone.png", Png(4, 4, 120, 120, 120));
    WriteFile(content / "Assets/Shared/stone.mat",
              R"({"shader": "Standard", "properties": {"_MainTex": {"texture": "Assets/Shared/stone.png"}, "_Glossiness": {"float": 0.25}}})");
    WriteFile(content / "Assets/Units/A.prefab", Prefab("UnitA", "Assets/Shared/stone.mat"));
    WriteFile(content / "Assets/Units/B.prefab", Prefab("UnitB", "Assets/Shared/stone.mat"));
    WriteFile(content / "Assets/UI/icons.png", Png(8, 4));
    // Two sprites of 4x4 pixels lie side by side and fill the 8x4 image, so the x of their rects,
    // 0 or 4, tells them apart.
    WriteFile(content / "Assets/UI/icons.png.sprites.json",
              R"({"sprites": [{"name": "sword", "rect": [0, 0, 4, 4]}, {"name": "shield", "rect": [4, 0, 4, 4], "pivot": [0, 0]}]})");
    WriteFile(content / "Assets/Data/table.txt", "a:1\nb:2\n");
    WriteFile(content / "Assets/Data/table_crlf.txt", "a:1\r\nb:2\r\n");
    WriteFile(content / "Assets/Audio/hit.wav", Wav(1, 8000, 4000));
    // Ground makes the scene bundle depend on units/a. Children of an "effect" object under
    // "Model" are what SceneEffectManager::Reset collects.
    WriteFile(content / "Assets/Scenes/Arena.scene",
              R"({"name": "Arena", "roots": [{"name": "Ground", "components": [{"type": "SceneObjectInfo", "assetPath": "Assets/Units/A.prefab"}]},
                 {"name": "Model", "children": [{"name": "effect", "children": [{"name": "fx1"}]}]}]})");
    // Adds eleven small bundles, many/b00 to many/b10, with one text each. Every entry begins with
    // a comma, so the collected string can follow the last fixed entry of bundles.json directly.
    // The padded number keeps b02 before b10 when names are sorted.
    std::string many;
    for (int i = 0; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "b%02d", i);
        WriteFile(content / "Assets/Many" / (std::string(name) + ".txt"), std::string("text ") + name);
        many += std::string(", \"many/") + name + "\": [\"Assets/Many/" + name + ".txt\"]";
    }
    WriteFile(content / "bundles.json", R"({"bundles": {"shared": ["Assets/Shared/**"], "units/a": ["Assets/Units/A.prefab"],
        "units/b": ["Assets/Units/B.prefab"], "ui": ["Assets/UI/**"], "data": ["Assets/Data/*.txt"],
        "audio": ["Assets/Audio/*.wav"], "scenes/arena": ["Assets/Scenes/Arena.scene"])" + many + "}}");
}

// Some line of `level` that contains `part`.
inline bool LogHas(engine::CaptureSink& log, engine::LogLevel level, const std::string& part) {
    for (const auto& t : log.Texts(level))
        if (t.find(part) != std::string::npos) return true;
    return false;
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state is static and shared by the whole process, so it is also cleared before the
        // test, in case another fixture left something behind.
        ResetAll();
        RegisterBundleTypes();
        root = MakeTempDir("bundles");
        WriteContent(root / "content");
        auto report = engine::BuildAssetBundles((root / "content").string(), (root / "version/AssetBundle").string());
        // A fatal failure in SetUp makes googletest skip the test body but still call TearDown, so
        // the temporary folder is removed even when the build fails.
        ASSERT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors.front());
        // The root needs its closing slash: the bundle folder is formed by appending AssetBundle/
        // to it, which must match the builder's output folder above.
        PathUtils::SetVersoinRoot((root / "version").string() + "/");
        auto go = engine::GameObject::Create("GameMain");
        main = go->AddComponent<GameMain>();
        // Set before the frame in which GameMain starts, so that it is in release mode from its
        // first step.
        main->useReleaseResource = true;
        {
            engine::ScopedLogCapture quiet;  // no canvases: GameMain starts, the game does not
            engine::FrameDriver::RunFrame();
        }
        ASSERT_EQ(GameMain::Get(), main);
        // GameMain holds the flag that decides whether Setup reads the map, so it must be live
        // before the helper is set up.
        helper = ResourceHelper::GetInstance();
        ASSERT_TRUE(helper->Setup());
    }

    void TearDown() override {
        ResetAll();
        std::error_code ec;
        // The overload with an error code does not throw for a file system error, so a file still
        // in use cannot fail a test that has passed.
        fs::remove_all(root, ec);
    }

    static void ResetAll() {
        SceneLoader::Reset();
        ResourceHelper::ResetInstance();
        ResourceCache::Clear();
        // The workers must be idle before the queue is cleared and the bundles are unloaded, or a
        // read could still be running on a bundle that is going away.
        engine::AsyncAssetQueue::WaitIdle();
        engine::AsyncAssetQueue::Clear();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        SceneEffectManager::objects.clear();
        SceneObjectGatherer::Clear();
        engine::FrameDriver::Reset();
        GameManager::ResetInstance();
        MainThreadActionQueue::Clear();
        engine::Application::Reset();
    }

    virtual void WriteContent(const fs::path& content) { WriteStandardContent(content); }

    // Lets the workers finish, then runs one frame (completions land at its start).
    void Frame() {
        // Waiting first makes the number of frames that a load takes independent of disk speed.
        engine::AsyncAssetQueue::WaitIdle();
        engine::FrameDriver::RunFrame();
    }
    // Frames until `done` or 100 frames; false when it never became true.
    bool FramesUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame and once more after the loop, so no frame runs
        // when it already holds, and a change in the hundredth frame still counts. It is called
        // repeatedly and should only look at state.
        for (int i = 0; i < 100 && !done(); ++i) Frame();
        return done();
    }

    // Gives 0 both for a bundle that is not cached and for one with no references; tests that must
    // tell these apart ask GetBundle.
    int Count(const std::string& bundle) {
        auto cache = ResourceCache::GetBundle(bundle);
        return cache ? cache->refCount : 0;
    }
    fs::path BundlePath(const std::string& bundle) { return root / "version/AssetBundle" / bundle; }

    fs::path root;
    // Plain pointers that own nothing. A test that calls ResourceHelper::ResetInstance must fetch
    // helper again before using it.
    GameMain* main = nullptr;
    ResourceHelper* helper = nullptr;
};

} // namespace bundletest
