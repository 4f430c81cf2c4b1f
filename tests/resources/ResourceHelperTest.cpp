/*
 * Exercises ResourceHelper against real bundle files: the lookup from resource path to bundle
 * name, dependency lists, typed loads, and what happens when the map, a bundle or a dependency is
 * absent or malformed. A test starts from the state that the fixture's SetUp leaves, with the map
 * already read once, then edits files under the temporary root or the helper's public maps and
 * calls the helper again. Results are judged by the returned value, by captured log lines, and by
 * the reference count that ResourceCache holds for a bundle.
 */
#include "tests/resources/ResourceHelperTestSupport.h"

#include <stdexcept>

#include "engine/assets/AudioClip.h"
#include "engine/assets/TextAsset.h"
#include "resources/SceneObjectInfo.h"

namespace bundletest {
namespace {

using engine::LogLevel;

class ResourceHelperTest : public BundleTest {};

TEST_F(ResourceHelperTest, SetupReadsTheMapAndTheManifest) {
    EXPECT_EQ(helper->ResPathToABName("Assets/UI/icons.png").value_or(""), "ui");
    EXPECT_EQ(helper->ResPathToABName("Arena").value_or(""), "scenes/arena") << "scenes are listed by name";
    ASSERT_TRUE(helper->assetBundleManifest);
    // The scene file names only the units/a prefab; shared comes in through that prefab's
    // material. The list therefore covers indirect dependencies too, with the nearer bundle first.
    EXPECT_EQ(helper->GetDependenciesNames("scenes/arena"), (std::vector<std::string>{"units/a", "shared"}));
    EXPECT_TRUE(helper->GetDependenciesNames("data").empty());
    EXPECT_EQ(engine::AssetBundle::GetLoaded("AssetBundle"), nullptr) << "the manifest bundle is unloaded, its manifest kept";
}

TEST_F(ResourceHelperTest, RepeatedSetupKeepsOneSubscriptionAndRaisesNoDuplicateKey) {
    // Plants a list by hand that the map file does not hold. If Setup merged into depenMap instead
    // of replacing its content, data would still report ui below.
    helper->depenMap["data"] = {"data", {"ui"}};
    EXPECT_TRUE(helper->Setup());
    EXPECT_TRUE(helper->Setup());
    EXPECT_TRUE(helper->GetDependenciesNames("data").empty()) << "lists of an earlier Setup are dropped";
    // SetUp has already run Setup once, so this is the state after three runs. A second subscriber
    // would run the pipeline's step twice per frame.
    EXPECT_EQ(GameManager::GetInstance()->updateDelegate.size(), 1u);
}

TEST_F(ResourceHelperTest, DependencyListsOfTheMapFileTakePrecedence) {
    // The map claims that data depends on ui, while the manifest lists nothing for data, so an
    // answer of ui can only come from the file. The extra "unknown" key must not stop the parse.
    WriteFile(root / "version/AssetBundle/ResourceMap.json",
              R"({"infoList": [{"resourceName": "assets/data/table.txt", "resourcePath": "T", "assetBundleName": "data"}],
                  "depenInfoList": [{"assetbundleName": "data", "depenAssetsList": ["ui"]}], "unknown": 1})");
    ASSERT_TRUE(helper->Setup());
    EXPECT_EQ(helper->GetDependenciesNames("data"), std::vector<std::string>{"ui"});
    ASSERT_TRUE(helper->Load<engine::TextAsset>("T", nullptr));
    // Loading from data took a reference on ui as well, so the list in the file steers loading and
    // not just the query.
    EXPECT_EQ(Count("ui"), 1);
    EXPECT_TRUE(helper->IsValidResource("T")) << "IsValidResource asks the manifest, which lists none";
}

TEST_F(ResourceHelperTest, BrokenMapFilesEndSetupWithAnError) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"repeated path", R"({"infoList": [{"resourcePath": "X", "assetBundleName": "data"}, {"resourcePath": "X", "assetBundleName": "ui"}]})"},
        {"repeated bundle", R"({"depenInfoList": [{"assetbundleName": "d"}, {"assetbundleName": "d"}]})"},
        {"not JSON", "{"},
    };
    // Each text breaks one rule: a resourcePath may occur once in infoList, an assetbundleName
    // once in depenInfoList, and the text must parse. The file is overwritten on each pass, so the
    // cases do not add up.
    for (const auto& c : cases) {
        WriteFile(root / "version/AssetBundle/ResourceMap.json", c.text);
        EXPECT_THROW(helper->Setup(), std::runtime_error) << c.what;
    }
    // An absent file is as fatal as a malformed one: in release mode Setup throws here and does
    // not return false.
    fs::remove(root / "version/AssetBundle/ResourceMap.json");
    EXPECT_THROW(helper->Setup(), std::runtime_error);
}

TEST_F(ResourceHelperTest, EditorModeLoadsNothingAndSetupReadsNothing) {
    main->useReleaseResource = false;
    // The instance from SetUp has already read the release map, so a new one is taken after the
    // flag is switched; otherwise the check for an empty resourceMap would look at old entries.
    ResourceHelper::ResetInstance();
    helper = ResourceHelper::GetInstance();
    // With the file gone, a Setup that tried to read it would throw, so the true result below
    // shows that it is not read.
    fs::remove(root / "version/AssetBundle/ResourceMap.json");
    EXPECT_TRUE(helper->Setup());
    EXPECT_TRUE(helper->resourceMap.empty());
    EXPECT_EQ(helper->LoadTemplate("Assets/Units/A.prefab"), nullptr);
    EXPECT_EQ(ResourceCache::GetCacheCount(), 0);
    // In the editor a resource is valid when its source file is in the project.
    engine::Application::SetDataPath((root / "content/Assets").string());
    // The data path ends in Assets and the resource path begins with it, so the folder must count
    // once: content/Assets and Assets/Data/table.txt lead to content/Assets/Data/table.txt.
    EXPECT_TRUE(helper->IsValidResource("Assets/Data/table.txt"));
    EXPECT_FALSE(helper->IsValidResource("Assets/Data/none.txt"));
}

TEST_F(ResourceHelperTest, UnknownPathsWarnAndGiveNothing) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(helper->LoadTemplate("Assets/Nope.prefab"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find asset bundle path in resource map by path:Assets/Nope.prefab"));
    EXPECT_FALSE(helper->ResPathToABName("Assets/Nope.prefab"));
    // An empty path, with neither node nor type given, ends in null just like an unknown one.
    EXPECT_EQ(helper->Load(std::string(), nullptr, nullptr), nullptr);
    EXPECT_FALSE(helper->IsValidResource("Assets/Nope.prefab"));
}

TEST_F(ResourceHelperTest, CheckFilesExistAndIsValidResourceLookAtTheDisk) {
    std::vector<std::string> deps{"shared", "units/a"};
    EXPECT_TRUE(helper->CheckFilesExist("scenes/arena", &deps));
    EXPECT_TRUE(helper->CheckFilesExist("scenes/arena", nullptr));
    EXPECT_TRUE(helper->IsValidResource("Arena"));
    // Arena needs this bundle only by way of units/a. The warning names the asking bundle first
    // and the absent one after the two bars.
    fs::remove(BundlePath("shared"));
    {
        engine::ScopedLogCapture log;
        EXPECT_FALSE(helper->CheckFilesExist("scenes/arena", &deps));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Missing Depen File:scenes/arena||shared"));
        EXPECT_TRUE(helper->CheckFilesExist("scenes/arena", nullptr)) << "a null list checks only the bundle";
        EXPECT_FALSE(helper->CheckFilesExist("gone", nullptr));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Missing File:gone"));
    }
    EXPECT_FALSE(helper->IsValidResource("Arena")) << "an indirect dependency is missing";
    // table.txt sits in data, which has no dependencies, so the loss of shared does not affect it.
    EXPECT_TRUE(helper->IsValidResource("Assets/Data/table.txt"));
}

TEST_F(ResourceHelperTest, BundleNamesOutsideTheBundleRootAreRefused) {
    // The file placed above the bundle folder is a valid copy of data, so the load would succeed
    // if the name were simply appended to the root. The null result comes from the check of the
    // name, not from an unreadable file.
    WriteFile(root / "version/outside", ReadFile(BundlePath("data")));
    helper->resourceMap["Evil"] = {"assets/data/table.txt", "Evil", "../outside"};
    engine::ScopedLogCapture log;
    EXPECT_EQ(helper->Load<engine::TextAsset>("Evil", nullptr), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Refused asset bundle name outside the bundle root: ../outside"));
    EXPECT_FALSE(helper->IsValidResource("Evil"));
}

TEST_F(ResourceHelperTest, LoadTextAssetToDicSplitsLinesEndedByLfOrCrLf) {
    // Both files hold a:1 and b:2 on separate lines. A carriage return left on a value would make
    // it "1\r" and fail the second comparison.
    const std::map<std::string, std::string> expected{{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(helper->LoadTextAssetToDic("Assets/Data/table.txt"), expected);
    EXPECT_EQ(helper->LoadTextAssetToDic("Assets/Data/table_crlf.txt"), expected);
    EXPECT_THROW(helper->LoadTextAssetToDic("Assets/Audio/hit.wav"), std::runtime_error) << "not a text asset";
}

TEST_F(ResourceHelperTest, TypedLoadsGiveSpritesTexturesClipsAndSubAssets) {
    // The sheet is cut into sword and shield, in that order; asked with the path alone, LoadSprite
    // gives the first.
    auto* sprite = helper->LoadSprite("Assets/UI/icons.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "sword");
    auto* texture = helper->LoadTexture("Assets/UI/icons.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 8);
    // The sprite points at the very texture object that LoadTexture returned, not at a second copy
    // of it.
    EXPECT_EQ(sprite->texture(), texture);
    auto holder = engine::GameObject::Create("Holder");
    auto* node = holder->AddComponent<ResourceNode>();
    auto* shield = node->LoadSubSprite("Assets/UI/icons.png", "shield");
    ASSERT_TRUE(shield);
    EXPECT_FLOAT_EQ(shield->rect().x, 4.0f);
    EXPECT_EQ(node->refAssets.count("ui"), 0u) << "found among all sprites, not by direct name: not recorded";
    // One call records one reference on the node, although it returns two sprites: the count
    // follows loads, not assets.
    EXPECT_EQ(helper->LoadAllAssets("Assets/UI/icons.png", node, &engine::Sprite::StaticType()).size(), 2u);
    EXPECT_EQ(node->refAssets.at("ui"), 1);
    auto* clip = helper->Load<engine::AudioClip>("Assets/Audio/hit.wav", nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), 8000);
    // The clip has 4000 samples at 8000 per second, so 4000 / 8000 = 0.5 seconds.
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(helper->Load<engine::Sprite>("Assets/Audio/hit.wav", nullptr), nullptr) << "wrong type: null, reference kept";
    // One reference comes from the clip and one from the load with the wrong type. A null result
    // therefore does not mean that the count stayed the same.
    EXPECT_EQ(Count("audio"), 2);
}

TEST_F(ResourceHelperTest, PlacedInstancesGetANodeAndTheirPlace) {
    engine::GameObject* go = helper->LoadSceneObject("Assets/Units/B.prefab", engine::Vector3{1, 2, 3}, engine::Quaternion{0, 0, 0, 1});
    ASSERT_TRUE(go);
    EXPECT_FLOAT_EQ(go->transform()->position().y, 2.0f);
    // The prefab text lists only a SceneObjectInfo, so this node was added during the load. It
    // carries the instance's one reference on units/b.
    ASSERT_TRUE(go->GetComponent<ResourceNode>());
    EXPECT_EQ(go->GetComponent<ResourceNode>()->refAssets.at("units/b"), 1);
    ASSERT_TRUE(go->GetComponent<SceneObjectInfo>());
    EXPECT_EQ(go->GetComponent<SceneObjectInfo>()->assetPath, "Assets/Shared/stone.mat");
}

TEST_F(ResourceHelperTest, AMissingMainBundleGivesBackItsDependencies) {
    fs::remove(BundlePath("units/a"));
    engine::ScopedLogCapture log;
    EXPECT_EQ(helper->LoadTemplate("Assets/Units/A.prefab"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not found assetbundle by name:units/a"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "BundleCache AddBundelDepenRef:null assetBundle"));
    // No entry for shared may remain after the failed load; otherwise a failed attempt would keep
    // the dependency in the cache with no asset using it.
    EXPECT_EQ(ResourceCache::GetBundle("shared"), nullptr);
}

TEST_F(ResourceHelperTest, ALostDependencyIsWarnedAndSkipped) {
    fs::remove(BundlePath("shared"));
    engine::ScopedLogCapture log;
    EXPECT_TRUE(helper->LoadTemplate("Assets/Units/A.prefab"));
    // In contrast to a missing main bundle, a missing dependency does not fail the load: the
    // template is returned and units/a is counted once.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "LoadMainAssetBundle:asset name units/a lost depen asset bundle shared"));
    EXPECT_EQ(Count("units/a"), 1);
}

} // namespace
} // namespace bundletest
