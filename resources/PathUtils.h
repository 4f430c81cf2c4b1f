#pragma once
// The one place that knows where the game's files live: the version root (installed and
// downloaded content), the asset-bundle root inside it, the save-data folder, and the URL
// form of a file packaged inside the application. Initial values are computed from the
// engine's paths on first use; scripts read and change every root.
#include <string>

class PathUtils {
public:
    // Root of installed and downloaded content; ends with "/".
    static std::string& versoinRoot();
    // Folder of the asset-bundle files, the resource map and the bundle manifest.
    static std::string& assetBundleRoot();
    // Folder for the scripts' save data.
    static std::string& saveDataPath();
    // Marker of files that live in the Android expansion-file folder.
    static std::string& obbName();

    // Android only: saveDataPath from the Java side's "PermissionTool"."CreateSDCardDir", or the
    // version root when that answers null or empty. A Java error reaches the caller.
    static void Init();
    // Backslashes become "/"; the asset-bundle root follows. No separator is added.
    static void SetVersoinRoot(const std::string& versionPath);

    static std::string GetVersionPath(const std::string& subPath);
    static std::string GetAssetBundlePath(const std::string& subPath);
    static std::string GetPersistentPath(const std::string& path);
    static std::string SteamingAssetsPath(const std::string& path);
    // "{versoinRoot or the project data path}/Data/SkillData/{path}.json".
    static std::string GetSkillDataPath(const std::string& path);
    // The URL of a packaged file for the engine's web request.
    static std::string ConvertToStreamingURL(const std::string& path);

    // Recomputes the initial values from the engine's current paths: for hosts that set the
    // engine's folders after something touched the roots, and for tests.
    static void ResetRoots();
};
