/*
 * Drives SceneLoader frame by frame and checks its loading flag, the bundle in lastAssetBundle,
 * the reference counts and the active scene. An asynchronous load takes its bundle references at
 * once, reports progress and calls its completion one frame after loading turns false, while a
 * synchronous load has switched the scene when it returns. The last tests cover helpers of a
 * running scene: effects shown by distance, timed removal and a directory of named objects. They
 * share the fixture because its reset also clears those static lists.
 */
#include "tests/resources/ResourceHelperTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "resources/AutoDestroyer.h"
#include "resources/SceneObjectInfo.h"

namespace bundletest {
namespace {

using engine::LogLevel;

class SceneLoaderTest : public BundleTest {};

TEST_F(SceneLoaderTest, AsyncCompletionRunsInTheFrameAfterTheLoadIsDone) {
    std::vector<float> progress;
    int finishedFrame = -1;
    // The callbacks hold references to locals, which is sound because they run inside the Frame
    // calls below, while this function is still active.
    SceneLoader::LoadSceneAsync("Arena", Callback<>([&] { finishedFrame = engine::Time::frameCount(); }),
                                Callback<float>([&](float p) { progress.push_back(p); }));
    EXPECT_TRUE(SceneLoader::loading);
    EXPECT_EQ(Count("scenes/arena"), 1);
    EXPECT_EQ(Count("units/a"), 1);
    int doneFrame = -1;
    // Notes the first frame after which loading is false and then keeps going until the completion
    // has run. If the load is seen done in frame 7, finishedFrame must be 8. The limit of 30 ends
    // the loop when the completion never comes.
    for (int i = 0; i < 30 && finishedFrame < 0; ++i) {
        Frame();
        if (!SceneLoader::loading && doneFrame < 0) {
            doneFrame = engine::Time::frameCount();
            EXPECT_EQ(finishedFrame, -1) << "not in the frame that saw the load done";
        }
    }
    ASSERT_GE(doneFrame, 0);
    EXPECT_EQ(finishedFrame, doneFrame + 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Arena");
    EXPECT_TRUE(engine::GameObject::Find("Ground"));
    EXPECT_EQ(GameMain::Get(), main) << "the entry object survives the scene change";
    // A count of two would mean that the finished load still had a step running in every frame.
    EXPECT_EQ(GameManager::GetInstance()->updateDelegate.size(), 1u) << "only the pipeline's step is left";
}

TEST_F(SceneLoaderTest, ASecondAsyncLoadIsRefusedButASynchronousOneIsNot) {
    SceneLoader::LoadSceneAsync("Arena", Callback<>(), Callback<float>());
    engine::ScopedLogCapture log;
    SceneLoader::LoadSceneAsyncAdd("Arena", Callback<>(), Callback<float>());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "SceneLoader is working."));
    // The refused call must not take a reference; otherwise the count would be 2 here.
    EXPECT_EQ(Count("scenes/arena"), 1);

    bool pendingCalled = false;
    helper->LoadObjectAsync("Assets/Data/table.txt",
                            Callback<engine::Object*, engine::AssetBundle*>([&](engine::Object*, engine::AssetBundle*) { pendingCalled = true; }));
    // This handle does not keep the bundle alive: it tests false once the bundle is unloaded,
    // which tells a fresh load apart from reuse of the old bundle.
    engine::Ref<engine::AssetBundle> before = SceneLoader::lastAssetBundle;
    SceneLoader::LoadScene("Arena");
    EXPECT_TRUE(ResourceHelper::resourceRequestList.empty()) << "pending asset loads are cancelled";
    EXPECT_FALSE(before) << "the previous scene bundle was given back and unloaded";
    ASSERT_TRUE(SceneLoader::lastAssetBundle);
    // The count is 1 and not 2 because the new load's reference replaces the one from the
    // cancelled asynchronous load.
    EXPECT_EQ(Count("scenes/arena"), 1);
    EXPECT_EQ(Count("shared"), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Arena");
    // Five frames give the cancelled read time to land, so a callback that was only delayed would
    // show up.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(pendingCalled);
}

TEST_F(SceneLoaderTest, DeacitveSceneGivesTheSceneBundleBack) {
    SceneLoader::LoadSceneAdd("Arena");
    EXPECT_EQ(Count("scenes/arena"), 1);
    // Giving back the scene bundle gives back its dependencies too. Nothing else uses shared here,
    // so it leaves the cache as well.
    SceneLoader::DeacitveScene("Arena");
    EXPECT_EQ(ResourceCache::GetBundle("scenes/arena"), nullptr);
    EXPECT_EQ(ResourceCache::GetBundle("shared"), nullptr);
    EXPECT_FALSE(SceneLoader::lastAssetBundle);
}

TEST_F(SceneLoaderTest, ASceneWithoutABundleStillLoadsByName) {
    WriteFile(root / "Menu.scene", R"({"name": "Menu", "roots": [{"name": "Title"}]})");
    engine::SceneManager::RegisterScene("Menu", (root / "Menu.scene").string());
    engine::ScopedLogCapture log;
    // Menu is known to the scene manager but not to the resource map. The failed lookup only
    // warns, and lastAssetBundle stays empty because there is no bundle to give back later.
    SceneLoader::LoadScene("Menu");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can not find asset bundle path in resource map by path:Menu"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_FALSE(SceneLoader::lastAssetBundle);
}

TEST_F(SceneLoaderTest, EffectsAreShownOnlyStrictlyInsideThirtyUnits) {
    auto model = engine::GameObject::Create("Model");
    auto effect = engine::GameObject::Create("effect", model->transform());
    struct Case {
        const char* name;
        float x;
        bool active;
    } cases[] = {{"near", 29.99f, true}, {"edge", 30.0f, false}, {"far", 31.0f, false}, {"centre", 0.0f, true}};
    for (const auto& c : cases) {
        auto fx = engine::GameObject::Create(c.name, effect->transform());
        fx->transform()->SetPosition(engine::Vector3{c.x, 0, 0});
        // Each object starts in the opposite of its expected state, so one that the refresh leaves
        // untouched fails the check.
        fx->SetActive(!c.active);
    }
    // Reset collects the objects that exist at this moment, so it has to come after the loop that
    // creates them.
    SceneEffectManager::Reset();
    ASSERT_EQ(SceneEffectManager::objects.size(), 4u);
    SceneEffectManager::RefreshByCenterPos(engine::Vector3{0, 0, 0});
    // Pairs results with cases by index, which relies on Reset collecting the children in the
    // order of their creation.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(SceneEffectManager::objects[i].gameObject->activeSelf(), cases[i].active) << cases[i].name;
}

TEST_F(SceneLoaderTest, AutoDestroyerRemovesItsObjectWhenItsTimeIsUp) {
    auto go = engine::GameObject::Create("Spark");
    go->AddComponent<AutoDestroyer>()->lifeTime = 0.05f;  // three frames of 1/60 s
    engine::Ref<engine::GameObject> ref(go.get());
    // Two frames make about 0.033 s, below the life time of 0.05 s, so the object must still
    // exist. The second check comes after four frames rather than three, which leaves one frame of
    // slack for rounding.
    Frame();
    Frame();
    EXPECT_TRUE(ref);
    Frame();
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(SceneLoaderTest, SceneObjectGathererFillsTheSharedDirectory) {
    auto door = engine::GameObject::Create("Door");
    auto holder = engine::GameObject::Create("Holder");
    // The holder is made inactive first so that the gatherer wakes only at SetActive(true), when
    // both of its lists are filled.
    holder->SetActive(false);
    auto* gatherer = holder->AddComponent<SceneObjectGatherer>();
    // The two lists run in parallel: names[i] belongs to gos[i]. The second entry has a name but
    // no object, and the third repeats a key.
    gatherer->names = {"door", "missing", "door"};
    gatherer->gos = {engine::Ref<engine::GameObject>(door.get()), nullptr, engine::Ref<engine::GameObject>(door.get())};
    engine::ScopedLogCapture log;
    holder->SetActive(true);  // wakes
    EXPECT_EQ(SceneObjectGatherer::GetObject("door"), door.get());
    EXPECT_EQ(SceneObjectGatherer::GetObject("missing"), nullptr);
    // The repeated key ends in a logged error and not in an exception that leaves SetActive, and
    // the lookup of door still works.
    EXPECT_TRUE(LogHas(*log, LogLevel::Error, "same key has already been added. Key: door"));
}

} // namespace
} // namespace bundletest
