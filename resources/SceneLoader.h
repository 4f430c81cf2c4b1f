#pragma once
// Scene changes for the scripts: cancel pending asynchronous loads, give back the previous
// scene bundle, take the new one, then let the engine load the scene (at once, or over
// later frames with progress and completion callbacks).
#include <memory>
#include <string>

#include "core/Callback.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/SceneManager.h"

class SceneLoader {
public:
    static void LoadScene(const std::string& sceneName);
    static void LoadSceneAdd(const std::string& sceneName);
    static void LoadAssetBundle(const std::string& sceneName);
    static void LoadSceneAsync(const std::string& sceneName, const Callback<>& finishCall, const Callback<float>& updateCall);
    static void LoadSceneAsyncAdd(const std::string& sceneName, const Callback<>& finishCall, const Callback<float>& updateCall);
    static void DeacitveScene(const std::string& sceneName);

    static inline std::shared_ptr<engine::AsyncOperation> operation;
    static inline Callback<> finishCallback;
    static inline Callback<float> updateCallback;
    static inline bool loading = false;
    static inline engine::Ref<engine::AssetBundle> lastAssetBundle;
    // Name of lastAssetBundle, kept for giving the reference back after the bundle is gone.
    static inline std::string lastAssetBundleName;

    // Back to idle, forgetting the scene bundle without giving it back (host reset, tests).
    static void Reset();

private:
    static void StartAsync(const std::string& sceneName, engine::LoadSceneMode mode, const Callback<>& finishCall,
                           const Callback<float>& updateCall);
    static void Step();
};
