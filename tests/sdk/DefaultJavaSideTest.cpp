#include "sdk/DefaultJavaSide.h"

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "resources/PathUtils.h"
#include "sdk/SDKInterface.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using engine::Application;
using engine::JavaBridge;
using engine::JavaValue;
using engine::RuntimePlatform;

namespace {

class DefaultJavaSideTest : public ::testing::Test {
protected:
    // The current platform is saved before it is overwritten. The bridge is emptied before the
    // default side is installed, since clearing afterwards would remove it, and the singleton is
    // reset after the switch because its variant is chosen when it is created.
    void SetUp() override {
        platform_ = Application::platform();
        JavaBridge::Clear();
        InstallDefaultJavaSide(root_.string());
        Application::SetPlatform(RuntimePlatform::Android);
        SDKInterface::ResetInstance();
        PathUtils::ResetRoots();
    }
    // The bridge, platform, quit flag, singleton and roots are shared by the whole process, so
    // they are put back for whichever test runs next.
    void TearDown() override {
        JavaBridge::Clear();
        Application::SetPlatform(platform_);
        Application::ResetQuit();
        SDKInterface::ResetInstance();
        PathUtils::ResetRoots();
    }
    testsupport::TempDir tmp_{"javaside-"};
    // A reference into tmp_, which therefore has to be declared first: members are initialised in
    // declaration order.
    const fs::path& root_ = tmp_.path();
    RuntimePlatform platform_{};
};

// The full Java class name, needed when going to JavaBridge directly; SDKInterface::CallStatic
// takes the short name "PermissionTool" instead.
const std::string kTool = "com.HM.Hollowmere.PermissionTool";

} // namespace

TEST_F(DefaultJavaSideTest, AndroidBootCallsAllAnswer) {
    SDKInterface* s = SDKInterface::GetInstance();
    ASSERT_NO_THROW(s->Init());
    // Reads back what Init stored in the static field; a null pointer would fail the check.
    EXPECT_TRUE(JavaBridge::GetStatic<std::shared_ptr<engine::JavaObject>>(kTool, "sCurrentActivity"));
    ASSERT_NO_THROW(PathUtils::Init());
    // The path is expected to be absolute, with forward slashes and a trailing slash, so that a
    // file name can be appended directly.
    const std::string expected = fs::absolute(root_ / "Pennacrest").generic_string() + "/";
    EXPECT_EQ(PathUtils::saveDataPath(), expected);
    EXPECT_TRUE(fs::is_directory(root_ / "Pennacrest"));
    // Neutral answers of the activity.
    EXPECT_NO_THROW(s->Login("{}"));
    EXPECT_NO_THROW(s->Logout("{}"));
    EXPECT_NO_THROW(s->SwitchAccount("{}"));
    EXPECT_NO_THROW(s->SendGameEvent("{}"));
    EXPECT_TRUE(s->IsInitSuccess());
    EXPECT_EQ(s->GetSDKInfo("{}"), "{}");
    EXPECT_EQ(s->GetIMEI("{}"), "");
    EXPECT_EQ(s->GetObbPath(), Application::streamingAssetsPath());
}

// The advertising and services SDK on the neutral side: every call of the road answers, no Java
// error is logged and nothing is ever sent back.
TEST_F(DefaultJavaSideTest, TheSdkRoadAnswersNeutrallyAndNeverReplies) {
    // Capturing starts before Init, so an error logged during start-up is counted as well.
    engine::ScopedLogCapture log;
    SDKInterface* s = SDKInterface::GetInstance();
    s->Init();
    s->MXSDKLoginGoogle();
    s->MXSDKLoginFacebook();
    s->MXSDKGameLogin();
    s->MXSDKUserLogin("u", 1, "n", "i");
    s->MXSDKHeartbeatCheck();
    s->MXSDKGetUserData("a", 1);
    s->MXSDKUploadScore(1, "i", "r");
    s->MXSDKGetUserRank("r");
    s->MXSDKGetGameAnoncements("c", "v", "l");
    s->MXSDKGetActivitiesWithChannel("c", "l");
    s->MXSDKConfigSync("1", 1);
    s->MXSDKGetAppVersion(1);
    s->MXSDKLoadAndShowBannerAd();
    s->MXSDKHideBannerAd();
    s->MXSDKShowInterstitialAd();
    EXPECT_FALSE(s->MXSDKHasRewardedVideoAd());
    s->MXSDKLoadRewardedAd();
    s->MXSDKShowRewardedVideoAd();
    s->MXSDKShareText("t");
    s->MXSDKSetLocalNotification(1, "t", "c", 5);
    s->MXSDKCancelLocalNotification(1);
    s->MXSDKCancelAllLocalNotification();
    s->MXSDKFeedBackSubmit("m", "c", "d");
    SDKInterface::CustomEvent("Init SDK");
    SDKInterface::StartLevel("L1");
    EXPECT_EQ(log->Count(engine::LogLevel::Error) + log->Count(engine::LogLevel::Exception), 0u);
    // A reply from the Java side would wait in this queue, so zero means that none of the calls
    // above posted one.
    EXPECT_EQ(JavaBridge::PendingMessageCount(), 0u);
}

TEST_F(DefaultJavaSideTest, CreateSDCardDirStaysUnderTheDataRoot) {
    // A single folder name is accepted. Parent steps, nested paths and an empty name are refused
    // with an empty string, while a missing or non-string argument raises a Java exception.
    struct Case {
        std::vector<JavaValue> args;
        std::string answer; // "" = refused; "dir" = the folder under the root
        bool javaError;
    } cases[] = {
        {{std::string("Saves")}, "dir", false},
        {{std::string("../escape")}, "", false},
        {{std::string("a/b")}, "", false},
        {{std::string("..")}, "", false},
        {{std::string("")}, "", false},
        {{}, "", true},
        {{42}, "", true},
    };
    for (const Case& c : cases) {
        if (c.javaError) {
            EXPECT_THROW(JavaBridge::CallStatic(kTool, "CreateSDCardDir", c.args), engine::JavaException);
            continue;
        }
        const std::string answer = JavaBridge::CallStatic<std::string>(kTool, "CreateSDCardDir", c.args);
        if (c.answer.empty()) {
            EXPECT_EQ(answer, "");
        } else {
            EXPECT_EQ(answer, fs::absolute(root_ / "Saves").generic_string() + "/");
        }
    }
    // "../escape" would land beside the root and not in it, so the parent folder is checked for
    // anything created there.
    EXPECT_FALSE(fs::exists(root_.parent_path() / "escape"));
}

TEST_F(DefaultJavaSideTest, RestartGameAsksTheEngineToQuit) {
    // Clears any earlier request, so that only the call below can make the check pass.
    Application::ResetQuit();
    SDKInterface::GetInstance()->CallStatic<void>("PermissionTool", "RestartGame", 200);
    EXPECT_TRUE(Application::IsQuitRequested());
}

// A headless run keeps its expansion files in the packaged content folder, and "getObbPath"
// answers that folder as a plain path, so the storage roots make one "file://" URL of it.
TEST_F(DefaultJavaSideTest, ExpansionFilesLiveInThePackagedFolderAsAPlainPath) {
    struct Case {
        const char* packaged;
        const char* folder;
    } cases[] = {
        {"file:///games/arena/StreamingAssets", "/games/arena/StreamingAssets"},  // Android: a URL
        {"/games/arena/StreamingAssets", "/games/arena/StreamingAssets"},         // elsewhere: a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packaged);
        Application::SetStreamingAssetsPath(c.packaged);
        SDKInterface::ResetInstance();
        EXPECT_EQ(ExpansionFileFolder(), c.folder);
        EXPECT_EQ(SDKInterface::GetInstance()->GetObbPath(), c.folder);
        for (const char* name : {"main.1.zip", "domain.json", "domain.zip"})
            EXPECT_EQ(PathUtils::ConvertToStreamingURL(name), std::string("file://") + c.folder + "/" + name);
    }
    // TearDown does not restore the content path changed in the loop, so it is reset here.
    Application::Reset();
}
