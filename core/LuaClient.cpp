/*
 * Hosts the game's one main Lua state and connects it to the component's lifetime. Awake builds
 * the state, adds search paths, bindings and the arg table, publishes the client through Live,
 * subscribes to scene loads and then runs Main.lua followed by its Main function. Scene loads are
 * forwarded to an optional script hook, and OnDestroy undoes the setup. Script errors are caught
 * and logged at each of these calls.
 */
#include "core/LuaClient.h"

#include "core/LuaConst.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "script/Bindings.h"

#include <filesystem>

namespace {

engine::Ref<LuaClient>& Live() {
    static engine::Ref<LuaClient> live;
    return live;
}

// Identity of the client's entry in the scene-loaded chain.
constexpr std::uintptr_t kSceneLoadedTag = 1;

// The scripts' arguments as Lua's usual `arg` table: arg[0] the main file, arg[1..n] the rest.
void SetArgTable(lua_State* L) {
    // Reserves one array place per argument plus one hash place for index 0, which lies outside
    // Lua's array part.
    lua_createtable(L, static_cast<int>(LuaConst::scriptArgs.size()), 1);
    lua_pushstring(L, "Main.lua");
    // Index -2 is the table, under the value just pushed, and rawseti pops that value. With
    // scriptArgs {"a", "b"} the result is arg[0] = "Main.lua", arg[1] = "a", arg[2] = "b".
    lua_rawseti(L, -2, 0);
    int i = 1;
    for (const std::string& a : LuaConst::scriptArgs) {
        lua_pushlstring(L, a.data(), a.size());
        lua_rawseti(L, -2, i++);
    }
    lua_setglobal(L, "arg");
}

} // namespace

const engine::TypeInfo& LuaClient::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<LuaClient, engine::Behaviour>("LuaClient");
    return type;
}

LuaClient::LuaClient() = default;
LuaClient::~LuaClient() = default;

LuaClient* LuaClient::GetInstance() { return Live().get(); }

script::LuaState* LuaClient::GetMainState() {
    LuaClient* client = GetInstance();
    return client ? client->state_.get() : nullptr;
}

void LuaClient::Awake() {
    // An idle client has no state and no subscription, so its later OnDestroy leaves the running
    // one alone.
    if (Live()) {
        // One main state per game: a second client stays idle.
        engine::Debug::LogWarning("LuaClient: a script client is already running; this one stays idle");
        return;
    }
    script::LuaState::Options options;
    options.openSocket = LuaConst::openLuaSocket;
    state_ = std::make_unique<script::LuaState>(options);
    scriptDir_ = ScriptFolder();
    // Later search paths come first: the game folder is the fallback of the installed scripts.
    if (!LuaConst::luaDir.empty()) state_->AddSearchPath(LuaConst::luaDir);
    // Equal folders mean that no installed scripts were chosen; adding the path again would only
    // search it twice.
    if (scriptDir_ != LuaConst::luaDir) {
        state_->AddSearchPath(scriptDir_);
        engine::Debug::Log("LuaClient: scripts from the installed content in " + scriptDir_);
    }
    script::Bindings::ApplyAll(state_->L());
    SetArgTable(state_->L());
    // Set before StartScripts, so that code run by Main.lua can already reach the client and its
    // state through GetInstance and GetMainState.
    Live() = engine::Ref<LuaClient>(this);

    // The lambda holds a raw this, so the entry has to be removed before the client goes away. The
    // key pairs this with the tag so that OnDestroy can find it.
    engine::SceneManager::sceneLoaded.Add(
        [this](engine::Scene scene, engine::LoadSceneMode) { OnSceneLoaded(scene.name()); },
        engine::CallbackKey{this, kSceneLoadedTag});
    subscribed_ = true;

    StartScripts();
}

void LuaClient::OnDestroy() {
    if (subscribed_) engine::SceneManager::sceneLoaded.Remove(engine::CallbackKey{this, kSceneLoadedTag});
    subscribed_ = false;
    // Cleared before the state is closed, so GetMainState returns null while closing runs.
    if (Live().get() == this) Live().reset();
    // Handles still kept by C++ (delegate entries) turn inert once the state closes.
    state_.reset();
}

// The release folder is chosen only if it really contains Main.lua. The error_code overload makes
// a failed lookup count as absent instead of throwing, and the game folder is used.
std::string LuaClient::ScriptFolder() {
    if (LuaConst::useReleaseLua && LuaConst::releaseLuaDir) {
        std::string dir = LuaConst::releaseLuaDir();
        std::error_code ec;
        if (!dir.empty() && std::filesystem::is_regular_file(std::filesystem::path(dir) / "Main.lua", ec))
            return dir;
    }
    return LuaConst::luaDir;
}

void LuaClient::StartScripts() {
    if (RunFile("Main.lua")) CallMain();
}

// Returns true only if the file ran to its end; a missing state, a missing file and a script error
// all give false. With an empty scriptDir_ the path is resolved against the working directory.
bool LuaClient::RunFile(const std::string& relativePath) {
    if (!state_) return false;
    std::filesystem::path path = scriptDir_.empty() ? std::filesystem::path(relativePath)
                                                    : std::filesystem::path(scriptDir_) / relativePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Debug::LogError("LuaClient: cannot find the script file " + path.string());
        return false;
    }
    try {
        state_->DoFile(path.string());
        return true;
    } catch (const script::LuaError& e) {
        engine::Debug::LogError(e.what());
        return false;
    }
}

void LuaClient::CallMain() {
    if (!state_) return;
    script::LuaFunction main = state_->GetFunction("Main");
    // A Main.lua without a Main function simply ends the start here; the state stays open.
    if (!main) return;
    try {
        main.Call();
    } catch (const script::LuaError& e) {
        engine::Debug::LogError(e.what());
    }
}

void LuaClient::OnSceneLoaded(const std::string& sceneName) {
    if (!state_) return;
    // Optional hook: scripts that do not define it get no warning per scene load.
    script::LuaFunction hook = state_->FindFunction("OnLevelWasLoaded");
    if (!hook) return;
    try {
        hook.Call(sceneName);
    } catch (const script::LuaError& e) {
        engine::Debug::LogError(e.what());
    }
}
