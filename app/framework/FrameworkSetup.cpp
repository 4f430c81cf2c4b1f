#include "app/framework/FrameworkSetup.h"

#include "core/CoreBindings.h"
#include "core/GameManager.h"
#include "core/LuaConst.h"
#include "network/NetworkBindings.h"
#include "network/NetworkManager.h"
#include "script/Bindings.h"
#include "core/GameHelperUtilityBindings.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/UITypes.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourcesBindings.h"
#include "sdk/DefaultJavaSide.h"
#include "sdk/SDKInterface.h"
#include "sdk/SdkBindings.h"
#include "update/AESUtilBindings.h"
#include "update/AssetsUtil.h"
#include "update/DecompressedUI.h"
#include "update/SimulatedTimeWait.h"
#include "update/UpdateBindings.h"
#include "update/UpdateManager.h"
#include "update/UpdatePaths.h"

void SetupFramework() {
    static bool done = false;
    if (done) return;
    done = true;

    // Engine component types of the framework, so scene files can name them.
    RegisterCoreTypes();
    engine::RegisterUITypes();
    RegisterBundleTypes();

    // GameManager.Start runs these slots in its fixed order; each subsystem fills its own:
    //   StartStep::SDK, Paths, Audio, Network, Controllers, Skills, RVO
    // and the quit sequence's QuitStep::UpdateFinish, NetworkDestroy.
    // GameManager::SetStartStep(GameManager::StartStep::..., [] { ... });
    // The platform bridge, then the "Init SDK" event; the storage roots (Android: the save folder).
    GameManager::SetStartStep(GameManager::StartStep::SDK, [] {
        SDKInterface::GetInstance()->Init();
        SDKInterface::CustomEvent("Init SDK");
    });
    GameManager::SetStartStep(GameManager::StartStep::Paths, [] { PathUtils::Init(); });
    LuaConst::releaseLuaDir = [] { return PathUtils::versoinRoot() + "Lua/"; };
    GameManager::SetVersionRootFunction([](const std::string& root) { PathUtils::SetVersoinRoot(root); });
    // A headless Android run has no Java: the host answers what the framework asks of it, unless
    // a Java side is already installed.
    if (engine::Application::platform() == engine::RuntimePlatform::Android &&
        !engine::JavaBridge::HasClass(std::string(SDKInterface::kJavaPackage) + "PermissionTool"))
        InstallDefaultJavaSide(engine::Application::persistentDataPath());
    GameManager::SetStartStep(GameManager::StartStep::Network, [] { NetworkManager::GetInstance()->Init(); });
    GameManager::SetQuitStep(GameManager::QuitStep::NetworkDestroy, [] { NetworkManager::GetInstance()->OnDestory(); });

    // Install and update: the storage roots they write under, the unpacking hand-off of the
    // base-resource check, the progress view behind GameManager.ShowProgress, the quit step.
    UpdatePaths::persistentDataPath = [] { return engine::Application::persistentDataPath(); };
    UpdatePaths::streamingURL = [](const std::string& path) { return PathUtils::ConvertToStreamingURL(path); };
    UpdatePaths::isEditor = [] { return engine::Application::isEditor(); };
    GameManager::SetDecompressFunction([](std::function<void()> finish) { AssetsUtil::Decompress(Callback<>(finish)); });
    GameManager::SetProgressView([](float progress) {
        DecompressedUI* view = DecompressedUI::GetInstance();
        if (!view->isOpen) view->Open();
        view->UpdateProgress(progress);
    });
    GameManager::SetQuitStep(GameManager::QuitStep::UpdateFinish, [] { UpdateManager::GetInstance()->OnFinish(); });
    InstallSimulatedTimeWait();

    // The analytics events of the start-up ("Decompress Files!", "Decompress Finish!").
    GameManager::SetCustomEvent([](const std::string& key) { SDKInterface::CustomEvent(key); });

    // Lua binders, applied in this order after the engine's own.
    script::Bindings::Register("core", &BindCore);
    script::Bindings::Register("network", &BindNetwork);
    script::Bindings::Register("gamehelper-utility", &BindGameHelperUtility);
    script::Bindings::Register("paths-pools", &BindPathsAndPools);
    script::Bindings::Register("bundles", &BindBundles);
    script::Bindings::Register("aesutil", &BindAESUtil);
    script::Bindings::Register("update", &BindUpdate);
    script::Bindings::Register("sdk", &BindSdk);
}
