/*
 * Checks how PathUtils builds its version, bundle, save, streaming and skill data paths on
 * different platforms. These paths depend on global state: the Application paths and platform,
 * LuaConst, and the answers registered with JavaBridge. The fixture saves the Application and
 * LuaConst values it changes, sets known ones, and puts them back afterwards. A test picks its
 * platform with Use(), which also resets the roots, and only then sets roots or calls Init().
 */
#include "resources/PathUtils.h"

#include "core/GameHelper.h"
#include "core/GameMain.h"
#include "core/LuaConst.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/SDKInterface.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::JavaBridge;
using engine::JavaValue;
using engine::RuntimePlatform;

namespace {

const std::string kTool = "com.HM.Hollowmere.PermissionTool";

// Starts each test as an Android device with fixed paths and no Java answers registered.
class PathUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = Application::platform();
        persistent_ = Application::persistentDataPath();
        streaming_ = Application::streamingAssetsPath();
        osDir_ = LuaConst::osDir;
        Application::SetPersistentDataPath("/data/user/0/pennacrest/files");
        Application::SetStreamingAssetsPath("jar:file:///app.apk!/assets");
        LuaConst::osDir = "Android";
        JavaBridge::Clear();
        // Comes last so that the roots are reset with the paths and osDir set above already in
        // place.
        Use(RuntimePlatform::Android);
    }
    void TearDown() override {
        JavaBridge::Clear();
        Application::SetPlatform(platform_);
        Application::SetPersistentDataPath(persistent_);
        Application::SetStreamingAssetsPath(streaming_);
        LuaConst::osDir = osDir_;
        SDKInterface::ResetInstance();
        // Also last, after the saved paths and osDir are back, so the next test does not start
        // from roots made of this one's values.
        PathUtils::ResetRoots();
    }
    // Drops whatever SetVersoinRoot or Init set before, so call it ahead of them. The SDKInterface
    // instance is reset too, so none made under the previous platform stays in use.
    void Use(RuntimePlatform p) {
        Application::SetPlatform(p);
        SDKInterface::ResetInstance();
        PathUtils::ResetRoots();
    }
    // The Java side's answer to CreateSDCardDir, and an activity that reports the obb folder.
    void AnswerSdCard(JavaValue answer) {
        // The answer is captured by value because the handler runs later, when Init makes the
        // call. It also checks the one argument, the folder name; at() and std::get throw if the
        // argument is missing or is not a string.
        JavaBridge::RegisterStaticMethod(kTool, "CreateSDCardDir", [answer](const std::vector<JavaValue>& args) {
            EXPECT_EQ(args.size(), 1u);
            EXPECT_EQ(std::get<std::string>(args.at(0)), "Pennacrest");
            return answer;
        });
    }
    void AnswerObb(const std::string& folder) {
        auto activity = std::make_shared<engine::JavaObject>("test.Activity");
        activity->SetMethod("getObbPath", [folder](const std::vector<JavaValue>&) { return JavaValue{folder}; });
        JavaBridge::RegisterStaticField(engine::kJavaPlayerClass, "currentActivity", activity);
    }

    RuntimePlatform platform_{};
    std::string persistent_, streaming_, osDir_;
};

} // namespace

// The version root is the persistent path plus osDir, here files + /Android/, and the bundle root
// adds AssetBundle/ to it. The save path starts out equal to the version root. GetPersistentPath
// leaves osDir out.
TEST_F(PathUtilsTest, InitialRootsComeFromThePersistentPath) {
    EXPECT_EQ(PathUtils::versoinRoot(), "/data/user/0/pennacrest/files/Android/");
    EXPECT_EQ(PathUtils::assetBundleRoot(), "/data/user/0/pennacrest/files/Android/AssetBundle/");
    EXPECT_EQ(PathUtils::saveDataPath(), "/data/user/0/pennacrest/files/Android/");
    EXPECT_EQ(PathUtils::obbName(), "main.");
    EXPECT_EQ(PathUtils::GetVersionPath("zip.json"), "/data/user/0/pennacrest/files/Android/zip.json");
    EXPECT_EQ(PathUtils::GetAssetBundlePath("ResourceMap.json"),
              "/data/user/0/pennacrest/files/Android/AssetBundle/ResourceMap.json");
    EXPECT_EQ(PathUtils::GetPersistentPath("a/b.txt"), "/data/user/0/pennacrest/files/a/b.txt");
    EXPECT_EQ(PathUtils::SteamingAssetsPath("zip.json"), "jar:file:///app.apk!/assets/zip.json");
}

// No separator is added at the end, so callers must pass one: "no-separator" gives the bundle root
// "no-separatorAssetBundle/". The save path does not follow the version root.
TEST_F(PathUtilsTest, SetVersoinRootTurnsBackslashesAndMovesTheBundleRoot) {
    struct Case {
        std::string given, root;
    } cases[] = {
        {"C:\\Games\\Pennacrest\\Version\\", "C:/Games/Pennacrest/Version/"},
        {"/srv/version/", "/srv/version/"},
        {"mixed\\and/slashes\\", "mixed/and/slashes/"},
        {"no-separator", "no-separator"},
    };
    // Read before the first change, to compare against after each case.
    const std::string save = PathUtils::saveDataPath();
    for (const Case& c : cases) {
        PathUtils::SetVersoinRoot(c.given);
        EXPECT_EQ(PathUtils::versoinRoot(), c.root);
        EXPECT_EQ(PathUtils::assetBundleRoot(), c.root + "AssetBundle/");
        EXPECT_EQ(PathUtils::saveDataPath(), save);
    }
}

TEST_F(PathUtilsTest, StreamingUrlsPerPlatform) {
    const std::string packaged = "/opt/game/StreamingAssets";
    Application::SetStreamingAssetsPath(packaged);
    AnswerObb("/sdcard/Android/obb/com.HM.Hollowmere");
    struct Case {
        RuntimePlatform platform;
        std::string path, url;
    } cases[] = {
        {RuntimePlatform::Android, "zip.json", packaged + "/zip.json"},
        {RuntimePlatform::WindowsPlayer, "zip.json", "file://" + packaged + "/zip.json"},
        {RuntimePlatform::WindowsEditor, "zip.json", "file://" + packaged + "/zip.json"},
        {RuntimePlatform::IPhonePlayer, "zip.json", "file:///" + packaged + "/zip.json"},
        {RuntimePlatform::LinuxPlayer, "zip.json", "file:///" + packaged + "/zip.json"},
        // Anything containing "main." lives in the expansion-file folder, domain.json too.
        {RuntimePlatform::Android, "main.7.com.HM.Hollowmere.obb",
         "file:///sdcard/Android/obb/com.HM.Hollowmere/main.7.com.HM.Hollowmere.obb"},
        {RuntimePlatform::Android, "domain.json", "file:///sdcard/Android/obb/com.HM.Hollowmere/domain.json"},
        // Off Android nobody reports that folder.
        {RuntimePlatform::LinuxPlayer, "domain.json", "file:///domain.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Use(c.platform);
        EXPECT_EQ(PathUtils::ConvertToStreamingURL(c.path), c.url);
    }
}

// An empty JavaValue and an empty string both mean no folder, and the save path then stays at the
// version root. The iOS and Linux rows register a usable answer to show that it is ignored off
// Android.
TEST_F(PathUtilsTest, InitTakesTheSaveFolderFromJavaOnAndroidOnly) {
    struct Case {
        RuntimePlatform platform;
        JavaValue answer;
        std::string save;
    } cases[] = {
        {RuntimePlatform::Android, std::string("/sdcard/Pennacrest/"), "/sdcard/Pennacrest/"},
        {RuntimePlatform::Android, JavaValue{}, "/data/user/0/pennacrest/files/Android/"},
        {RuntimePlatform::Android, std::string(), "/data/user/0/pennacrest/files/Android/"},
        {RuntimePlatform::IPhonePlayer, std::string("/sdcard/Pennacrest/"), "/data/user/0/pennacrest/files/Android/"},
        {RuntimePlatform::LinuxPlayer, std::string("/sdcard/Pennacrest/"), "/data/user/0/pennacrest/files/Android/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        // The reset inside keeps the folder taken in the first case from passing for the fallback
        // in the second.
        Use(c.platform);
        AnswerSdCard(c.answer);
        PathUtils::SetVersoinRoot(PathUtils::versoinRoot()); // fallback is the current version root
        PathUtils::Init();
        EXPECT_EQ(PathUtils::saveDataPath(), c.save);
    }
}

// Init falls back on an empty answer but lets a Java exception through, so callers have to handle
// it. The first call fails because SetUp cleared the bridge and no method is registered; the
// second fails because the method itself throws.
TEST_F(PathUtilsTest, InitPassesJavaErrorsOn) {
    Use(RuntimePlatform::Android);
    EXPECT_THROW(PathUtils::Init(), engine::JavaException);
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    JavaBridge::RegisterStaticMethod(kTool, "CreateSDCardDir", [](const std::vector<JavaValue>&) -> JavaValue {
        throw engine::JavaException("java.lang.SecurityException: storage denied");
    });
    EXPECT_THROW(PathUtils::Init(), engine::JavaException);
}

// The platform is Android here, yet the project folder is used: with no GameMain alive, the
// platform alone does not select the version root.
TEST_F(PathUtilsTest, SkillDataPathWithoutAnEntryComponentUsesTheProjectData) {
    Application::SetDataPath("/project/Assets");
    EXPECT_EQ(PathUtils::GetSkillDataPath("Fireball"), "/project/Assets/Data/SkillData/Fireball.json");
}

// The version root ends in a slash and the skill path begins with one, which gives the doubled
// separator in the Android row.
TEST_F(PathUtilsTest, SkillDataPathFollowsTheLiveEntryComponent) {
    Application::SetDataPath("/project/Assets");
    struct Case {
        RuntimePlatform platform;
        std::string path;
    } cases[] = {
        // On a device release resources are forced on: the version root, doubled separator included.
        {RuntimePlatform::Android, "/data/user/0/pennacrest/files/Android//Data/SkillData/Fireball.json"},
        {RuntimePlatform::LinuxEditor, "/project/Assets/Data/SkillData/Fireball.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Use(c.platform);
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("GameMain");
        go->AddComponent<GameMain>();
        {
            engine::ScopedLogCapture log; // no canvases here: the boot stops right after the flags
            // The start step has to run before the checks, since it is what sets the release flags
            // that GetSkillDataPath depends on.
            engine::Lifecycle::RunPendingStarts();
        }
        ASSERT_TRUE(GameMain::Get());
        EXPECT_EQ(GameHelper::UseReleaseResource(), c.platform == RuntimePlatform::Android);
        EXPECT_EQ(PathUtils::GetSkillDataPath("Fireball"), c.path);
        // Destroyed at once, so that GameMain::Get() is empty before the next case creates its
        // own.
        engine::Object::DestroyImmediate(go.get());
        EXPECT_FALSE(GameMain::Get());
    }
    engine::Lifecycle::DestroyAll(true);
    engine::SceneManager::Reset();
    // TearDown restores only osDir in LuaConst, so the flags changed by the boot are cleared here.
    LuaConst::useReleaseResource = false;
    LuaConst::useReleaseLua = false;
    LuaConst::useReleaseConfig = false;
}
