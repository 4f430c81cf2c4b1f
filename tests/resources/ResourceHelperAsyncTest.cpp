/*
 * Exercises asynchronous bundle loading from request to callback. A request starts a read in
 * loadingProcessorList, joins one already there, or waits in waitingProcessorQueue while ten are
 * running; until it completes it stays in the static resourceRequestList. Finished reads are
 * handed over as frames run, so the tests pump FramesUntil before they check callbacks, counts and
 * lists. Some tests load through a ResourceNode, which holds the reference from arrival on. Others
 * cover failed reads, dropped requests and nodes destroyed before their asset arrives.
 */
#include "tests/resources/ResourceHelperTestSupport.h"

#include "engine/assets/TextAsset.h"

namespace bundletest {
namespace {

using engine::LogLevel;

class ResourceHelperAsyncTest : public BundleTest {
protected:
    // Pads the number to two digits, so Many(0) gives Assets/Many/b00.txt and Many(10) gives
    // Assets/Many/b10.txt. Each of these files sits in a bundle of its own, many/b00 to many/b10,
    // so every index needs a separate read.
    static std::string Many(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "Assets/Many/b%02d.txt", i);
        return name;
    }
};

TEST_F(ResourceHelperAsyncTest, TwoLoadsOfOneBundleInOneFrameReadItOnceAndCountTwo) {
    // The counter is a running total that other loads also raise, so only the difference from this
    // starting value is compared.
    const std::size_t reads = engine::AssetBundle::fileReadCount();
    std::vector<std::string> arrived;
    auto call = [&](engine::Object* asset, engine::AssetBundle* bundle) {
        arrived.push_back(asset->name() + "@" + bundle->name());
    };
    // Two different assets of the same bundle are requested, which shows that reads are shared per
    // bundle and not per asset. Each request still adds its own reference, and the callbacks come
    // in the order of the requests.
    helper->LoadObjectAsync("Assets/Data/table.txt", Callback<engine::Object*, engine::AssetBundle*>(call));
    helper->LoadObjectAsync("Assets/Data/table_crlf.txt", Callback<engine::Object*, engine::AssetBundle*>(call));
    EXPECT_EQ(helper->loadingProcessorList.size(), 1u) << "the second request joined the first read";
    EXPECT_TRUE(arrived.empty()) << "nothing arrives inside the call";
    ASSERT_TRUE(FramesUntil([&] { return arrived.size() == 2; }));
    EXPECT_EQ(engine::AssetBundle::fileReadCount() - reads, 1u);
    EXPECT_EQ(Count("data"), 2);
    EXPECT_EQ(arrived, (std::vector<std::string>{"table@data", "table_crlf@data"}));
    EXPECT_TRUE(ResourceHelper::resourceRequestList.empty());
    EXPECT_TRUE(helper->loadingProcessorList.empty());
}

TEST_F(ResourceHelperAsyncTest, DependenciesAreReadOnceAndCountedForEachRequest) {
    int arrived = 0;
    auto call = Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { ++arrived; });
    const std::size_t reads = engine::AssetBundle::fileReadCount();
    helper->LoadObjectAsync("Assets/Units/A.prefab", call);
    helper->LoadObjectAsync("Assets/Units/A.prefab", call);
    ASSERT_TRUE(FramesUntil([&] { return arrived == 2; }));
    // Two files are read for two requests: units/a and its dependency shared, once each.
    EXPECT_EQ(engine::AssetBundle::fileReadCount() - reads, 2u);
    EXPECT_EQ(Count("units/a"), 2);
    // An asynchronous request counts the dependency for itself, so two requests give 2. Two
    // synchronous loads of the same prefab would leave shared at 1, because there it is counted
    // only when units/a enters the cache.
    EXPECT_EQ(Count("shared"), 2);
    ASSERT_TRUE(ResourceCache::GetBundle("units/a")->depenList);
    EXPECT_EQ(ResourceCache::GetBundle("units/a")->depenList->size(), 1u) << "the second request's list";
}

TEST_F(ResourceHelperAsyncTest, ACachedDependencyIsCountedAtOnceAndNotReadAgain) {
    // The material lives in shared, so this load caches that bundle with a count of 1 before the
    // asynchronous request needs it as a dependency.
    ASSERT_TRUE(helper->LoadMaterial("Assets/Shared/stone.mat"));
    const std::size_t reads = engine::AssetBundle::fileReadCount();
    bool arrived = false;
    helper->LoadObjectAsync("Assets/Units/B.prefab",
                            Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { arrived = true; }));
    EXPECT_EQ(Count("shared"), 2) << "counted for the request at once";
    ASSERT_TRUE(FramesUntil([&] { return arrived; }));
    // Only units/b had to be read; shared came from the cache.
    EXPECT_EQ(engine::AssetBundle::fileReadCount() - reads, 1u);
}

TEST_F(ResourceHelperAsyncTest, TheEleventhBundleWaitsForAFreeSlot) {
    int arrived = 0;
    auto call = Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { ++arrived; });
    // The loop runs from 0 to 10 inclusive, which makes eleven requests for eleven bundles: ten
    // fill the loading list and the last one has to queue.
    for (int i = 0; i <= 10; ++i) helper->LoadObjectAsync(Many(i), call);
    EXPECT_EQ(helper->loadingProcessorList.size(), 10u);
    ASSERT_EQ(helper->waitingProcessorQueue.size(), 1u);
    EXPECT_EQ(helper->waitingProcessorQueue.front()->assetBundelName, "many/b10");
    Frame();  // the ten land at the start of the frame; the per-frame step then starts the eleventh
    EXPECT_TRUE(helper->waitingProcessorQueue.empty());
    ASSERT_EQ(helper->loadingProcessorList.size(), 1u);
    EXPECT_EQ(helper->loadingProcessorList.front()->assetBundelName, "many/b10");
    ASSERT_TRUE(FramesUntil([&] { return arrived == 11; }));
    EXPECT_EQ(ResourceCache::GetCacheCount(), 11);
}

TEST_F(ResourceHelperAsyncTest, AFailedReadLeavesTheRequestPendingUntilKillAllRequest) {
    // The file is spoiled before the request is made, so the read of units/a fails while the read
    // of its dependency shared succeeds. That leaves one request half complete.
    WriteFile(BundlePath("units/a"), "damaged");
    int arrived = 0;
    engine::ScopedLogCapture log;
    helper->LoadObjectAsync("Assets/Units/A.prefab",
                            Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { ++arrived; }));
    // An empty loading list says that the reads have ended, not that the request has. The three
    // extra frames show that no later step completes it or calls back.
    ASSERT_TRUE(FramesUntil([&] { return helper->loadingProcessorList.empty(); }));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(ResourceHelper::resourceRequestList.size(), 1u);
    EXPECT_EQ(Count("shared"), 1) << "the dependency that did arrive is held by the request";
    EXPECT_TRUE(LogHas(*log, LogLevel::Error, "Unable to load asset bundle \"" + BundlePath("units/a").string() + "\": not a bundle file"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "retry get bundle failed"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Loaded an empty AssetBundle,Main assetbundle name:units/a"));

    // The pending request held the only reference to shared. Dropping the request gives that
    // reference back, so shared leaves the cache and is unloaded too.
    helper->KillAllRequest();
    EXPECT_TRUE(ResourceHelper::resourceRequestList.empty());
    EXPECT_EQ(ResourceCache::GetBundle("shared"), nullptr);
    EXPECT_EQ(engine::AssetBundle::GetLoaded("shared"), nullptr);
}

TEST_F(ResourceHelperAsyncTest, KillAllRequestDiscardsReadsInFlight) {
    int arrived = 0;
    helper->LoadObjectAsync("Assets/UI/icons.png",
                            Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { ++arrived; }));
    helper->LoadObjectAsync(Many(0), Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { ++arrived; }));
    // Both reads have already started and are not stopped by this call; the loading list empties
    // only as frames run. What matters is that their results reach neither the callbacks nor the
    // cache.
    helper->KillAllRequest();
    ASSERT_TRUE(FramesUntil([&] { return helper->loadingProcessorList.empty(); }));
    Frame();
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(ResourceCache::GetCacheCount(), 0);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty()) << "arriving bundles are unloaded";
}

TEST_F(ResourceHelperAsyncTest, LoadSceneObjectAsyncOfATextureCallsBackWithNull) {
    bool called = false;
    // A non-null marker that is never dereferenced. If got started as null, the final check would
    // pass even when the callback had not written to it.
    engine::GameObject* got = reinterpret_cast<engine::GameObject*>(1);
    helper->LoadSceneObjectAsync("Assets/UI/icons.png", true, Callback<engine::GameObject*>([&](engine::GameObject* go) {
                                     called = true;
                                     got = go;
                                 }));
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    EXPECT_EQ(got, nullptr);
}

TEST_F(ResourceHelperAsyncTest, LoadSceneObjectAsyncInstantiatesWithANodeAtThePlace) {
    // The Ref is still false until the callback stores the instance, so it also serves as the
    // signal to stop pumping frames.
    engine::Ref<engine::GameObject> got;
    helper->LoadSceneObjectAsync("Assets/Units/B.prefab", engine::Vector3{5, 0, 0}, engine::Quaternion{0, 0, 0, 1}, true,
                                 Callback<engine::GameObject*>([&](engine::GameObject* go) { got = engine::Ref<engine::GameObject>(go); }));
    ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(got); }));
    EXPECT_FLOAT_EQ(got->transform()->position().x, 5.0f);
    ASSERT_TRUE(got->GetComponent<ResourceNode>());
    EXPECT_EQ(got->GetComponent<ResourceNode>()->refAssets.at("units/b"), 1);
    // The instance's own node holds the single reference to units/b, so destroying the instance is
    // enough to unload the bundle.
    engine::Object::Destroy(got.get());
    Frame();
    EXPECT_EQ(ResourceCache::GetBundle("units/b"), nullptr);
}

TEST_F(ResourceHelperAsyncTest, ASynchronousLoadDuringAnAsynchronousOneIsFoundInTheCache) {
    engine::Object* asyncAsset = nullptr;
    helper->LoadObjectAsync("Assets/Data/table.txt",
                            Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object* a, engine::AssetBundle*) { asyncAsset = a; }));
    // Waiting for the worker without running a frame fixes the order: the file has been read, but
    // the synchronous load below is the first to put data in the cache, with a count of 1.
    engine::AsyncAssetQueue::WaitIdle();  // the worker has read the file; it is not handed over yet
    auto* text = helper->Load<engine::TextAsset>("Assets/Data/table.txt", nullptr);
    ASSERT_TRUE(text);
    EXPECT_EQ(Count("data"), 1);
    // Capture starts after the synchronous load, so the warning found below comes from the
    // handover. The asynchronous request finds the cached entry, takes the same asset from it and
    // raises the count from 1 to 2.
    engine::ScopedLogCapture log;
    ASSERT_TRUE(FramesUntil([&] { return asyncAsset != nullptr; }));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "retry get bundle suc:data"));
    EXPECT_EQ(asyncAsset, text);
    EXPECT_EQ(Count("data"), 2);
}

TEST_F(ResourceHelperAsyncTest, NodeLoadsRecordOnArrivalAndGiveBackWhenTheNodeIsGone) {
    auto holder = engine::GameObject::Create("Holder");
    auto* node = holder->AddComponent<ResourceNode>();
    engine::Sprite* sprite = nullptr;
    node->LoadSpriteAsync("Assets/UI/icons.png", Callback<engine::Sprite*>([&](engine::Sprite* s) { sprite = s; }));
    ASSERT_TRUE(FramesUntil([&] { return sprite != nullptr; }));
    EXPECT_EQ(node->refAssets.at("ui"), 1);

    auto other = engine::GameObject::Create("Other");
    auto* gone = other->AddComponent<ResourceNode>();
    bool arrived = false;
    gone->LoadObjectAsync("Assets/Data/table.txt", Callback<engine::Object*>([&](engine::Object*) { arrived = true; }));
    // DestroyImmediate removes the node before any frame runs, so the load is still in flight when
    // its owner goes. The callback is still called, but no reference may stay behind on data.
    engine::Object::DestroyImmediate(other.get());
    ASSERT_TRUE(FramesUntil([&] { return arrived; }));
    EXPECT_EQ(ResourceCache::GetBundle("data"), nullptr) << "the reference of a node destroyed meanwhile is given back";
}

// Every asynchronous load of a node takes one path: the bundle reference is on the node by the
// time the caller hears of the asset.
TEST_F(ResourceHelperAsyncTest, NodeLoadsAreRecordedBeforeTheCallerHears) {
    struct Case {
        const char* kind;
        const char* path;
        const char* bundle;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        // Each one wraps the typed callback and passes the asset on as an Object, which lets one
        // loop check all four kinds of load.
        void (*load)(ResourceNode*, const std::string&, std::function<void(engine::Object*)>);
    } cases[] = {
        {"object", "Assets/Data/table.txt", "data",
         [](ResourceNode* n, const std::string& p, std::function<void(engine::Object*)> f) {
             n->LoadObjectAsync(p, Callback<engine::Object*>([f](engine::Object* o) { f(o); }));
         }},
        {"sprite", "Assets/UI/icons.png", "ui",
         [](ResourceNode* n, const std::string& p, std::function<void(engine::Object*)> f) {
             n->LoadSpriteAsync(p, Callback<engine::Sprite*>([f](engine::Sprite* o) { f(o); }));
         }},
        {"texture", "Assets/UI/icons.png", "ui",
         [](ResourceNode* n, const std::string& p, std::function<void(engine::Object*)> f) {
             n->LoadTextureAsync(p, Callback<engine::Texture2D*>([f](engine::Texture2D* o) { f(o); }));
         }},
        {"scene object", "Assets/Units/B.prefab", "units/b",
         [](ResourceNode* n, const std::string& p, std::function<void(engine::Object*)> f) {
             n->LoadSceneObjectAsync(p, Callback<engine::GameObject*>([f](engine::GameObject* o) { f(o); }));
         }},
    };
    // Each pass ends with its bundle unloaded. The sprite and texture rows both use ui, so a
    // reference left by one would spoil the count of 1 expected in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto holder = engine::GameObject::Create("Holder");
        auto* node = holder->AddComponent<ResourceNode>();
        engine::Object* got = nullptr;
        // Three outcomes can be told apart: -1 means the callback never ran, 0 that it ran before
        // the node had a record, and 1 that the reference was already recorded.
        int recordedAtCall = -1;
        c.load(node, c.path, [&](engine::Object* o) {
            got = o;
            auto it = node->refAssets.find(c.bundle);
            recordedAtCall = it == node->refAssets.end() ? 0 : it->second;
        });
        ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
        EXPECT_EQ(recordedAtCall, 1);
        // The total is 1 in the scene object row as well, so the reference belongs to the node
        // that asked for the load and the new instance adds none.
        EXPECT_EQ(Count(c.bundle), 1);
        engine::Object::DestroyImmediate(holder.get());
        EXPECT_EQ(ResourceCache::GetBundle(c.bundle), nullptr) << "the node gave its reference back";
    }
}

// A scene-object load that finds no template calls nobody and gives its reference back.
TEST_F(ResourceHelperAsyncTest, NodeSceneObjectLoadOfANonTemplateGivesItsReferenceBack) {
    auto holder = engine::GameObject::Create("Holder");
    auto* node = holder->AddComponent<ResourceNode>();
    bool called = false;
    node->LoadSceneObjectAsync("Assets/UI/icons.png", Callback<engine::GameObject*>([&](engine::GameObject*) { called = true; }));
    // The failed load calls nobody, so there is nothing to wait for directly. A second load of the
    // same file acts as the witness that the bundle has arrived.
    engine::Object* witness = nullptr;
    node->LoadObjectAsync("Assets/UI/icons.png", Callback<engine::Object*>([&](engine::Object* o) { witness = o; }));
    // The count is part of the condition because the witness may be called while the other load
    // still holds its reference. It settles at 1, which is the witness load's own and matches the
    // node's record.
    ASSERT_TRUE(FramesUntil([&] { return witness != nullptr && Count("ui") == 1; })) << "ui held " << Count("ui");
    EXPECT_FALSE(called);
    EXPECT_EQ(node->refAssets.at("ui"), 1);
}

TEST_F(ResourceHelperAsyncTest, EditorModeNeverCallsBack) {
    // With release resources switched off the request reads no bundle: after three frames the
    // callback has not run and the cache is still empty.
    main->useReleaseResource = false;
    bool called = false;
    helper->LoadSceneObjectAsync("Assets/Units/A.prefab", true, Callback<engine::GameObject*>([&](engine::GameObject*) { called = true; }));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(called);
    EXPECT_EQ(ResourceCache::GetCacheCount(), 0);
}

} // namespace
} // namespace bundletest
