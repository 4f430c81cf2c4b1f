/*
 * Runs Lua chunks against the script bindings of SDKInterface and checks what a script gets back,
 * errors included. BindSdk puts the class into a fresh LuaState, a chunk calls it, and the outcome
 * returns through Lua asserts or through the global __result, which C++ reads off the Lua stack.
 * Platform, Java bridge and SDKInterface instance are shared by the whole process, so they are set
 * up before a state is bound and restored at the end of a test.
 */
#include "sdk/SdkBindings.h"

#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "script/LuaState.h"
#include "sdk/DefaultJavaSide.h"
#include "sdk/SDKInterface.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::RuntimePlatform;

TEST(SdkBindingsTest, ScriptsReachTheBridge) {
    const RuntimePlatform saved = Application::platform();
    Application::SetPlatform(RuntimePlatform::Android);
    // Nothing is installed after this, so the Android variant finds no Java class: Init fails with
    // ClassNotFoundException and the channel calls answer defaults.
    engine::JavaBridge::Clear();
    // The first two Running() asserts need this: it answers true until GetInstance has been
    // called, then false.
    SDKInterface::ResetInstance();
    SDKInterface::packageName.clear();
    script::LuaState state;
    BindSdk(state.L());
    // A failed Lua assert leaves DoString as an exception, so this one check covers the whole
    // chunk. Only the Init error is kept inside, by pcall.
    EXPECT_NO_THROW(state.DoString(R"(
        assert(SDKInterface.Running() == true)
        local sdk = SDKInterface.GetInstance()
        assert(SDKInterface.Running() == false)
        assert(sdk:GetPermission("all") == "")
        assert(sdk:GetDiskFreeSpace("/") == 50000000000000)
        assert(sdk:GetApplicationMation("x", "{}") == "")
        -- no Java side: the activity cannot be obtained, so the channel answers defaults
        assert(sdk:IsInitSuccess() == false)
        assert(sdk:GetObbPath() == nil)
        assert(sdk:SDKCall_Int("f", "") == 0)
        sdk:Login("{}")
        -- the Java error of Init reaches the script as a Lua error
        local ok, err = pcall(sdk.Init, sdk)
        assert(not ok and err:find("ClassNotFoundException", 1, true), err)
        SDKInterface.packageName = "com.example"
        SDKInterface.CustomEvent("Init SDK")
        SDKInterface.CustomEvent("Level Start", "stage", "3")
    )"));
    // Shows that the assignment in Lua wrote through to the C++ static.
    EXPECT_EQ(SDKInterface::packageName, "com.example");
    SDKInterface::packageName.clear();
    SDKInterface::ResetInstance();
    Application::SetPlatform(saved);
}

// Every operation the bridge offers on its instance answers a colon call from a script, on the
// Android variant (with the headless Java side) as on the others; "error" marks a call that
// reached the Java side and was refused there (no such float or int method on the activity).
TEST(SdkBindingsTest, EveryInstanceOperationTakesAColon) {
    const RuntimePlatform saved = Application::platform();
    // Expected results are tostring texts: "nil" also stands for a call that returns nothing,
    // while "" is an empty string.
    struct Case {
        const char* call;
        const char* android;
        const char* desktop;
    };
    const Case cases[] = {
        {"sdk:Running()", "false", "false"},
        {"sdk:Init()", "nil", "nil"},
        {"sdk:SDKCall('login', '{}')", "nil", "nil"},
        {"sdk:SDKCall_Bool('IsInitSuccess', '')", "true", "false"},
        {"sdk:SDKCall_Float('IsInitSuccess', '')", "error", "0"},
        {"sdk:SDKCall_Int('IsInitSuccess', '')", "error", "0"},
        {"sdk:SDKCall_String('getSDKInfo', '')", "{}", "nil"},
        {"sdk:Login('{}')", "nil", "nil"},
        {"sdk:Logout('{}')", "nil", "nil"},
        {"sdk:SwitchAccount('{}')", "nil", "nil"},
        {"sdk:SendGameEvent('{}')", "nil", "nil"},
        {"sdk:IsInitSuccess()", "true", "false"},
        {"sdk:GetSDKInfo('{}')", "{}", "nil"},
        {"sdk:GetIMEI('{}')", "", "nil"},
        {"sdk:GetObbPath()", "/game/StreamingAssets", "nil"},
        {"sdk:GetApplicationMation('f', '{}')", "", ""},
        {"sdk:GetPermission('all')", "", ""},
        {"sdk:GetDiskFreeSpace('/')", "50000000000000", "50000000000000"},
    };
    for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::LinuxPlayer}) {
        const bool android = platform == RuntimePlatform::Android;
        Application::SetPlatform(platform);
        Application::SetStreamingAssetsPath(android ? "file:///game/StreamingAssets" : "/game/StreamingAssets");
        // Cleared on each pass, so the desktop pass does not inherit the Java side installed for
        // Android.
        engine::JavaBridge::Clear();
        if (android) InstallDefaultJavaSide(testing::TempDir());
        SDKInterface::ResetInstance();
        script::LuaState state;
        BindSdk(state.L());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(android ? "android: " : "desktop: ") + c.call);
            // For sdk:Init() pcall yields true and no value, so __result becomes "nil"; a refused
            // call yields "error " plus the message.
            const std::string chunk = std::string("local sdk = SDKInterface.GetInstance()\n"
                                                  "local ok, r = pcall(function() return ") +
                                      c.call + " end)\n__result = ok and tostring(r) or ('error ' .. tostring(r))";
            ASSERT_NO_THROW(state.DoString(chunk));
            lua_getglobal(state.L(), "__result");
            // Copied before the pop, because the pointer belongs to the Lua string.
            const std::string result = lua_tostring(state.L(), -1);
            lua_pop(state.L(), 1);
            const std::string expected = android ? c.android : c.desktop;
            if (expected == "error")
                EXPECT_NE(result.find("error java."), std::string::npos) << result;
            else
                EXPECT_EQ(result, expected);
        }
        // The static form still answers on the class.
        ASSERT_NO_THROW(state.DoString("__result = tostring(SDKInterface.Running())"));
        lua_getglobal(state.L(), "__result");
        EXPECT_STREQ(lua_tostring(state.L(), -1), "false");
        lua_pop(state.L(), 1);
    }
    engine::JavaBridge::Clear();
    SDKInterface::ResetInstance();
    // Runs before SetPlatform, so the saved platform is what remains whatever Reset does.
    Application::Reset();
    Application::SetPlatform(saved);
}
