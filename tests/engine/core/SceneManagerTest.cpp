/*
 * Writes small JSON scenes into a temporary folder, registers that folder, and follows scenes
 * through loading, activation and unloading. A single load replaces the scenes that are open, an
 * additive one joins them, and new objects go to whichever scene is active. Loads started inside a
 * frame put off destruction until the frame ends, and asynchronous ones move forward only when
 * RunFrame is called. Failures show up as an invalid Scene, a null operation or an operation
 * marked as failed, depending on when the problem is found.
 */
#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "tests/support/TempDir.h"

namespace enginetest {

namespace fs = std::filesystem;

class Scenes : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        Write("Main.json", R"({"name": "Main", "roots": [{"name": "Camera", "components": [{"type": "Recorder"}]},
                                                        {"name": "World", "children": [{"name": "Ground"}]}]})");
        Write("Battle.json", R"({"name": "Battle", "roots": [{"name": "Arena", "components": [{"type": "Recorder"}]}]})");
        // This is well-formed JSON with a component type that does not exist, so the problem
        // appears at load time and not at registration.
        Write("Broken.json", R"({"name": "Broken", "roots": [{"name": "X", "components": [{"type": "Nope"}]}]})");
        // The files have to be on disk before this call. The count of 3 includes Broken.json.
        EXPECT_EQ(SceneManager::RegisterSceneFolder(dir_.string(), ".json"), 3);
    }
    void TearDown() override { Frame::TearDown(); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    // Lists the open scenes in index order. The DontDestroyOnLoad scene does not appear, because
    // sceneCount leaves it out.
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < SceneManager::sceneCount(); ++i) out.push_back(SceneManager::GetSceneAt(i).name());
        return out;
    }
    // Must stay declared before dir_, which is a reference to this object's path: members are
    // initialised in the order of declaration. The folder lasts as long as the fixture, so it is
    // still there during TearDown.
    testsupport::TempDir tmp_{"pennacrest-scenes-"};
    const fs::path& dir_ = tmp_.path();
};

TEST_F(Scenes, SingleLoadReplacesAdditiveLoadAdds) {
    std::vector<std::pair<std::string, LoadSceneMode>> loaded;
    SceneManager::sceneLoaded.Add([&](Scene s, LoadSceneMode m) { loaded.emplace_back(s.name(), m); },
                                  CallbackKey::Unique());
    Scene main = SceneManager::LoadScene("Main");
    ASSERT_TRUE(main.IsValid());
    EXPECT_TRUE(main.isLoaded());
    EXPECT_EQ(main.rootCount(), 2);
    // Indices start at 0, which puts Main, third by name, at 2.
    EXPECT_EQ(main.buildIndex(), 2) << "folder order: Battle, Broken, Main";
    EXPECT_EQ(SceneManager::GetActiveScene(), main);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main"}));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Camera.Awake", "Camera.OnEnable"}));
    Ref<GameObject> ground(GameObject::Find("World/Ground"));
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->scene(), main);

    Scene battle = SceneManager::LoadScene("Battle", LoadSceneMode::Additive);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "Battle"}));
    EXPECT_EQ(SceneManager::GetActiveScene(), main) << "additive loads keep the active scene";
    EXPECT_TRUE(ground);
    // From here on new objects belong to Battle, so Made is lost together with that scene in the
    // single load below.
    EXPECT_TRUE(SceneManager::SetActiveScene(battle));
    Ref<GameObject> made = GameObject::Create("Made");
    EXPECT_EQ(made->scene(), battle) << "new objects go to the active scene";
    TakeCalls();

    // A scene of the same name is already open, yet it is not reused: the load creates a new
    // Scene, and the old handle stops being valid.
    SceneManager::LoadScene("Main", LoadSceneMode::Single);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main"}));
    EXPECT_FALSE(ground) << "a single load unloads the old scenes";
    EXPECT_FALSE(made);
    EXPECT_FALSE(main.IsValid()) << "the old Main is gone; a new one was loaded";
    // No frame is running here, so OnDestroy follows OnDisable at once for each old scene. Inside
    // a frame it comes later, as the next test shows.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Camera.OnDisable", "Camera.OnDestroy", "Arena.OnDisable",
                                                     "Arena.OnDestroy", "Camera.Awake", "Camera.OnEnable"}))
        << "each old scene goes in turn, then the new one wakes";
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1], (std::pair<std::string, LoadSceneMode>{"Battle", LoadSceneMode::Additive}));
    EXPECT_EQ(loaded[2].second, LoadSceneMode::Single);
}

TEST_F(Scenes, SingleLoadFromInsideUpdateDisablesAtOnceAndDestroysAtTheEndOfTheFrame) {
    SceneManager::LoadScene("Main");
    Ref<GameObject> camera(GameObject::Find("Camera"));
    ASSERT_TRUE(camera);
    bool loaded = false;
    // The caller belongs to the scene it replaces. Destroying Camera on the spot would free the
    // component whose Update is still running, together with this callback, so LoadScene may only
    // disable it here.
    camera->GetComponent<Recorder>()->onUpdate = [&](Recorder&) {
        if (loaded) return;
        loaded = true;
        SceneManager::LoadScene("Battle");
        // Marks the moment LoadScene returned. Entries before it happened inside the call, and
        // Camera.OnDestroy after it happened at the end of the frame.
        Calls().push_back("loaded");
    };
    Time::SetFixedDeltaTime(10.0f);
    TakeCalls();
    FrameDriver::RunFrame();
    EXPECT_FALSE(camera) << "gone after the frame";
    // Camera gets no LateUpdate, because it is already disabled when that phase comes. Arena wakes
    // in this frame but has no Start or Update in it.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Camera.Start", "Camera.Update", "Camera.OnDisable", "Arena.Awake",
                                                     "Arena.OnEnable", "loaded", "Camera.OnDestroy"}))
        << "the old scene stops at once; the caller survives until the end of the frame";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Battle"}));
}

TEST_F(Scenes, DontDestroyOnLoadObjectsSurviveSingleLoads) {
    SceneManager::LoadScene("Main");
    Ref<GameObject> keeper = GameObject::Create("GameMain");
    Ref<GameObject> child = GameObject::Create("Child", keeper->transform());
    Ref<GameObject> plain = GameObject::Create("Plain");
    {
        ScopedLogCapture log;
        // The child is refused with a warning and stays where it is. It survives later only
        // because its root is moved, and the whole tree goes with the root.
        Object::DontDestroyOnLoad(child);
        EXPECT_TRUE(log->Contains(LogLevel::Warning,
                                  "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
    }
    Object::DontDestroyOnLoad(keeper->transform());  // a component works too
    EXPECT_EQ(keeper->scene(), SceneManager::GetDontDestroyOnLoadScene());
    EXPECT_EQ(SceneManager::sceneCount(), 1) << "the DontDestroyOnLoad scene is not counted";
    SceneManager::LoadScene("Battle");
    FrameDriver::RunFrame();
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(child);
    EXPECT_FALSE(plain);
    // The path still resolves, so the search covers the DontDestroyOnLoad scene and the parent
    // link is intact after the load.
    EXPECT_EQ(GameObject::Find("GameMain/Child"), child.get());
}

TEST_F(Scenes, AsyncLoadCompletesInALaterFrameAndWaitsForActivation) {
    SceneManager::LoadScene("Main");
    auto op = SceneManager::LoadSceneAsync("Battle", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    int completions = 0;
    op->OnCompleted([&](AsyncOperation& o) {
        ++completions;
        EXPECT_TRUE(o.isDone());
    });
    // Must be set before the first frame runs; otherwise the load could finish without waiting.
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(SceneManager::GetSceneByName("Battle").IsValid());
    FrameDriver::RunFrame();
    // A second frame shows that the operation really holds: progress stays at 0.9 however often
    // frames run, until activation is allowed.
    FrameDriver::RunFrame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "loaded, waiting for activation";
    EXPECT_FALSE(op->isDone());
    // The objects are already parsed but are kept outside the scenes, where Find does not look.
    EXPECT_EQ(GameObject::Find("Arena"), nullptr);
    // Setting the flag does nothing by itself; the scene opens in the next RunFrame, and the
    // completion callback then runs exactly once.
    op->allowSceneActivation = true;
    FrameDriver::RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_NE(GameObject::Find("Arena"), nullptr);

    auto unload = SceneManager::UnloadSceneAsync("Battle");
    ASSERT_NE(unload, nullptr);
    // Unloading is deferred as well: the scene stays valid after the call and disappears in the
    // next frame.
    EXPECT_TRUE(SceneManager::GetSceneByName("Battle").IsValid());
    FrameDriver::RunFrame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_FALSE(SceneManager::GetSceneByName("Battle").IsValid());
    EXPECT_EQ(GameObject::Find("Arena"), nullptr);
}

TEST_F(Scenes, ShutdownWhileALoadWaitsForActivationLeavesNothingDangling) {
    auto op = SceneManager::LoadSceneAsync("Battle", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    FrameDriver::RunFrame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    FrameDriver::Shutdown();  // destroys the parsed objects waiting outside the scenes
    op->allowSceneActivation = true;
    FrameDriver::RunFrame();
    // The operation outlives Shutdown and can still finish. Its parsed objects are gone, so it
    // opens a loaded scene with no roots instead of reaching for destroyed ones.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(SceneManager::GetSceneByName("Battle").isLoaded());
    EXPECT_EQ(SceneManager::GetSceneByName("Battle").rootCount(), 0);
}

TEST_F(Scenes, UnknownAndBrokenScenesAreErrors) {
    ScopedLogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere").IsValid());
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings "
                              "or the AssetBundle has not been loaded."));
    // An unknown name is noticed at once, so there is no operation to wait for and callers must
    // check for null.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(SceneManager::LoadScene("Broken").IsValid());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Failed to load \"" + (dir_ / "Broken.json").string() +
                                                   "\": object \"X\", component \"Nope\": unknown component type \"Nope\""));
    // The name is registered, so an operation is returned, and the parse error comes out while it
    // runs. It ends as done and failed together, which means isDone alone does not prove success.
    auto op = SceneManager::LoadSceneAsync("Broken");
    ASSERT_NE(op, nullptr);
    FrameDriver::RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // A failed load leaves no half-built objects behind, even though X is named in the file before
    // its bad component.
    EXPECT_EQ(GameObject::Find("X"), nullptr);
}

TEST_F(Scenes, SceneSourceHookSuppliesScenesByName) {
    SceneManager::AddSceneSource([](const std::string& name, std::string& text, std::string& path) {
        // The hook is asked about scene names in general, so it must return false for those it
        // does not supply. For its own name it fills in both the text and the path before
        // returning true.
        if (name != "FromBundle") return false;
        text = R"({"name": "FromBundle", "roots": [{"name": "BundleRoot"}]})";
        path = "bundle://scenes/FromBundle";
        return true;
    });
    EXPECT_TRUE(SceneManager::HasScene("FromBundle"));
    Scene s = SceneManager::LoadScene("FromBundle");
    ASSERT_TRUE(s.IsValid());
    // The path is reported just as the hook gave it, and it need not be a file on disk.
    EXPECT_EQ(s.path(), "bundle://scenes/FromBundle");
    EXPECT_EQ(s.GetRootGameObjects().at(0)->name(), "BundleRoot");
}

} // namespace enginetest
