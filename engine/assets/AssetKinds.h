#pragma once
// Which file extensions are assets of which type. The content tool decides an asset's type
// from here; the asset layer registers how each type is loaded. Later asset kinds (nav-mesh
// data, animator controllers, timelines, curves) add themselves with Register.
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct AssetKind {
    std::string typeName;                 // "Texture2D"
    std::vector<std::string> extensions;  // lower-case, with the dot: ".png"
    // JSON files whose string values "Assets/..." name other assets (templates, scenes, materials).
    bool jsonReferences = false;
    // Optional check of a file's content (the content tool refuses what fails, with `error`
    // as its message): kinds with a loader of their own say here what that loader refuses.
    std::function<bool(const std::string& bytes, const std::string& path, std::string& error)> check;
};

class AssetKinds {
public:
    // Replaces an earlier kind of the same type name.
    static void Register(AssetKind kind);
    // By the path's extension, compared without case; null when no kind claims it.
    static const AssetKind* ForPath(const std::string& path);
    static const AssetKind* ForType(const std::string& typeName);
    static std::vector<AssetKind> All();
};

// The file that carries a texture's sprite rectangles: "<image>.sprites.json".
inline constexpr const char* kSpriteSheetSuffix = ".sprites.json";

} // namespace engine
