/*
 * Checks how the bundle cache counts references when loads are synchronous: what adds one, what
 * gives it back and when a bundle is unloaded. A load counts one reference on the asset's own
 * bundle. A dependency is counted once, as the dependent bundle enters the cache, and is given
 * back when that bundle leaves. The tests read the counts between steps, so the order of loads and
 * releases is part of what they check. Objects passed to Destroy are given a Frame before the
 * counts are read.
 */
#include "tests/resources/ResourceHelperTestSupport.h"

#include "resources/GameHelperResources.h"
#include "engine/assets/Material.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Transform.h"
#include "resources/SceneObjectInfo.h"

namespace bundletest {
namespace {

using engine::LogLevel;

class ResourceCacheTest : public BundleTest {};

TEST_F(ResourceCacheTest, TwoNodesSharingABundleKeepItUntilBothAreDestroyed) {
    engine::GameObject* first = helper->LoadSceneObject("Assets/Units/A.prefab");
    engine::GameObject* second = helper->LoadSceneObject("Assets/Units/A.prefab");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(Count("units/a"), 2);
    EXPECT_EQ(Count("shared"), 1);  // taken once, when units/a entered the cache
    ASSERT_TRUE(first->GetComponent<ResourceNode>());
    EXPECT_EQ(first->GetComponent<ResourceNode>()->refAssets.at("units/a"), 1);

    engine::Object::Destroy(first);
    Frame();
    // Destroying the first instance takes units/a from 2 to 1. Since units/a is still cached, its
    // single reference on shared does not move.
    EXPECT_EQ(Count("units/a"), 1);
    EXPECT_EQ(Count("shared"), 1);

    // The template load raises units/a from 1 to 2. This Ref does not keep the template alive: it
    // turns false once the object is destroyed, which the last check relies on.
    engine::Ref<engine::GameObject> templ(helper->LoadTemplate("Assets/Units/A.prefab"));
    ResourceCache::RemoveBundelRef("units/a", 1);  // the template load's own reference
    engine::Object::Destroy(second);
    Frame();
    EXPECT_EQ(ResourceCache::GetBundle("units/a"), nullptr);
    EXPECT_EQ(ResourceCache::GetBundle("shared"), nullptr);  // its one dependency reference came back
    EXPECT_EQ(engine::AssetBundle::GetLoaded("units/a"), nullptr);
    EXPECT_FALSE(templ) << "unloading with assets destroys the template";
}

TEST_F(ResourceCacheTest, RemoveAssetRefGivesBackOneAndDestructionNothingMore) {
    auto holder = engine::GameObject::Create("Holder");
    auto* node = holder->AddComponent<ResourceNode>();
    // Each load that is handed the node is noted in its refAssets, giving 3. The load with a null
    // node raises only the bundle's count, hence 3 + 1 = 4.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(helper->Load<engine::TextAsset>("Assets/Data/table.txt", node));
    ASSERT_TRUE(helper->Load<engine::TextAsset>("Assets/Data/table.txt", nullptr));  // a fourth, owned by the test
    EXPECT_EQ(node->refAssets.at("data"), 3);
    EXPECT_EQ(Count("data"), 4);

    // One reference goes back, 4 to 3, but the node's whole record for data is erased. Destroying
    // the holder then finds nothing to release, so the count stays at 3.
    node->RemoveAssetRef("Assets/Data/table.txt");
    EXPECT_EQ(Count("data"), 3);
    EXPECT_EQ(node->refAssets.count("data"), 0u);

    engine::Object::Destroy(holder.get());
    Frame();
    EXPECT_EQ(Count("data"), 3);
}

TEST_F(ResourceCacheTest, GlobalCacheGroupBeforeTheFirstLoadAddsOneReference) {
    // The group names a bundle that is not cached yet, so its reference is added when the bundle
    // first loads. The count of 2 below is one for the load and one for the group.
    ResourceCache::AddGlobalCache("battle", "Assets/Units/B.prefab");
    EXPECT_EQ(ResourceCache::GetBundle("units/b"), nullptr) << "nothing is loaded by the group itself";
    ASSERT_TRUE(helper->LoadTemplate("Assets/Units/B.prefab"));
    EXPECT_EQ(Count("units/b"), 2);
    ResourceCache::RemoveGlobalCache("battle");
    EXPECT_EQ(Count("units/b"), 1);
    EXPECT_EQ(ResourceCache::globalCacheCounter().count("units/b"), 0u);
    EXPECT_EQ(ResourceCache::globalCacheGroups().count("battle"), 0u);
    ResourceCache::RemoveGlobalCache("battle");  // unknown now: nothing happens
    EXPECT_EQ(Count("units/b"), 1);
}

TEST_F(ResourceCacheTest, ADependencyOfTwoBundlesStaysUntilBothLeave) {
    ASSERT_TRUE(helper->LoadTemplate("Assets/Units/A.prefab"));
    ASSERT_TRUE(helper->LoadTemplate("Assets/Units/B.prefab"));
    EXPECT_EQ(Count("shared"), 2);
    // This was the last reference to units/a, so the bundle leaves and gives back its share of
    // shared, 2 to 1. Releasing units/b does the same and takes shared to 0.
    helper->RemoveRefWithResPath("Assets/Units/A.prefab");
    EXPECT_EQ(ResourceCache::GetBundle("units/a"), nullptr);
    EXPECT_EQ(Count("shared"), 1);
    helper->RemoveRefWithResPath("Assets/Units/B.prefab");
    EXPECT_EQ(ResourceCache::GetBundle("shared"), nullptr);
    EXPECT_EQ(ResourceCache::GetCacheCount(), 0);
}

TEST_F(ResourceCacheTest, DumpCacheInfoListsEachEntryInTheOrderItEntered) {
    EXPECT_EQ(ResourceCache::DumpCacheInfo(), "");
    ASSERT_TRUE(helper->Load<engine::TextAsset>("Assets/Data/table.txt", nullptr));
    ASSERT_TRUE(helper->Load<engine::TextAsset>("Assets/Data/table.txt", nullptr));
    EXPECT_EQ(ResourceCache::DumpCacheInfo(), "RefCount:2|| data\n");
    // A dependency enters the cache before the bundle that needs it, so shared is listed ahead of
    // units/a. The repeated load of data raised its count without adding or moving a line.
    ASSERT_TRUE(helper->LoadTemplate("Assets/Units/A.prefab"));
    EXPECT_EQ(ResourceCache::DumpCacheInfo(), "RefCount:2|| data\nRefCount:1|| shared\nRefCount:1|| units/a\n");
}

TEST_F(ResourceCacheTest, OverReleaseStopsAtZeroAndUnloadsOnce) {
    ASSERT_TRUE(helper->Load<engine::TextAsset>("Assets/Data/table.txt", nullptr));
    // Holding the entry keeps its count readable after the cache has dropped it. Releasing 5 from
    // a count of 1 leaves 0, not -4.
    BundleCachePtr entry = ResourceCache::GetBundle("data");
    ResourceCache::RemoveBundelRef(entry, 5);
    EXPECT_EQ(entry->refCount, 0);
    EXPECT_EQ(ResourceCache::GetBundle("data"), nullptr);
    ResourceCache::RemoveBundelRef(entry, 1);  // already gone: ignored
    ResourceCache::RemoveBundelRef(std::string("no/such"), 1);
    EXPECT_EQ(entry->refCount, 0);
    ASSERT_TRUE(helper->Load<engine::TextAsset>("Assets/Data/table.txt", nullptr));
    EXPECT_NE(ResourceCache::GetBundle("data"), entry) << "a new load makes a new entry";
}

TEST_F(ResourceCacheTest, NullBundleToAddBundelDepenRefIsAnError) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(ResourceCache::AddBundelDepenRef(nullptr, BundleCacheList{}), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "BundleCache AddBundelDepenRef:null assetBundle"));
    EXPECT_EQ(ResourceCache::GetCacheCount(), 0);
}

TEST_F(ResourceCacheTest, MaterialsReferenceTexturesOfTheirBundleAndInstancesLoseThemOnUnload) {
    engine::ScopedLogCapture log;
    engine::Material* material = helper->LoadMaterial("Assets/Shared/stone.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
    EXPECT_EQ(material->shader(), "Standard");
    EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.25f);
    auto* texture = dynamic_cast<engine::Texture2D*>(material->GetTexture("_MainTex"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 4);
    engine::Ref<engine::Material> kept(material);
    // The load took the only reference, so giving it back unloads the bundle and destroys the
    // material that kept points to.
    helper->RemoveRefWithResPath("Assets/Shared/stone.mat");
    EXPECT_FALSE(kept);
}

TEST_F(ResourceCacheTest, AddDestoryCallRunsOnlyWithScriptsAndAddsANode) {
    auto go = engine::GameObject::Create("Target");
    int calls = 0;
    GameHelperResources::AddDestoryCall(go->transform(), Callback<>([&] { ++calls; }));
    auto* node = go->GetComponent<ResourceNode>();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->onDestroyCall.size(), 1u);
    // With a null transform there is no object to put a node on; the call has to return without
    // failing.
    GameHelperResources::AddDestoryCall(nullptr, Callback<>([&] { ++calls; }));
    engine::Object::Destroy(go.get());
    Frame();
    EXPECT_EQ(calls, 0) << "no script state: the callback is cleared without running";
}

} // namespace
} // namespace bundletest
