/*
 * Tests how SDKInterface picks a variant for the platform and what each variant does with a call.
 * On Android, calls go through JavaBridge to an activity object or to static methods of the app's
 * Java classes; on desktop and iOS they return defaults without touching Java. The variant is
 * fixed when the singleton is created, so a platform change takes effect only after ResetInstance,
 * an order the On helper keeps. The rest covers device queries, analytics events and the
 * clipboard, which are checked through return values, captured logs and a replaceable sender.
 */
#include "sdk/SDKInterface.h"

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::JavaBridge;
using engine::JavaException;
using engine::JavaObject;
using engine::JavaValue;
using engine::LogLevel;
using engine::RuntimePlatform;

namespace {

// Static calls name only the short class, "PermissionTool"; the Android variant puts the package
// in front, and the result must match this name.
const std::string kTool = "com.HM.Hollowmere.PermissionTool";

class SDKInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Application::platform();
        JavaBridge::Clear();
        SDKInterface::ResetInstance();
        SDKInterface::SetAnalyticsSender(nullptr);
    }
    // The sender has to be dropped here because the custom event test installs a lambda that
    // refers to a local variable of that test.
    void TearDown() override {
        JavaBridge::Clear();
        SDKInterface::ResetInstance();
        SDKInterface::SetAnalyticsSender(nullptr);
        Application::SetPlatform(saved_);
    }

    // Sets the platform first and resets second, so that GetInstance creates the matching variant.
    // Each call replaces the instance, so callers use the newly returned pointer.
    SDKInterface* On(RuntimePlatform p) {
        Application::SetPlatform(p);
        SDKInterface::ResetInstance();
        return SDKInterface::GetInstance();
    }

    // An activity whose methods record what they were called with.
    std::shared_ptr<JavaObject> InstallActivity() {
        auto activity = std::make_shared<JavaObject>("test.Activity");
        activity->SetMethod("login", [this](const std::vector<JavaValue>& args) {
            calls.push_back("login " + std::get<std::string>(args.at(0)));
            return JavaValue{};
        });
        activity->SetMethod("IsInitSuccess", [](const std::vector<JavaValue>&) { return JavaValue{true}; });
        activity->SetMethod("getIMEI", [](const std::vector<JavaValue>&) { return JavaValue{std::string("35-1")}; });
        // An empty JavaValue plays the part of Java null, which callers receive as nullopt.
        activity->SetMethod("getSDKInfo", [](const std::vector<JavaValue>&) { return JavaValue{}; });
        JavaBridge::RegisterStaticField(engine::kJavaPlayerClass, "currentActivity", activity);
        return activity;
    }

    std::vector<std::string> calls;
    RuntimePlatform saved_{};
};

} // namespace

TEST_F(SDKInterfaceTest, VariantFollowsTheEnginePlatform) {
    struct Case {
        RuntimePlatform platform;
        const char* variant;
    } cases[] = {
        {RuntimePlatform::Android, "Android"},     {RuntimePlatform::IPhonePlayer, "iOS"},
        {RuntimePlatform::LinuxPlayer, "PC"},      {RuntimePlatform::WindowsEditor, "PC"},
        {RuntimePlatform::OSXPlayer, "PC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Application::SetPlatform(c.platform);
        SDKInterface::ResetInstance();
        // Running() is true while there is no instance and false once GetInstance has made one, so
        // it has to be asked between the reset and the first GetInstance.
        EXPECT_TRUE(SDKInterface::Running());
        SDKInterface* s = SDKInterface::GetInstance();
        EXPECT_FALSE(SDKInterface::Running());
        EXPECT_STREQ(s->VariantName(), c.variant);
        EXPECT_EQ(SDKInterface::GetInstance(), s);
    }
}

TEST_F(SDKInterfaceTest, DesktopAndIOSChannelsAnswerDefaults) {
    InstallActivity(); // present, but only Android reaches Java
    // Desktop logs nothing. iOS logs one error line per instance call in the form
    // label|method|argument, with the last part empty when there is no argument: Login gives
    // "login" followed by its JSON. The static call adds no line, so five calls leave four errors.
    struct Case {
        RuntimePlatform platform;
        std::vector<std::string> errors;
    } cases[] = {
        {RuntimePlatform::LinuxPlayer, {}},
        {RuntimePlatform::IPhonePlayer,
         {"对接ios|login|{\"a\":1}", "返回ios|IsInitSuccess|", "返回ios|getIMEI|x", "返回ios|getObbPath|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        // The instance is created before capturing starts, so the log holds just the calls below.
        SDKInterface* s = On(c.platform);
        engine::ScopedLogCapture log;
        s->Login("{\"a\":1}");
        EXPECT_FALSE(s->IsInitSuccess());
        EXPECT_EQ(s->GetIMEI("x"), std::nullopt);
        EXPECT_EQ(s->GetObbPath(), std::nullopt);
        // The extra parentheses keep the macro from splitting its arguments at the commas of the
        // call.
        EXPECT_EQ((s->CallStatic<std::optional<std::string>>("PermissionTool", "CreateSDCardDir",
                                                             std::string("Pennacrest"))),
                  std::nullopt);
        EXPECT_EQ(log->Texts(LogLevel::Error), c.errors);
        // The installed activity would have recorded the login, so an empty list proves that Java
        // was not reached.
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(SDKInterfaceTest, AndroidReachesTheActivityOnceFetched) {
    auto activity = InstallActivity();
    SDKInterface* s = On(RuntimePlatform::Android);
    s->Login("{}");
    EXPECT_EQ(calls, std::vector<std::string>{"login {}"});
    EXPECT_TRUE(s->IsInitSuccess());
    EXPECT_EQ(s->GetIMEI(""), "35-1");
    EXPECT_EQ(s->GetSDKInfo(""), std::nullopt); // Java null
    // The activity is fetched once and kept.
    JavaBridge::SetStatic(engine::kJavaPlayerClass, "currentActivity", std::make_shared<JavaObject>("other"));
    // The static field now holds another object, yet the instance still returns the first one. The
    // cast is valid because On selected the Android variant.
    EXPECT_EQ(static_cast<SDKInterfaceAndriod*>(s)->CurrentActivity(), activity);
    // A method the Java side lacks is a Java error for the caller.
    EXPECT_THROW(s->SendGameEvent("{}"), JavaException);
    // InstallActivity defines no method for this query, so it throws, where an absent activity
    // would give nullopt.
    EXPECT_THROW(s->GetObbPath(), JavaException);
    // A result of the wrong Java type is a Java error too.
    EXPECT_THROW(s->SDKCall_Int("getIMEI", ""), JavaException);
}

// With no currentActivity registered, calls fall back to defaults without an exception or a log
// line. That differs from an activity that exists but lacks the method, which throws.
TEST_F(SDKInterfaceTest, AndroidWithoutAnActivityDoesNothing) {
    SDKInterface* s = On(RuntimePlatform::Android);
    engine::ScopedLogCapture log;
    s->Login("{}");
    EXPECT_FALSE(s->IsInitSuccess());
    EXPECT_EQ(s->GetObbPath(), std::nullopt);
    EXPECT_EQ(log->Records().size(), 0u);
}

TEST_F(SDKInterfaceTest, AndroidStaticCallsGoToTheAppPackage) {
    SDKInterface* s = On(RuntimePlatform::Android);
    std::vector<JavaValue> seen;
    JavaBridge::RegisterStaticMethod(kTool, "CreateSDCardDir", [&](const std::vector<JavaValue>& args) {
        seen = args;
        return JavaValue{std::string("/sdcard/Pennacrest/")};
    });
    engine::ScopedLogCapture log;
    EXPECT_EQ((s->CallStatic<std::optional<std::string>>("PermissionTool", "CreateSDCardDir", std::string("P"))),
              "/sdcard/Pennacrest/");
    // Exactly one argument must arrive: the class and method names select the target and are not
    // passed on.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<std::string>(seen[0]), "P");
    EXPECT_TRUE(log->Contains(LogLevel::Info, kTool));
    // A try block is used because the exact message matters, including the package put before the
    // short name. FAIL covers the case where nothing is thrown.
    try {
        s->CallStatic<void>("Missing", "Run");
        FAIL();
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.HM.Hollowmere.Missing");
    }
}

TEST_F(SDKInterfaceTest, AndroidInitHandsTheActivityToPermissionTool) {
    auto activity = InstallActivity();
    SDKInterface* s = On(RuntimePlatform::Android);
    // Without the Java class the error reaches the caller.
    EXPECT_THROW(s->Init(), JavaException);
    // Registers the field without a value, which gives Init a place to write. The activity read
    // back afterwards must be the same object, not an equal copy.
    JavaBridge::RegisterStaticField(kTool, "sCurrentActivity");
    s->Init();
    EXPECT_EQ(JavaBridge::GetStatic<std::shared_ptr<JavaObject>>(kTool, "sCurrentActivity"), activity);
}

TEST_F(SDKInterfaceTest, DeviceQueriesAnswerTheSameEverywhere) {
    for (RuntimePlatform p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer}) {
        SDKInterface* s = On(p);
        engine::ScopedLogCapture log;
        EXPECT_EQ(s->GetPermission("all"), "");
        EXPECT_TRUE(log->Contains(LogLevel::Info, "当前权限信息"));
        EXPECT_EQ(s->GetApplicationMation("GetPermission", "{\"permission\":\"all\"}"), "");
        // The answer is one fixed number whatever the path, even for an empty one or a Windows
        // drive. It exceeds 32 bits, hence the LL suffix.
        for (const char* path : {"", "/", "/data/user/0", "C:\\"}) EXPECT_EQ(s->GetDiskFreeSpace(path), 50000000000000LL);
    }
}

TEST_F(SDKInterfaceTest, CustomEventsTurnBlanksToUnderscoresAndCarryOneLabel) {
    struct Sent {
        std::string key;
        std::optional<SDKInterface::Labels> labels;
    };
    std::vector<Sent> sent;
    // The sender gets a pointer that is null when there are no labels. The labels are copied at
    // once, so the checks do not depend on how long the pointer stays valid.
    SDKInterface::SetAnalyticsSender([&](const std::string& key, const SDKInterface::Labels* labels) {
        sent.push_back({key, labels ? std::optional(*labels) : std::nullopt});
    });
    // A label is sent only when both its key and its value are non-empty. Blanks are replaced one
    // for one, without trimming or merging: " two  blanks " becomes "_two__blanks_".
    struct Case {
        std::string key, lableKey, lableVaule;
        std::string sentKey;
        std::optional<SDKInterface::Labels> labels;
    } cases[] = {
        {"Level Start", "stage", "3", "Level_Start", SDKInterface::Labels{{"stage", "3"}}},
        {"Level Start", "stage", "", "Level_Start", std::nullopt},
        {"Level Start", "", "3", "Level_Start", std::nullopt},
        {" two  blanks ", "", "", "_two__blanks_", std::nullopt},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a size of 1 means this one event was sent once.
        sent.clear();
        SDKInterface::CustomEvent(c.key, c.lableKey, c.lableVaule);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].key, c.sentKey);
        EXPECT_EQ(sent[0].labels, c.labels);
    }
    sent.clear();
    engine::ScopedLogCapture log;
    SDKInterface::CustomEvent("Init SDK");
    // The short form logs two entries, a caption and then the key as given. The log keeps "Init
    // SDK" with its blank, while the sender receives "Init_SDK".
    EXPECT_EQ(log->Texts(LogLevel::Info), (std::vector<std::string>{"不带参数自定义事件  = ", "Init SDK"}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "Init_SDK");
    EXPECT_EQ(sent[0].labels, std::nullopt);
}

TEST_F(SDKInterfaceTest, CopyStringKeepsTheTextForTheClipboard) {
    // The order matters: the empty string follows a non-empty one, so it must overwrite the old
    // text and not be ignored. The last entry checks that text outside ASCII comes back unchanged.
    for (const std::string& text : std::vector<std::string>{"invite code 42", "", "勇者"}) {
        SDKInterface::CopyString(text);
        EXPECT_EQ(SDKInterface::ClipboardText(), text);
    }
}
