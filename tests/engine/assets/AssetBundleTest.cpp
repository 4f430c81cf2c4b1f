/*
 * Runs asset bundle loading, unloading, asynchronous requests and scene lookup against real bundle
 * files, which the fixture builds from a small content tree before each test. Loaded bundles, the
 * asynchronous queue and the frame driver are static state shared across tests, so set-up and
 * tear-down reset them. An asynchronous load goes through two stages: a worker reads and decodes,
 * then a frame run on the main thread delivers the result. The tests call the two stages apart to
 * see what holds in between. The manifest test at the end needs only JSON.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AsyncAssetQueue.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "tests/engine/assets/ContentFixture.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace testcontent;

namespace {

class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameDriver::Reset();
        RegisterAssetTypes();
        dir = MakeTempDir("assetbundle");
        const fs::path c = dir / "content";
        // The 4 x 2 size differs from the 8 x 8 sheet, so the width and height checks also tell
        // which image was loaded.
        WriteFile(c / "Assets/Tex/stone.png", Png(4, 2));
        // The material names its texture by content path, and both land in the bundle "tex", so
        // loading that one bundle is enough to resolve the reference.
        WriteFile(c / "Assets/Tex/stone.mat", R"({"shader": "Unlit", "properties": {"_MainTex": {"texture": "Assets/Tex/stone.png"},
                                                  "_Color": {"color": [1, 0.5, 0, 1]}}})");
        WriteFile(c / "Assets/UI/sheet.png", Png(8, 8));
        // Sprite "b" gives its pivot as a fraction of its rect and brings its own one-triangle
        // mesh, while "a" leaves both out.
        WriteFile(c / "Assets/UI/sheet.png.sprites.json",
                  R"({"sprites": [{"name": "a", "rect": [0, 0, 4, 4]}, {"name": "b", "rect": [4, 4, 4, 4], "pivot": [1, 1],
                      "vertices": [[0, 0], [4, 0], [0, 4]], "triangles": [0, 1, 2]}]})");
        WriteFile(c / "Assets/Text/notes.txt", "hello");
        // 11025 frames at 11025 Hz make a clip of exactly one second.
        WriteFile(c / "Assets/Sfx/beep.wav", Wav(2, 11025, 11025));
        WriteFile(c / "Assets/Scenes/Yard.scene", R"({"name": "Yard", "roots": [{"name": "Well"}]})");
        WriteFile(c / "bundles.json", R"({"bundles": {"tex": ["Assets/Tex/**"], "ui": ["Assets/UI/**"], "text": ["Assets/Text/*"],
                                         "sfx": ["Assets/Sfx/*"], "scenes/yard": ["Assets/Scenes/*"]}})");
        // The output goes beside the content folder, not into it, so built files are never taken
        // for content.
        auto report = BuildAssetBundles(c.string(), (dir / "out").string());
        // A fatal failure here makes gtest skip the test body. The message is evaluated only on
        // failure, so errors.front() is not called on the empty list of a good build.
        ASSERT_TRUE(report.ok) << report.errors.front();
    }
    // The order matters: the workers must finish before the queue is cleared and the bundles go,
    // and the folder is removed last because reads in flight still need its files.
    void TearDown() override {
        AsyncAssetQueue::WaitIdle();
        AsyncAssetQueue::Clear();
        AssetBundle::UnloadAllAssetBundles(true);
        FrameDriver::Reset();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& bundle) { return (dir / "out" / bundle).string(); }
    // Waiting first makes sure the reads queued so far have finished, so the single frame after it
    // can deliver their completions.
    void Frame() {
        AsyncAssetQueue::WaitIdle();
        FrameDriver::RunFrame();
    }

    fs::path dir;
};

TEST_F(AssetBundleTest, LoadsAssetsByNameAndType) {
    AssetBundle* tex = AssetBundle::LoadFromFile(Path("tex"));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name(), "tex");
    // Listed names are full paths in lower case, with the material before the texture. That order
    // is why the untyped load of "stone" below gives the material.
    EXPECT_EQ(tex->GetAllAssetNames(), (std::vector<std::string>{"assets/tex/stone.mat", "assets/tex/stone.png"}));
    // Full path, file name and file name without extension, without case.
    for (const char* name : {"assets/tex/stone.png", "Assets/Tex/stone.png", "stone.png", "STONE.PNG"})
        EXPECT_TRUE(tex->LoadAsset<Texture2D>(name)) << name;
    auto* material = tex->LoadAsset<Material>("stone");
    ASSERT_TRUE(material);
    // Compares pointers: the reference inside the material and a direct load must give the same
    // texture object, not two copies.
    EXPECT_EQ(material->GetTexture("_MainTex"), tex->LoadAsset<Texture2D>("stone.png"));
    EXPECT_FLOAT_EQ(material->GetColor("_Color").g, 0.5f);
    EXPECT_EQ(tex->LoadAsset<AudioClip>("stone.png"), nullptr) << "wrong type";
    // "stone" names both the material and the texture: a type picks the one that has it.
    EXPECT_EQ(tex->LoadAsset<Texture2D>("stone"), tex->LoadAsset<Texture2D>("stone.png"));
    // Guards the comparison above, which would also pass if both loads gave null.
    EXPECT_NE(tex->LoadAsset<Texture2D>("stone"), nullptr);
    EXPECT_EQ(tex->LoadAsset<Sprite>("stone"), tex->LoadAsset<Sprite>("stone.png"));
    EXPECT_EQ(tex->LoadAsset("stone"), material) << "untyped: the first asset of that name";
    EXPECT_EQ(tex->LoadAsset<AudioClip>("stone"), nullptr);
    EXPECT_EQ(tex->LoadAsset("none"), nullptr);

    AssetBundle* ui = AssetBundle::LoadFromFile(Path("ui"));
    ASSERT_TRUE(ui);
    auto sprites = ui->LoadAllAssets<Sprite>();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[1]->name(), "b");
    // The pivot comes back in pixels of the sprite's rect: fraction 1 times width 4 is 4.
    EXPECT_FLOAT_EQ(sprites[1]->pivot().x, 4.0f);
    EXPECT_EQ(sprites[1]->triangles().size(), 3u);
    EXPECT_EQ(ui->LoadAsset<Sprite>("sheet.png"), sprites[0]) << "a typed load of the sheet gives its first sprite";
    // The part after "#" picks one sprite of the sheet. The lookup is static and takes the content
    // path, so the caller needs no bundle pointer.
    EXPECT_EQ(AssetBundle::FindAsset("Assets/UI/sheet.png#b", "Sprite").get(), sprites[1]);

    AssetBundle* sfx = AssetBundle::LoadFromFile(Path("sfx"));
    auto* clip = sfx->LoadAsset<AudioClip>("beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_EQ(AssetBundle::LoadFromFile(Path("text"))->LoadAsset<TextAsset>("notes")->text(), "hello");
}

TEST_F(AssetBundleTest, UnloadWithAssetsNullsReferencesWithoutKeepsThem) {
    AssetBundle* tex = AssetBundle::LoadFromFile(Path("tex"));
    Ref<Texture2D> texture(tex->LoadAsset<Texture2D>("stone.png"));
    tex->Unload(false);
    EXPECT_TRUE(texture) << "Unload(false) leaves loaded assets alive";
    // The name is free again although the texture lives on. Without that, the second load of the
    // same file below would be refused as a duplicate.
    EXPECT_EQ(AssetBundle::GetLoaded("tex"), nullptr);

    tex = AssetBundle::LoadFromFile(Path("tex"));
    ASSERT_TRUE(tex);
    Ref<Material> material(tex->LoadAsset<Material>("stone.mat"));
    // A Ref to the bundle itself shows that the bundle object goes as well, so the raw pointer tex
    // must not be used after the next call.
    Ref<AssetBundle> bundle(tex);
    tex->Unload(true);
    EXPECT_FALSE(material);
    EXPECT_FALSE(bundle);
}

TEST_F(AssetBundleTest, ABundleLoadsOnceAndBrokenFilesAreNamedErrors) {
    ASSERT_TRUE(AssetBundle::LoadFromFile(Path("text")));
    {
        // The inner scope ends this capture before the next one starts, so the duplicate-load
        // error is not counted among the two errors checked below.
        ScopedLogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(Path("text")), nullptr);
        EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    }
    // The first 100 bytes keep the start of a real bundle but lose the zip directory, which sits
    // at the end of an archive.
    WriteFile(dir / "broken", ReadFile(Path("ui")).substr(0, 100));
    ScopedLogCapture log;
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "broken").string()), nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "missing").string()), nullptr);
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 tests for a prefix, so more detail may follow the reason. The message
    // for the missing file is compared whole.
    EXPECT_EQ(errors[0].rfind("Unable to load asset bundle \"" + (dir / "broken").string() + "\": not a bundle file", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "Unable to load asset bundle \"" + (dir / "missing").string() + "\": file not found or unreadable");
}

TEST_F(AssetBundleTest, AsyncReadsCompleteInALaterFrameAndYieldNullWhenAlreadyLoaded) {
    auto request = AssetBundle::LoadFromFileAsync(Path("ui"));
    bool completed = false;
    request->OnCompleted([&] { completed = true; });
    AsyncAssetQueue::WaitIdle();
    EXPECT_FALSE(request->isDone()) << "not inside the call, even when the worker is done";
    Frame();
    ASSERT_TRUE(completed);
    ASSERT_TRUE(request->assetBundle());
    EXPECT_EQ(request->assetBundle()->name(), "ui");

    // The bundle is still loaded from the first request. The second request therefore completes as
    // usual but carries a null bundle, so callers must check the bundle and not just isDone().
    auto again = AssetBundle::LoadFromFileAsync(Path("ui"));
    ScopedLogCapture log;
    Frame();
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->assetBundle(), nullptr);

    auto assetRequest = request->assetBundle()->LoadAssetAsync("sheet.png", &Texture2D::StaticType());
    EXPECT_FALSE(assetRequest->isDone());
    Frame();
    ASSERT_TRUE(assetRequest->asset());
    // The object is named after the file without folder or extension.
    EXPECT_EQ(assetRequest->asset()->name(), "sheet");
}

// An asynchronous texture load reads and decodes on a worker; the main thread makes the
// objects in a later frame. A synchronous load in between is not loaded twice.
TEST_F(AssetBundleTest, AsyncTextureDecodesOnAWorkerAndIsMadeOnce) {
    struct Case {
        const char* what;
        const char* bundle;
        const char* name;
        const TypeInfo* type;
        bool syncFirst;
        int width, height;
    };
    const Case cases[] = {
        {"untyped by file name", "tex", "stone.png", nullptr, false, 4, 2},
        {"typed by full path", "tex", "Assets/Tex/stone.png", &Texture2D::StaticType(), false, 4, 2},
        {"sync load before the completion", "ui", "sheet.png", &Texture2D::StaticType(), true, 8, 8},
    };
    for (const Case& c : cases) {
        // Each case must start with nothing loaded. The first two share "tex", whose second load
        // would give null, and a texture left from an earlier case would hide whether this request
        // made one.
        AssetBundle::UnloadAllAssetBundles(true);
        AssetBundle* bundle = AssetBundle::LoadFromFile(Path(c.bundle));
        ASSERT_TRUE(bundle) << c.what;
        auto request = bundle->LoadAssetAsync(c.name, c.type);
        AsyncAssetQueue::WaitIdle();  // decoded; nothing made on the main thread yet
        EXPECT_FALSE(request->isDone()) << c.what;
        // Falls between the worker's decode and the frame that completes the request. The request
        // must then hand out the object made here instead of making a second one.
        Object* sync = c.syncFirst ? bundle->LoadAsset(c.name, c.type) : nullptr;
        FrameDriver::RunFrame();
        ASSERT_TRUE(request->isDone()) << c.what;
        auto* texture = dynamic_cast<Texture2D*>(request->asset());
        ASSERT_TRUE(texture) << c.what;
        EXPECT_EQ(texture->width(), c.width) << c.what;
        EXPECT_EQ(texture->height(), c.height) << c.what;
        // Png() fills with red 255 by default, which reads back as 1.0.
        EXPECT_EQ(texture->GetPixel(0, 0).r, 1.0f) << c.what;
        EXPECT_EQ(bundle->LoadAsset(c.name, c.type), texture) << c.what << ": one object, made once";
        if (c.syncFirst) {
            EXPECT_EQ(sync, texture) << c.what;
        }
    }
}

TEST_F(AssetBundleTest, SimulatedFramesSeeEachReadInTheNextFrame) {
    // A precondition, not the point of the test: in this mode RunFrame itself waits for the reads,
    // so the frame below needs no WaitIdle before it.
    ASSERT_EQ(FrameDriver::timeMode(), TimeMode::Simulated);
    std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
    for (const char* name : {"tex", "ui", "text", "sfx"}) requests.push_back(AssetBundle::LoadFromFileAsync(Path(name)));
    FrameDriver::RunFrame();  // no waiting by the caller: the frame itself lets the reads land
    for (const auto& r : requests) {
        EXPECT_TRUE(r->isDone()) << r->path();
        EXPECT_TRUE(r->assetBundle()) << r->path();
    }
}

TEST_F(AssetBundleTest, ScenesOfALoadedBundleAreLoadableByName) {
    EXPECT_FALSE(SceneManager::HasScene("Yard"));
    AssetBundle* scenes = AssetBundle::LoadFromFile(Path("scenes/yard"));
    ASSERT_TRUE(scenes);
    EXPECT_TRUE(scenes->isStreamedSceneAssetBundle());
    // Scene paths keep the case of the content tree, unlike the lower-case names from
    // GetAllAssetNames.
    EXPECT_EQ(scenes->GetAllScenePaths(), std::vector<std::string>{"Assets/Scenes/Yard.scene"});
    ASSERT_TRUE(SceneManager::LoadScene("Yard").IsValid());
    EXPECT_TRUE(GameObject::Find("Well"));
    scenes->Unload(true);
    // Unloading the bundle withdraws its scene names, so a scene can be looked up by name only
    // while its bundle is loaded.
    EXPECT_FALSE(SceneManager::HasScene("Yard"));
}

TEST(AssetBundleManifestTest, AllDependenciesAreDirectAndIndirectOnceEach) {
    AssetBundleManifest m;
    std::string error;
    ASSERT_TRUE(m.LoadJson(R"({"bundles": [{"name": "a", "dependencies": ["b", "c"]}, {"name": "b", "dependencies": ["c", "d"]},
                                {"name": "c", "dependencies": ["a"]}, {"name": "d"}]})", &error));
    // "b" and "c" are direct and "d" comes through "b". The edge from "c" back to "a" closes a
    // cycle that the walk must end without listing "a".
    EXPECT_EQ(m.GetAllDependencies("a"), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(m.GetAllDependencies("c"), (std::vector<std::string>{"a", "b", "d"})) << "a cycle never lists the bundle itself";
    EXPECT_EQ(m.GetDirectDependencies("b"), (std::vector<std::string>{"c", "d"}));
    EXPECT_TRUE(m.GetAllDependencies("unknown").empty());
    // A bundle entry without a name makes the whole load fail.
    EXPECT_FALSE(m.LoadJson(R"({"bundles": [{"dependencies": []}]})", &error));
}

} // namespace
