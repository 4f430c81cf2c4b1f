#pragma once
// Named scenes loaded from scene files ({"name": "Main", "roots": [ ... ]}), single or
// additive, at once or over later frames, plus the scene that keeps objects marked with
// DontDestroyOnLoad.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class SceneData;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// A value naming one scene; stays safe to hold after the scene is unloaded (then invalid).
struct Scene {
    int handle = 0;

    bool IsValid() const;
    std::string name() const;
    std::string path() const;
    bool isLoaded() const;
    int buildIndex() const;
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    friend bool operator==(const Scene&, const Scene&) = default;
};

// Progress of an asynchronous load or unload, advanced by the frame driver.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return isDone_; }
    // A load stops at progress 0.9 until activation is allowed.
    bool allowSceneActivation = true;
    int priority = 0;
    // Runs once, when the operation is done (at once if added after that).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);
    // Set when the operation ended without doing its work (unreadable scene file).
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool isDone_ = false;
    bool failed_ = false;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
    void Finish();
};

class SceneManager {
public:
    // Source of a scene's file text, for scenes that are not registered files (the asset
    // layer supplies scenes found in bundles). Returns false when it does not know the name.
    using SceneSource = std::function<bool(const std::string& name, std::string& text, std::string& path)>;

    // A scene name and the file it is read from; the build index is the registration order.
    static void RegisterScene(std::string name, std::string filePath);
    // Registers every file of a folder with the given extension (".scene") by its file name
    // without extension, in name order. Returns how many were found.
    static int RegisterSceneFolder(const std::string& folder, std::string_view extension);
    static void AddSceneSource(SceneSource source);
    static bool HasScene(std::string_view name);

    // Loads at once. Single unloads every loaded scene first (objects marked with
    // DontDestroyOnLoad stay); called during a frame, the unloaded objects stop at once
    // (OnDisable) and are destroyed at the end of the frame, so the caller may be among
    // them. An invalid Scene (with an error) when the scene is unknown or its file cannot
    // be read.
    static Scene LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes in a later frame; null (with an error) when the scene is unknown.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);

    // A new empty scene, loaded additively.
    static Scene CreateScene(std::string name);
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    // Loaded scenes, not counting the DontDestroyOnLoad scene.
    static int sceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(std::string_view name);
    // The scene that keeps DontDestroyOnLoad objects (valid once something went there).
    static Scene GetDontDestroyOnLoadScene();

    static inline Callback<Scene, LoadSceneMode> sceneLoaded;
    static inline Callback<Scene> sceneUnloaded;
    static inline Callback<Scene, Scene> activeSceneChanged;

    // Advances asynchronous operations; the frame driver calls it once per frame.
    static void Step();
    // Scaled time of the last single load (for Time.timeSinceLevelLoad).
    static double levelLoadTime();
    // Unloads everything, templates included, and forgets registrations and hooks.
    static void Reset();

    // Engine internals.
    static SceneData* ActiveSceneData();  // creates an empty "Untitled" scene when none is loaded
    static SceneData* Data(Scene scene);
    static SceneData* TemplateStorage();
    static void MoveToDontDestroyOnLoad(GameObject* root);
};

} // namespace engine
