/*
 * Changes scenes while holding a reference on one scene bundle at a time. Each load goes through
 * LoadAssetBundle, which swaps the bundle before the engine is asked for the scene. Asynchronous
 * loads also register Step as an update delegate, which reports progress until the operation is
 * done and then queues the completion callback. All state is static, so one asynchronous load runs
 * at a time.
 */
#include "resources/SceneLoader.h"

#include "core/GameManager.h"
#include "core/MainThreadActionQueue.h"
#include "engine/log/Debug.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceHelper.h"

namespace {
// The callback built for removal is a different object from the one that was added; sharing this
// key is what lets the two be matched.
const CallbackKey& StepKey() {
    static const CallbackKey key = CallbackKey::Unique();
    return key;
}
Callback<> StepCallback(void (*step)()) { return Callback<>(Callback<>::Function(step), StepKey()); }
} // namespace

void SceneLoader::LoadAssetBundle(const std::string& sceneName) {
    ResourceHelper::GetInstance()->KillAllRequest();
    if (!lastAssetBundleName.empty()) {
        // The reference is given back by name, so this works even when the bundle object itself
        // has already gone.
        ResourceCache::RemoveBundelRef(lastAssetBundleName, 1);
        lastAssetBundle.reset();
        lastAssetBundleName.clear();
    }
    engine::AssetBundle* bundle = ResourceHelper::GetInstance()->LoadLevelAssetBundle(sceneName);
    lastAssetBundle = engine::Ref<engine::AssetBundle>(bundle);
    // A failed load leaves the name empty, and the next change then has no reference to give back.
    lastAssetBundleName = bundle ? bundle->name() : std::string();
}

void SceneLoader::LoadScene(const std::string& sceneName) {
    LoadAssetBundle(sceneName);
    engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Single);
}

void SceneLoader::LoadSceneAdd(const std::string& sceneName) {
    LoadAssetBundle(sceneName);
    engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Additive);
}

void SceneLoader::LoadSceneAsync(const std::string& sceneName, const Callback<>& finishCall, const Callback<float>& updateCall) {
    StartAsync(sceneName, engine::LoadSceneMode::Single, finishCall, updateCall);
}

void SceneLoader::LoadSceneAsyncAdd(const std::string& sceneName, const Callback<>& finishCall,
                                    const Callback<float>& updateCall) {
    StartAsync(sceneName, engine::LoadSceneMode::Additive, finishCall, updateCall);
}

void SceneLoader::StartAsync(const std::string& sceneName, engine::LoadSceneMode mode, const Callback<>& finishCall,
                             const Callback<float>& updateCall) {
    if (loading) {
        engine::Debug::LogWarning("SceneLoader is working.");
        return;
    }
    // Comes after the loading test, so a refused request leaves the current bundle and pending
    // requests alone.
    LoadAssetBundle(sceneName);
    operation = engine::SceneManager::LoadSceneAsync(sceneName, mode);
    if (!operation) return;
    loading = true;
    finishCallback = finishCall;
    updateCallback = updateCall;
    GameManager::GetInstance()->AddUpdateDelegate(StepCallback(&SceneLoader::Step));
}

void SceneLoader::Step() {
    // Progress is reported before the completion test, so the callback also runs on the final
    // step. It may call Reset, which is why operation is tested again afterwards.
    if (updateCallback && operation) updateCallback.Invoke(operation->progress());
    if (operation && !operation->isDone()) return;
    loading = false;
    operation.reset();
    if (finishCallback) {
        Callback<> finish = finishCallback;
        // The queued lambda holds its own copy, and loading is already false, so the completion
        // callback can start another asynchronous load.
        MainThreadActionQueue::Add([finish] { finish.Invoke(); });
    }
    GameManager::GetInstance()->RemoveUpdateDelegate(StepCallback(&SceneLoader::Step));
}

void SceneLoader::DeacitveScene(const std::string& sceneName) {
    engine::SceneManager::UnloadSceneAsync(sceneName);
    if (!lastAssetBundleName.empty()) {
        ResourceCache::RemoveBundelRef(lastAssetBundleName, 1);
        lastAssetBundle.reset();
        lastAssetBundleName.clear();
    }
}

void SceneLoader::Reset() {
    // GetInstance may return null here, so the delegate is removed only while a manager exists.
    if (loading && GameManager::GetInstance())
        GameManager::GetInstance()->RemoveUpdateDelegate(StepCallback(&SceneLoader::Step));
    operation.reset();
    finishCallback.Clear();
    updateCallback.Clear();
    loading = false;
    lastAssetBundle.reset();
    lastAssetBundleName.clear();
}
