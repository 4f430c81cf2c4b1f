/*
 * Keeps the list of loaded scenes and moves object trees in and out of them. A load reads the
 * scene text, has SceneObjectFile build the roots outside any scene, and then Activate unloads
 * what must go, places the roots and starts them. LoadScene does this in one call, while the async
 * versions queue a PendingOp that Step works off, at most one per call. The functions share one
 * ScenesState; outside code holds Scene handles, which Data looks up afresh on each use.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneData.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {

struct Registered {
    std::string name;
    std::string path;
};

// `text` and `path` are filled when the load is requested, `roots` by the Step that parses it. An
// unload uses `unloadHandle` in place of these.
struct PendingOp {
    std::shared_ptr<AsyncOperation> op;
    bool unload = false;
    std::string name;
    std::string path;
    std::string text;
    LoadSceneMode mode = LoadSceneMode::Single;
    int unloadHandle = 0;
    bool parsed = false;
    // Parsed roots wait outside any scene; held by Ref since a shutdown may destroy them.
    std::vector<Ref<GameObject>> roots;
};

// `loaded`, `active`, `dontDestroy` and `templates` point into `all`. Since unloading leaves the
// record in `all`, a SceneData pointer stays usable until Reset, which is why UnloadNow can still
// read the handle after the scene is gone.
struct ScenesState {
    std::vector<std::unique_ptr<SceneData>> all;  // every scene ever made, until Reset
    std::vector<SceneData*> loaded;               // in load order
    SceneData* active = nullptr;
    SceneData* dontDestroy = nullptr;
    SceneData* templates = nullptr;
    std::vector<Registered> registered;
    std::vector<SceneManager::SceneSource> sources;
    std::deque<PendingOp> ops;
    // Starts at 1 so that a default Scene{} (handle 0) matches nothing. Reset does not rewind it,
    // so a handle from before a Reset does not name a later scene.
    int nextHandle = 1;
    double levelLoadTime = 0.0;
};

ScenesState& SM() {
    static ScenesState* state = new ScenesState();
    return *state;
}

SceneData* NewScene(std::string name, SceneData::Kind kind) {
    ScenesState& s = SM();
    auto d = std::make_unique<SceneData>();
    d->handle = s.nextHandle++;
    d->kind = kind;
    d->name = std::move(name);
    SceneData* raw = d.get();
    s.all.push_back(std::move(d));
    return raw;
}

// The position in the list doubles as the build index, so entries must keep their place.
const Registered* FindRegistered(std::string_view name, int* index = nullptr) {
    const auto& reg = SM().registered;
    for (std::size_t i = 0; i < reg.size(); ++i)
        if (reg[i].name == name) {
            if (index) *index = static_cast<int>(i);
            return &reg[i];
        }
    return nullptr;
}

// The scene file's text, from a registered file or a scene source.
bool ReadSceneText(std::string_view name, std::string& text, std::string& path) {
    if (const Registered* r = FindRegistered(name)) {
        path = r->path;
        // A registered name is settled here even when its file cannot be read; the scene sources
        // are asked only about names that are not registered.
        return SceneObjectFile::ReadFile(r->path, text);
    }
    for (const auto& source : SM().sources)
        if (source && source(std::string(name), text, path)) return true;
    return false;
}

void LogUnknownScene(std::string_view name) {
    Debug::LogError("Scene '" + std::string(name) +
                    "' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
                    "has not been loaded.");
}

void UnloadNow(SceneData* scene) {
    ScenesState& s = SM();
    if (!scene || !scene->isLoaded) return;
    // Cleared before any callback runs: live() turns false, which makes RefreshActivation below
    // disable the components, and a nested unload of the same scene returns at the check above.
    scene->isLoaded = false;
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), scene), s.loaded.end());
    std::vector<Ref<GameObject>> roots;
    // Collected as Refs because an OnDisable may destroy other roots or change scene->roots while
    // the loops run.
    for (GameObject* go : scene->roots) roots.emplace_back(go);
    // The scene is no longer live: every component gets OnDisable now; the objects go at
    // once, or at the end of the frame when a frame is running (a caller may be among them).
    for (const auto& r : roots)
        if (r) Lifecycle::RefreshActivation(r.get());
    for (const auto& r : roots) {
        if (!r) continue;
        if (Lifecycle::InFrame())
            Object::Destroy(r.get());
        else
            Object::DestroyImmediate(r.get());
    }
    if (s.active == scene) {
        SceneData* old = s.active;
        // The oldest remaining scene takes over. With none left the active scene is null and no
        // change is announced.
        s.active = s.loaded.empty() ? nullptr : s.loaded.front();
        if (s.active) SceneManager::activeSceneChanged(Scene{old->handle}, Scene{s.active->handle});
    }
    SceneManager::sceneUnloaded(Scene{scene->handle});
}

Scene Activate(const std::string& name, const std::string& path, LoadSceneMode mode,
               SceneObjectFile::SceneContent& content) {
    ScenesState& s = SM();
    int buildIndex = -1;
    FindRegistered(name, &buildIndex);
    SceneData* scene = NewScene(name, SceneData::Kind::Normal);
    scene->path = path;
    scene->buildIndex = buildIndex;
    if (mode == LoadSceneMode::Single) {
        // A copy, because UnloadNow erases from s.loaded. The new scene is not in the list yet, so
        // it survives this loop.
        std::vector<SceneData*> old = s.loaded;
        for (SceneData* d : old) UnloadNow(d);
        s.levelLoadTime = Lifecycle::Now();
    }
    scene->isLoaded = true;
    s.loaded.push_back(scene);
    SceneData* previousActive = s.active;
    if (mode == LoadSceneMode::Single || !s.active) s.active = scene;
    std::vector<Ref<GameObject>> roots;
    // The trees are placed and listed before the first activation below, so code started by one
    // root already finds the others in the scene.
    for (GameObject* go : content.roots) {
        Lifecycle::SetSceneOfTree(go, scene);
        scene->AddRoot(go);
        roots.emplace_back(go);
    }
    content.roots.clear();
    for (const auto& r : roots)
        if (r) Lifecycle::RefreshActivation(r.get());
    if (s.active != previousActive && previousActive)
        SceneManager::activeSceneChanged(Scene{previousActive->handle}, Scene{s.active->handle});
    SceneManager::sceneLoaded(Scene{scene->handle}, mode);
    return Scene{scene->handle};
}

} // namespace

// ---- Scene ----

bool Scene::IsValid() const {
    // Like the other accessors here, this looks the handle up on each call, so an unloaded scene
    // yields the empty defaults instead of stale data.
    SceneData* d = SceneManager::Data(*this);
    return d != nullptr;
}
std::string Scene::name() const {
    SceneData* d = SceneManager::Data(*this);
    return d ? d->name : std::string();
}
std::string Scene::path() const {
    SceneData* d = SceneManager::Data(*this);
    return d ? d->path : std::string();
}
bool Scene::isLoaded() const {
    SceneData* d = SceneManager::Data(*this);
    return d && d->isLoaded;
}
int Scene::buildIndex() const {
    SceneData* d = SceneManager::Data(*this);
    return d ? d->buildIndex : -1;
}
int Scene::rootCount() const {
    SceneData* d = SceneManager::Data(*this);
    return d ? static_cast<int>(d->roots.size()) : 0;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    SceneData* d = SceneManager::Data(*this);
    return d ? d->roots : std::vector<GameObject*>{};
}

// ---- AsyncOperation ----

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (isDone_) {
        callback(*this);
        return;
    }
    completed_.push_back(std::move(callback));
}

void AsyncOperation::Finish() {
    progress_ = 1.0f;
    isDone_ = true;
    // isDone_ is already set and the list moved out, so a callback that registers another one has
    // it run at once instead of growing the list being walked.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& cb : callbacks) cb(*this);
}

// ---- SceneManager ----

SceneData* SceneManager::Data(Scene scene) {
    // Unloaded scenes and the template storage are not searched and come out as null. The
    // DontDestroyOnLoad scene is found, so callers that need a normal scene must check its kind.
    ScenesState& s = SM();
    for (SceneData* d : s.loaded)
        if (d->handle == scene.handle) return d;
    if (s.dontDestroy && s.dontDestroy->handle == scene.handle) return s.dontDestroy;
    return nullptr;
}

SceneData* SceneManager::ActiveSceneData() {
    ScenesState& s = SM();
    // No event is raised for this fallback scene, and GetActiveScene can create it too.
    if (!s.active) {
        SceneData* d = NewScene("Untitled", SceneData::Kind::Normal);
        d->isLoaded = true;
        s.loaded.push_back(d);
        s.active = d;
    }
    return s.active;
}

SceneData* SceneManager::TemplateStorage() {
    ScenesState& s = SM();
    // Kept out of `loaded`, so a single load does not unload the templates.
    if (!s.templates) {
        s.templates = NewScene("Templates", SceneData::Kind::Templates);
        s.templates->isLoaded = true;
    }
    return s.templates;
}

void SceneManager::MoveToDontDestroyOnLoad(GameObject* root) {
    ScenesState& s = SM();
    if (!root || root->IsTemplate() || root->transform()->parent()) return;
    if (!s.dontDestroy) {
        s.dontDestroy = NewScene("DontDestroyOnLoad", SceneData::Kind::DontDestroyOnLoad);
        s.dontDestroy->isLoaded = true;
    }
    if (root->scene_ == s.dontDestroy) return;
    // Leaving the old root list is what saves the tree from UnloadNow, which destroys just the
    // roots listed in its scene. It must happen while scene_ still names the old scene.
    if (root->scene_) root->scene_->RemoveRoot(root);
    Lifecycle::SetSceneOfTree(root, s.dontDestroy);
    s.dontDestroy->AddRoot(root);
    Lifecycle::RefreshActivation(root);
}

void SceneManager::RegisterScene(std::string name, std::string filePath) {
    ScenesState& s = SM();
    for (auto& r : s.registered)
        if (r.name == name) {
            // Replacing the path in place keeps the build index of this and later scenes.
            r.path = std::move(filePath);
            return;
        }
    s.registered.push_back(Registered{std::move(name), std::move(filePath)});
}

int SceneManager::RegisterSceneFolder(const std::string& folder, std::string_view extension) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == extension) files.push_back(it->path());
    // Directory order is unspecified; sorting ties the build indexes to the file names. A folder
    // that cannot be opened gives an empty list and returns 0.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) RegisterScene(f.stem().string(), f.string());
    return static_cast<int>(files.size());
}

void SceneManager::AddSceneSource(SceneSource source) {
    if (source) SM().sources.push_back(std::move(source));
}

bool SceneManager::HasScene(std::string_view name) {
    if (FindRegistered(name)) return true;
    std::string text, path;
    for (const auto& source : SM().sources)
        if (source && source(std::string(name), text, path)) return true;
    return false;
}

Scene SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    std::string text, path;
    if (!ReadSceneText(name, text, path)) {
        LogUnknownScene(name);
        return Scene{};
    }
    SceneObjectFile::SceneContent content;
    std::string error;
    // Parsing comes before Activate, so a broken file leaves the loaded scenes as they were.
    if (!SceneObjectFile::ParseScene(text, path.empty() ? std::string(name) : path, content, error)) {
        Debug::LogError(error);
        return Scene{};
    }
    return Activate(std::string(name), path, mode, content);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    PendingOp p;
    // The text is read now, so an unknown scene is reported to the caller at once and later
    // changes to the file have no effect; parsing waits for Step.
    if (!ReadSceneText(name, p.text, p.path)) {
        LogUnknownScene(name);
        return nullptr;
    }
    p.op = std::make_shared<AsyncOperation>();
    p.name = std::string(name);
    p.mode = mode;
    auto op = p.op;
    SM().ops.push_back(std::move(p));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return UnloadSceneAsync(GetSceneByName(name));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    ScenesState& s = SM();
    SceneData* d = Data(scene);
    if (!d || d->kind != SceneData::Kind::Normal) {
        Debug::LogError("Scene to unload is invalid");
        return nullptr;
    }
    if (s.loaded.size() <= 1) {
        Debug::LogError("Unloading the last loaded scene " + d->name + ", is not supported.");
        return nullptr;
    }
    PendingOp p;
    p.op = std::make_shared<AsyncOperation>();
    p.unload = true;
    // Stored as a handle because the scene may be gone by the time Step gets here; UnloadNow then
    // ignores the null and the operation still finishes.
    p.unloadHandle = d->handle;
    auto op = p.op;
    s.ops.push_back(std::move(p));
    return op;
}

void SceneManager::Step() {
    ScenesState& s = SM();
    // One operation at a time, in order; a load waiting for activation holds the rest.
    while (!s.ops.empty()) {
        PendingOp& p = s.ops.front();
        if (p.unload) {
            UnloadNow(Data(Scene{p.unloadHandle}));
            auto op = p.op;
            s.ops.pop_front();
            op->Finish();
            return;
        }
        if (!p.parsed) {
            std::string error;
            SceneObjectFile::SceneContent content;
            if (!SceneObjectFile::ParseScene(p.text, p.path.empty() ? p.name : p.path, content, error)) {
                Debug::LogError(error);
                auto op = p.op;
                // Set before Finish, so completion callbacks can read failed() to tell this from
                // success: progress is 1 and isDone is true in both cases.
                op->failed_ = true;
                s.ops.pop_front();
                op->Finish();
                return;
            }
            p.parsed = true;
            p.text.clear();
            for (GameObject* go : content.roots) p.roots.emplace_back(go);
            p.op->progress_ = 0.9f;
        }
        // With activation held back, progress stays at 0.9 and later Steps return here without
        // parsing again; otherwise parsing and activation happen in the same Step.
        if (!p.op->allowSceneActivation) return;
        // Taken off the queue first, so callbacks run by Activate find the queue without this
        // operation.
        PendingOp done = std::move(p);
        s.ops.pop_front();
        SceneObjectFile::SceneContent content;
        for (const auto& r : done.roots)
            if (r) content.roots.push_back(r.get());
        Activate(done.name, done.path, done.mode, content);
        done.op->Finish();
        return;
    }
}

Scene SceneManager::CreateScene(std::string name) {
    ScenesState& s = SM();
    if (GetSceneByName(name).IsValid()) {
        Debug::LogError("A scene named \"" + name + "\" is already loaded.");
        return Scene{};
    }
    SceneData* d = NewScene(std::move(name), SceneData::Kind::Normal);
    d->isLoaded = true;
    s.loaded.push_back(d);
    if (!s.active) s.active = d;
    return Scene{d->handle};
}

Scene SceneManager::GetActiveScene() { return Scene{ActiveSceneData()->handle}; }

bool SceneManager::SetActiveScene(Scene scene) {
    ScenesState& s = SM();
    SceneData* d = Data(scene);
    if (!d || d->kind != SceneData::Kind::Normal || !d->isLoaded) {
        Debug::LogError("SceneManager.SetActiveScene failed; scene is not loaded and therefore cannot be set active");
        return false;
    }
    if (d == s.active) return true;
    SceneData* old = s.active;
    s.active = d;
    if (old) activeSceneChanged(Scene{old->handle}, scene);
    return true;
}

int SceneManager::sceneCount() { return static_cast<int>(SM().loaded.size()); }

Scene SceneManager::GetSceneAt(int index) {
    const auto& loaded = SM().loaded;
    if (index < 0 || index >= static_cast<int>(loaded.size())) return Scene{};
    return Scene{loaded[static_cast<std::size_t>(index)]->handle};
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    for (SceneData* d : SM().loaded)
        if (d->name == name) return Scene{d->handle};
    return Scene{};
}

Scene SceneManager::GetDontDestroyOnLoadScene() {
    SceneData* d = SM().dontDestroy;
    return d ? Scene{d->handle} : Scene{};
}

double SceneManager::levelLoadTime() { return SM().levelLoadTime; }

void SceneManager::Reset() {
    ScenesState& s = SM();
    // Parsed roots of waiting loads belong to no scene, so they are destroyed through the queue
    // before it is cleared.
    for (PendingOp& p : s.ops)
        for (const auto& r : p.roots) Lifecycle::DestroyImmediate(r.get());
    s.ops.clear();
    Resources::UnloadAll();
    // Objects go before the scene records, because they hold pointers into `all` through scene_.
    Lifecycle::DestroyAll(true);
    s.loaded.clear();
    s.active = nullptr;
    s.dontDestroy = nullptr;
    s.templates = nullptr;
    s.all.clear();
    s.registered.clear();
    s.sources.clear();
    s.levelLoadTime = 0.0;
    sceneLoaded.Clear();
    sceneUnloaded.Clear();
    activeSceneChanged.Clear();
}

} // namespace engine
