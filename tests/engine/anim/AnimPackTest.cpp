// The content tool with animation content: clips and controllers are packed and load back
// through the bundle loaders (a template's animator resolves its controller, the controller
// its clips); a bad file is refused with the loader's line and nothing is written.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/GameHelperAnimation.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/time/FrameDriver.h"
#include "tests/support/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the packer built in this tree through the shell and hands back what it printed. The 2>&1
// folds stderr into that text, so the tests can compare error lines, and Quote keeps a path with
// spaces one argument.
std::string Pack(const fs::path& content, const fs::path& out, int* status) {
    const std::string pack = PENNACREST_BINARY_DIR "/bin/pennacrest-pack";
    return testsupport::Shell(pack + " bundles " + testsupport::Quote(content.string()) + " " +
                                  testsupport::Quote(out.string()) + " 2>&1",
                              status);
}

TEST(AnimPack, ClipsAndControllersArePackedLoadedAndResolvedAndBadOnesRefused) {
    engine::ScopedEngine scope;
    engine::RegisterCoreTypes();
    engine::RegisterAnimationTypes();
    testsupport::TempDir tmp("pennacrest-anim-");
    const fs::path content = tmp.path() / "content";
    // The numbers 1.25 and 2 are exact in binary, so the length can be compared below with
    // EXPECT_EQ and needs no tolerance.
    testsupport::WriteFile(content / "Assets/Anim/Walk.anim", R"({"length": 1.25, "wrapMode": "Loop", "curves": [
        {"path": "", "property": "localPosition.z", "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1.25, "value": 2}]}}]})");
    testsupport::WriteFile(content / "Assets/Anim/Hero.controller", R"({"layers": [{"name": "Base", "states": [
        {"name": "Walk", "clip": "Assets/Anim/Walk.anim"}]}]})");
    testsupport::WriteFile(content / "Assets/Prefabs/Hero.prefab", R"({"name": "Hero", "components": [
        {"type": "Animator", "runtimeAnimatorController": "Assets/Anim/Hero.controller"}]})");
    // The prefab goes into a different bundle from its controller, so the reference in Hero.prefab
    // has to resolve across bundles. Both bundles are loaded below before the first asset is asked
    // for.
    testsupport::WriteFile(content / "bundles.json",
                           R"({"bundles": {"anim": ["Assets/Anim/**"], "prefabs": ["Assets/Prefabs/**"]}})");
    int status = 0;
    std::string out = Pack(content, tmp.path() / "out", &status);
    ASSERT_EQ(status, 0) << out;

    engine::AssetBundle* anim = engine::AssetBundle::LoadFromFile((tmp.path() / "out/anim").string());
    engine::AssetBundle* prefabs = engine::AssetBundle::LoadFromFile((tmp.path() / "out/prefabs").string());
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(prefabs, nullptr);
    // The asset is found by its file name alone, without folder or extension.
    auto* clip = anim->LoadAsset<engine::AnimationClip>("Walk");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Walk");
    EXPECT_EQ(clip->length, 1.25f);
    auto* hero = prefabs->LoadAsset<engine::GameObject>("Hero");
    ASSERT_NE(hero, nullptr);
    auto* animator = hero->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->controller(), nullptr) << "the template's reference resolves to the loaded controller";
    EXPECT_EQ(animator->controller()->name(), "Hero");
    EXPECT_EQ(GameHelperAnimation::GetAnimationLength(animator, "Walk"), 1.25f) << "and the controller its clip";
    // The clip, hero and animator pointers came from these bundles, and none of them is used after
    // this call.
    engine::AssetBundle::UnloadAllAssetBundles(true);

    // A bad controller: the loader's line, and no bundles.
    testsupport::WriteFile(content / "Assets/Anim/Hero.controller", R"({"layers": [{"name": "Base", "defaultState": "Run",
        "states": [{"name": "Walk", "clip": "Assets/Anim/Walk.anim"}]}]})");
    // A fresh directory is needed because the first run already filled "out", so its existence
    // would prove nothing about a refused run.
    const fs::path out2 = tmp.path() / "out2";
    out = Pack(content, out2, &status);
    EXPECT_NE(status, 0);
    // The whole output is compared, so a second line or a different JSON path fails the test too.
    // The only state is "Walk", which leaves the default "Run" without a match.
    EXPECT_EQ(out, "pennacrest-pack: Failed to load \"Assets/Anim/Hero.controller\": $.layers[0].defaultState: unknown "
                   "state \"Run\"\n");
    EXPECT_FALSE(fs::exists(out2));
    // A clip the controller names must exist, as for other JSON assets.
    testsupport::WriteFile(content / "Assets/Anim/Hero.controller", R"({"layers": [{"name": "Base", "states": [
        {"name": "Walk", "clip": "Assets/Anim/Run.anim"}]}]})");
    // The directory can serve again, since the check above showed that the refused run did not
    // create it.
    out = Pack(content, out2, &status);
    EXPECT_NE(status, 0);
    // Only part of the output is matched here, so text around the message is left open.
    EXPECT_NE(out.find("Assets/Anim/Hero.controller: references missing asset Assets/Anim/Run.anim"), std::string::npos)
        << out;
}

} // namespace
