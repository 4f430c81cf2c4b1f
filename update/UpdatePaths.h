#pragma once
// The storage roots the install and update classes need, in one place. The host points
// them at the storage roots of the resources subsystem; tests point them at temp folders.
#include <functional>
#include <string>

class UpdatePaths {
public:
    // The persistent data path (no trailing separator).
    static std::string PersistentDataPath();
    // persistent data path + "/" + path.
    static std::string GetPersistentPath(const std::string& path);
    // URL of a packaged (read-only) content file for the engine's web request.
    static std::string ConvertToStreamingURL(const std::string& path);
    // True when running inside the authoring editor.
    static bool IsEditor();

    static inline std::function<std::string()> persistentDataPath;
    static inline std::function<std::string(const std::string&)> streamingURL;
    static inline std::function<bool()> isEditor;
};
