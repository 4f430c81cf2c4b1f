#pragma once
// The on-disk bundle: a zip archive with a header entry "bundle.json" that gives the bundle's
// lower-case name, its dependency bundles and every asset (name, resource path, type, entry).
// Read whole into memory; entries are only ever looked up inside the archive, never extracted.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace engine {

struct BundleAssetEntry {
    std::string name;   // lower-case resource path: the name loads use
    std::string path;   // resource path as authored ("Assets/UI/Common/icon.png")
    std::string type;   // asset type name ("Texture2D", "GameObject", ...)
    std::string entry;  // archive entry holding the asset's bytes
    std::string meta;   // optional archive entry with import settings (sprite rectangles)
};

struct BundleHeader {
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<BundleAssetEntry> assets;
};

inline constexpr const char* kBundleHeaderEntry = "bundle.json";
inline constexpr const char* kBundleFormatName = "pennacrest-bundle";
inline constexpr int kBundleFormatVersion = 1;

// True for a relative, forward-slash entry name without "." or ".." components.
bool IsSafeEntryName(const std::string& name);

class BundleFile {
public:
    ~BundleFile();
    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;

    // label names the file in error texts. On failure returns null and sets *error.
    static std::unique_ptr<BundleFile> Open(std::string bytes, const std::string& label, std::string* error);
    static std::unique_ptr<BundleFile> OpenFile(const std::string& path, std::string* error);

    const BundleHeader& header() const { return header_; }
    const std::string& label() const { return label_; }

    // Bytes of one entry; nullopt (and *error) when missing or damaged. Thread-safe.
    std::optional<std::string> ReadEntry(const std::string& entry, std::string* error) const;

private:
    BundleFile() = default;
    std::string bytes_;
    std::string label_;
    ::zip* zip_ = nullptr;
    BundleHeader header_;
    mutable std::mutex mutex_;  // libzip is not thread-safe per archive
};

// Writes a bundle file byte for byte reproducibly: entries sorted, fixed time stamps.
class BundleWriter {
public:
    BundleWriter(std::string name, std::vector<std::string> dependencies);
    // An asset with its bytes; meta bytes (if any) go to asset.meta.
    void AddAsset(BundleAssetEntry asset, std::string bytes, std::string metaBytes = {});
    void AddRawEntry(std::string entry, std::string bytes);
    bool Write(const std::string& path, std::string* error) const;
    std::string HeaderJson() const;

private:
    BundleHeader header_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace engine
