#include "sdk/SdkModule.h"

#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/DefaultJavaSide.h"
#include "sdk/MobrixMobile.h"
#include "sdk/MobrixMobileManger.h"
#include "sdk/SDKInterface.h"
#include "sdk/SdkBindings.h"

#include <string>

FrameworkModule SdkModule() {
    FrameworkModule m;
    m.name = "sdk";
    m.registerTypes = [] { RegisterSdkTypes(); };
    // The platform bridge (which initialises the SDK and subscribes its responses), then the
    // "Init SDK" event.
    m.startSteps = {{GameManager::StartStep::SDK, [] {
                         SDKInterface::GetInstance()->Init();
                         SDKInterface::CustomEvent("Init SDK");
                     }}};
    m.install = [] {
        // A headless Android run has no Java: the host answers what the framework asks of it,
        // unless a Java side is already installed.
        if (engine::Application::platform() == engine::RuntimePlatform::Android &&
            !engine::JavaBridge::HasClass(std::string(SDKInterface::kJavaPackage) + "PermissionTool"))
            InstallDefaultJavaSide(engine::Application::persistentDataPath());
        // The analytics events of the start-up ("Decompress Files!", "Decompress Finish!").
        GameManager::SetCustomEvent([](const std::string& key) { SDKInterface::CustomEvent(key); });
        // Analytics events go to the SDK's statistics.
        SDKInterface::SetAnalyticsSender([](const std::string& key, const SDKInterface::Labels* labels) {
            MobrixMobileAndroid::_CustomEvent(key, labels);
        });
    };
    m.binders = {{"sdk", &BindSdk}};
    return m;
}
