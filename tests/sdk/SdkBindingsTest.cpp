#include "sdk/SdkBindings.h"

#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "script/LuaState.h"
#include "sdk/SDKInterface.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::RuntimePlatform;

TEST(SdkBindingsTest, ScriptsReachTheBridge) {
    const RuntimePlatform saved = Application::platform();
    Application::SetPlatform(RuntimePlatform::Android);
    engine::JavaBridge::Clear();
    SDKInterface::ResetInstance();
    SDKInterface::packageName.clear();
    script::LuaState state;
    BindSdk(state.L());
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
    EXPECT_EQ(SDKInterface::packageName, "com.example");
    SDKInterface::packageName.clear();
    SDKInterface::ResetInstance();
    Application::SetPlatform(saved);
}
