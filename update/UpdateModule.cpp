/*
 * Builds the descriptor that plugs the update code into the framework. Building it starts nothing:
 * the quit step, the install step and the progress and unpacking hooks are lambdas that act only
 * when called later.
 */
#include "update/UpdateModule.h"

#include "core/Callback.h"
#include "engine/platform/Application.h"
#include "resources/PathUtils.h"
#include "update/AESUtilBindings.h"
#include "update/AssetsUtil.h"
#include "update/DecompressedUI.h"
#include "update/UpdateBindings.h"
#include "update/UpdateManager.h"
#include "update/UpdatePaths.h"

FrameworkModule UpdateModule() {
    FrameworkModule m;
    m.name = "update";
    // The instance is looked up when the step runs, not while the module is being built.
    m.quitSteps = {{GameManager::QuitStep::UpdateFinish, [] { UpdateManager::GetInstance()->OnFinish(); }}};
    // The storage roots install and update write under, the unpacking hand-off of the
    // base-resource check, the progress view behind GameManager.ShowProgress.
    m.install = [] {
        UpdatePaths::persistentDataPath = [] { return engine::Application::persistentDataPath(); };
        UpdatePaths::streamingURL = [](const std::string& path) { return PathUtils::ConvertToStreamingURL(path); };
        UpdatePaths::isEditor = [] { return engine::Application::isEditor(); };
        GameManager::SetDecompressFunction([](std::function<void()> finish) { AssetsUtil::Decompress(Callback<>(finish)); });
        GameManager::SetProgressView([](float progress) {
            DecompressedUI* view = DecompressedUI::GetInstance();
            // The first report opens the view, so callers need not open it themselves; later
            // reports find it open and only move the progress.
            if (!view->isOpen) view->Open();
            view->UpdateProgress(progress);
        });
    };
    m.binders = {{"aesutil", &BindAESUtil}, {"update", &BindUpdate}};
    return m;
}
