/*
 * Keeps four changeable path roots in one lazily built object and derives file paths and URLs from
 * them by plain string joining. The accessors hand out references, so a write through one is seen
 * by later path calls. Init and SetVersoinRoot adjust the roots at startup, and ResetRoots puts
 * the initial values back.
 */
#include "resources/PathUtils.h"

#include "core/GameMain.h"
#include "core/LuaConst.h"
#include "engine/platform/Application.h"
#include "sdk/SDKInterface.h"

#include <algorithm>
#include <optional>

namespace {

struct Roots {
    std::string versoinRoot;
    std::string assetBundleRoot;
    std::string saveDataPath;
    std::string obbName;
};

// Ends with a slash, which the callers rely on when they append a folder name directly.
std::string PersistentBase() { return engine::Application::persistentDataPath() + "/" + LuaConst::osDir + "/"; }

// With a persistent path "/data" and an osDir of "Android", the version root becomes
// "/data/Android/" and the bundle root "/data/Android/AssetBundle/".
Roots Initial() {
    Roots r;
    r.versoinRoot = PersistentBase();
    r.assetBundleRoot = r.versoinRoot + "AssetBundle/";
    r.saveDataPath = PersistentBase();
    r.obbName = "main.";
    return r;
}

Roots& TheRoots() {
    static Roots roots = Initial();
    return roots;
}

bool IsWindows(engine::RuntimePlatform p) {
    return p == engine::RuntimePlatform::WindowsPlayer || p == engine::RuntimePlatform::WindowsEditor;
}

} // namespace

// Writing through this reference leaves assetBundleRoot where it was; SetVersoinRoot moves both
// together.
std::string& PathUtils::versoinRoot() { return TheRoots().versoinRoot; }
std::string& PathUtils::assetBundleRoot() { return TheRoots().assetBundleRoot; }
std::string& PathUtils::saveDataPath() { return TheRoots().saveDataPath; }
std::string& PathUtils::obbName() { return TheRoots().obbName; }

void PathUtils::ResetRoots() { TheRoots() = Initial(); }

void PathUtils::Init() {
    if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
    const std::optional<std::string> dir = SDKInterface::GetInstance()->CallStatic<std::optional<std::string>>(
        "PermissionTool", "CreateSDCardDir", std::string("Pennacrest"));
    saveDataPath() = dir && !dir->empty() ? *dir : versoinRoot();
}

// The argument should end with a separator: "C:\game\" gives "C:/game/" and
// "C:/game/AssetBundle/".
void PathUtils::SetVersoinRoot(const std::string& versionPath) {
    std::string root = versionPath;
    std::replace(root.begin(), root.end(), '\\', '/');
    versoinRoot() = root;
    assetBundleRoot() = root + "AssetBundle/";
}

std::string PathUtils::GetVersionPath(const std::string& subPath) { return versoinRoot() + subPath; }

std::string PathUtils::GetAssetBundlePath(const std::string& subPath) { return assetBundleRoot() + subPath; }

std::string PathUtils::GetPersistentPath(const std::string& path) {
    return engine::Application::persistentDataPath() + "/" + path;
}

std::string PathUtils::SteamingAssetsPath(const std::string& path) {
    return engine::Application::streamingAssetsPath() + "/" + path;
}

std::string PathUtils::GetSkillDataPath(const std::string& path) {
    // Without a live entry component nothing says release resources are in use: the project's
    // own data folder, as in the editor.
    const GameMain* main = GameMain::Get();
    const std::string base =
        main && main->useReleaseResource ? versoinRoot() : engine::Application::dataPath();
    return base + "/Data/SkillData/" + path + ".json";
}

std::string PathUtils::ConvertToStreamingURL(const std::string& path) {
    // The marker is looked for anywhere in the path and before the platform is checked, so it wins
    // on every platform.
    if (path.find(obbName()) != std::string::npos) {
        const std::optional<std::string> obb = SDKInterface::GetInstance()->GetObbPath();
        return "file://" + obb.value_or(std::string()) + "/" + path;
    }
    const engine::RuntimePlatform platform = engine::Application::platform();
    const std::string packaged = engine::Application::streamingAssetsPath();
    if (platform == engine::RuntimePlatform::Android) return packaged + "/" + path;
    if (!IsWindows(platform)) return "file:///" + packaged + "/" + path;
    return "file://" + packaged + "/" + path;
}
