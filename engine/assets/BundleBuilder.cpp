/*
 * Turns a content folder into bundle files, in sections that run in a fixed order and hand their
 * results on through the members of one BundleBuild. The globs of the config give each file its
 * one bundle; the files are then read, checked and searched for references, and references that
 * cross bundles become dependencies. Problems collect in the report, so one run can show many, and
 * nothing is written to the output folder until the checks have passed without an error. Sorted
 * containers keep the output independent of the order in which the disk or the config lists names.
 */
#include "engine/assets/BundleBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetKinds.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/MediaCodecs.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string Lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative char values, which
    // non-ASCII bytes can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ReadAll(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return !in.bad();
}

bool GlobAt(const std::string& p, std::size_t pi, const std::string& s, std::size_t si) {
    while (pi < p.size()) {
        if (p[pi] == '*') {
            bool deep = pi + 1 < p.size() && p[pi + 1] == '*';
            std::size_t next = pi + (deep ? 2 : 1);
            // "dir/**/x" also matches "dir/x"
            if (deep && next < p.size() && p[next] == '/' && GlobAt(p, next + 1, s, si)) return true;
            // k starts at si, so a star may match nothing, and runs up to s.size(), so it may take
            // the whole rest.
            for (std::size_t k = si; k <= s.size(); ++k) {
                if (GlobAt(p, next, s, k)) return true;
                // Tested after the attempt at k: a single star may end right before a '/', but
                // cannot take it in.
                if (k < s.size() && !deep && s[k] == '/') break;
            }
            return false;
        }
        if (si >= s.size()) return false;
        if (p[pi] != '?' && p[pi] != s[si]) return false;
        if (p[pi] == '?' && s[si] == '/') return false;
        ++pi;
        ++si;
    }
    // The pattern is used up, so the text must be too: a match covers the whole path, not a
    // prefix.
    return si == s.size();
}

// Every string "Assets/..." anywhere in a JSON document; "path#sub" names a sub-asset of path.
void CollectReferences(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // Without a '#', find gives npos and substr keeps the whole string. "Assets/a.png#icon" is
        // stored as "Assets/a.png", and the set folds repeated mentions into one.
        if (s.rfind("Assets/", 0) == 0) out.insert(s.substr(0, s.find('#')));
    } else if (j.is_array() || j.is_object()) {
        // Iterating an object yields its values, so keys that look like asset paths are not taken
        // as references.
        for (const auto& v : j) CollectReferences(v, out);
    }
}

struct SourceAsset {
    std::string path;  // resource path
    const AssetKind* kind = nullptr;
    std::string bundle;
    std::string sheet;  // resource path of the sprite rectangles file, if any
    std::set<std::string> references;
};

// Checks the rectangles against the decoded image's size and sets why at the first problem. A null
// or discarded document fails the first test, so callers may pass the result of a failed read or
// parse. Each key is tested with contains first, because operator[] on a const JSON object
// requires the key to exist.
bool ValidSpriteSheet(const nlohmann::json& j, const DecodedImage& image, std::string& why) {
    if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array()) {
        why = "expected {\"sprites\": [...]}";
        return false;
    }
    std::set<std::string> names;
    for (const auto& s : j["sprites"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("rect") ||
            !s["rect"].is_array() || s["rect"].size() != 4) {
            why = "each sprite needs a name and a rect [x, y, width, height]";
            return false;
        }
        std::string name = s["name"].get<std::string>();
        if (!names.insert(name).second) {
            why = "sprite name used twice: " + name;
            return false;
        }
        double r[4];
        for (int i = 0; i < 4; ++i) {
            if (!s["rect"][i].is_number()) {
                why = "sprite " + name + ": rect values must be numbers";
                return false;
            }
            r[i] = s["rect"][i].get<double>();
        }
        // A rectangle may touch the edge but not cross it: in an image 64 wide, x 48 with width 16
        // passes (64 > 64 is false) and x 49 fails. Zero width or height is refused.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > image.width || r[1] + r[3] > image.height) {
            why = "sprite " + name + ": rect outside the image";
            return false;
        }
    }
    return true;
}

// One run of the builder, section by section; each section adds its problems to the report.
class BundleBuild {
public:
    BundleBuild(const std::string& contentDir, const std::string& outDir)
        : root_(contentDir), out_(outDir), configPath_(root_ / "bundles.json") {}

    // Good for one call, since the report is moved out. The first two sections return false only
    // when there is nothing to go on with; smaller problems are recorded and the run continues, so
    // later sections can add theirs.
    BundleBuildReport Run() {
        if (!ReadConfig()) return std::move(report_);
        std::vector<std::string> files;
        if (!ListAssets(files)) return std::move(report_);
        AssignBundles(files);
        ReadAndCheck();
        FindDependencies();
        // The writers rely on this stop: they look up assets and contents without checking again
        // that each was accepted and read.
        if (!report_.errors.empty()) return std::move(report_);
        WriteBundles();
        WriteManifest();
        WriteResourceMap();
        // Judged again here, because the writers can add errors of their own.
        report_.ok = report_.errors.empty();
        return std::move(report_);
    }

private:
    void Error(std::string text) { report_.errors.push_back(std::move(text)); }

    // bundles.json: the bundle names and their globs.
    bool ReadConfig() {
        std::string configText;
        if (!ReadAll(configPath_, configText)) {
            Error(configPath_.string() + ": cannot read");
            return false;
        }
        nlohmann::json config = nlohmann::json::parse(configText, nullptr, false);
        if (config.is_discarded() || !config.is_object() || !config.contains("bundles") || !config["bundles"].is_object()) {
            Error(configPath_.string() + ": expected {\"bundles\": {\"name\": [\"Assets/...\"]}}");
            return false;
        }
        for (const auto& [name, list] : config["bundles"].items()) {
            // The name becomes a path under the output folder, so it must be safe there. Reserved
            // names are compared in lower case, since "assetbundle" and "AssetBundle" would be the
            // same file on a file system that ignores case.
            bool okName = !name.empty() && name == Lower(name) && IsSafeEntryName(name) && name != Lower(kManifestBundleName) &&
                          name != Lower(kResourceMapFileName);
            if (!okName) {
                Error(configPath_.string() + ": bad bundle name \"" + name + "\" (lower case, a relative path, not reserved)");
                continue;
            }
            if (!list.is_array() || std::any_of(list.begin(), list.end(), [](const auto& g) { return !g.is_string(); })) {
                Error(configPath_.string() + ": bundle \"" + name + "\" must list glob strings");
                continue;
            }
            for (const auto& g : list) globs_[name].push_back(g.get<std::string>());
        }
        // With "ui" and "ui/common", the output "ui" would have to be a file and a folder at once.
        // Comparing with the slash included lets "ui" and "uikit" stand side by side.
        for (const auto& [a, _] : globs_)
            for (const auto& [b, __] : globs_)
                if (b.size() > a.size() && b.compare(0, a.size() + 1, a + "/") == 0)
                    Error(configPath_.string() + ": bundle \"" + a + "\" would be both a file and the folder of \"" + b + "\"");
        return true;
    }

    // The Assets/ tree, in a fixed order.
    bool ListAssets(std::vector<std::string>& files) {
        std::error_code ec;
        if (!fs::is_directory(root_ / "Assets", ec)) {
            Error((root_ / "Assets").string() + ": no Assets folder");
            return false;
        }
        // The error_code forms end the walk on a failure, which is reported once after the loop.
        for (auto it = fs::recursive_directory_iterator(root_ / "Assets", ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const auto& name = it->path().filename().string();
            // Names with a leading dot are skipped. For a folder, recursion has to be switched off
            // before the iterator advances, or its contents would still be visited.
            if (!name.empty() && name[0] == '.') {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            // Relative to the content root and with '/' on every platform, as the globs and the
            // references in JSON files spell it: "Assets/UI/a.png".
            files.push_back(fs::relative(it->path(), root_).generic_string());
        }
        if (ec) Error((root_ / "Assets").string() + ": " + ec.message());
        std::sort(files.begin(), files.end());
        return true;
    }

    // Each file's kind and its one bundle; sprite rectangles join their image.
    void AssignBundles(const std::vector<std::string>& files) {
        std::vector<std::string> sheets;
        for (const auto& path : files) {
            // Set aside before the kind lookup: a sheet is no asset of its own, needs no glob, and
            // goes into the bundle of its image.
            if (EndsWith(path, kSpriteSheetSuffix)) {
                sheets.push_back(path);
                continue;
            }
            SourceAsset a;
            a.path = path;
            a.kind = AssetKinds::ForPath(path);
            if (!a.kind) {
                Error(path + ": unknown asset type");
                continue;
            }
            if (!IsSafeEntryName(path)) {
                Error(path + ": unusable file name");
                continue;
            }
            // Exactly one bundle must claim a file. None would leave it out of the build, and two
            // would pack it twice, so both are errors.
            std::vector<std::string> owners;
            for (const auto& [bundle, patterns] : globs_)
                if (std::any_of(patterns.begin(), patterns.end(), [&](const auto& g) { return MatchAssetGlob(g, path); }))
                    owners.push_back(bundle);
            if (owners.empty()) {
                Error(path + ": not in any bundle of bundles.json");
                continue;
            }
            if (owners.size() > 1) {
                Error(path + ": matched by more than one bundle (" + owners[0] + ", " + owners[1] + ")");
                continue;
            }
            a.bundle = owners[0];
            assets_.emplace(path, std::move(a));
        }
        for (const auto& sheet : sheets) {
            // "Assets/a.png.sprites.json" belongs to "Assets/a.png". An image refused above is not
            // in assets_, so its sheet is reported as well.
            std::string image = sheet.substr(0, sheet.size() - std::string(kSpriteSheetSuffix).size());
            auto it = assets_.find(image);
            if (it == assets_.end() || it->second.kind->typeName != "Texture2D")
                Error(sheet + ": sprite rectangles without their image " + image);
            else
                it->second.sheet = sheet;
        }
    }

    // Read, check and find references.
    void ReadAndCheck() {
        // Works on each asset in path order. A file that cannot be used is reported and skipped,
        // so the rest are still checked in the same run.
        for (auto& [path, a] : assets_) {
            std::string data;
            if (!ReadAll(root_ / path, data)) {
                Error(path + ": cannot read");
                continue;
            }
            const std::string& type = a.kind->typeName;
            if (a.kind->jsonReferences) {
                nlohmann::json j = nlohmann::json::parse(data, nullptr, false);
                if (j.is_discarded() || !j.is_object()) {
                    Error(path + ": malformed JSON");
                    continue;
                }
                if (type == "Material" && (!j.contains("shader") || !j["shader"].is_string()))
                    Error(path + ": a material needs a \"shader\" name");
                CollectReferences(j, a.references);
                // A file that names itself or one of its own sub-assets does not refer to another
                // asset.
                a.references.erase(path);
            }
            std::string why;
            // The message enters the report as the check wrote it, with no path put in front, so
            // the check has to name the file itself.
            if (a.kind->check && !a.kind->check(data, path, why)) {
                Error(why);
                continue;
            }
            if (type == "Texture2D") {
                // Decoded only to prove that it can be read and to get the size for the sheet
                // check; the file's own bytes are what gets packed.
                auto image = DecodePng(data, &why);
                if (!image) {
                    Error(path + ": " + why);
                } else if (!a.sheet.empty()) {
                    std::string sheetText;
                    nlohmann::json sj;
                    // If the sheet cannot be read, sj stays null; if it does not parse, it is a
                    // discarded value. ValidSpriteSheet refuses both.
                    if (ReadAll(root_ / a.sheet, sheetText)) sj = nlohmann::json::parse(sheetText, nullptr, false);
                    if (!ValidSpriteSheet(sj, *image, why)) Error(a.sheet + ": " + why);
                    else bytes_[a.sheet] = std::move(sheetText);
                }
            } else if (type == "AudioClip" && !ParseWav(data, &why)) {
                Error(path + ": " + why);
            }
            if (type == "SceneAsset") {
                // Scenes also get a row in the resource map under their bare file name, so two
                // scenes called Main in different folders would clash.
                std::string scene = fs::path(path).stem().string();
                auto [it, fresh] = sceneNames_.emplace(scene, path);
                if (!fresh) Error(path + ": scene name \"" + scene + "\" also used by " + it->second);
            }
            bytes_[path] = std::move(data);
        }
    }

    // Each bundle's assets and the bundles its references reach.
    void FindDependencies() {
        // Makes an entry for each bundle even without dependencies, because the manifest is
        // written from deps_ and must list them all.
        for (const auto& [bundle, _] : globs_) deps_[bundle];
        for (const auto& [path, a] : assets_) {
            report_.bundleAssets[a.bundle].push_back(path);
            for (const auto& ref : a.references) {
                // Only accepted assets are found here, so a reference to a file refused in
                // AssignBundles counts as missing too.
                auto it = assets_.find(ref);
                if (it == assets_.end()) {
                    Error(path + ": references missing asset " + ref);
                    continue;
                }
                // Direct dependencies only: if a refers to b and b to c, then a lists b alone.
                // References inside one bundle add nothing.
                if (it->second.bundle != a.bundle) deps_[a.bundle].insert(it->second.bundle);
            }
        }
        for (const auto& [bundle, _] : globs_)
            if (!report_.bundleAssets.count(bundle)) Error(configPath_.string() + ": bundle \"" + bundle + "\" holds no assets");
        report_.bundleDependencies = deps_;
        report_.assetCount = assets_.size();
    }

    void WriteBundles() {
        std::error_code ec;
        fs::create_directories(out_, ec);
        for (const auto& [bundle, paths] : report_.bundleAssets) {
            BundleWriter writer(bundle, {deps_[bundle].begin(), deps_[bundle].end()});
            for (const auto& path : paths) {
                const SourceAsset& a = assets_.at(path);
                // The lookup name is the path in lower case, while the zip entry keeps the path as
                // spelled on disk. An empty sheet path means that the asset has no second entry.
                BundleAssetEntry entry{Lower(path), path, a.kind->typeName, path, a.sheet};
                writer.AddAsset(entry, bytes_[path], a.sheet.empty() ? std::string() : bytes_[a.sheet]);
            }
            std::string why;
            if (!writer.Write((out_ / bundle).string(), &why)) Error(bundle + ": " + why);
        }
    }

    // The dependency table is itself packed as a bundle, with one asset and no dependencies. Its
    // name keeps its capitals, which no content bundle may have.
    void WriteManifest() {
        nlohmann::ordered_json manifest;
        manifest["bundles"] = nlohmann::ordered_json::array();
        for (const auto& [bundle, d] : deps_) {
            nlohmann::ordered_json b;
            b["name"] = bundle;
            b["dependencies"] = std::vector<std::string>(d.begin(), d.end());
            manifest["bundles"].push_back(std::move(b));
        }
        BundleWriter manifestWriter(kManifestBundleName, {});
        manifestWriter.AddAsset({kManifestAssetName, kManifestAssetName, kManifestAssetName, "AssetBundleManifest.json", ""},
                                manifest.dump(1) + "\n");
        std::string why;
        if (!manifestWriter.Write((out_ / kManifestBundleName).string(), &why))
            Error(std::string(kManifestBundleName) + ": " + why);
    }

    // Rewritten only when its text changes, so an unchanged build keeps the file's time stamp.
    void WriteResourceMap() {
        nlohmann::ordered_json map;
        map["infoList"] = nlohmann::ordered_json::array();
        std::vector<std::tuple<std::string, std::string, std::string>> rows;  // resourcePath, resourceName, bundle
        for (const auto& [path, a] : assets_) rows.emplace_back(path, Lower(path), a.bundle);
        // A scene thus has two rows, one under its full path and one under its bare name, both
        // leading to the same resource name and bundle.
        for (const auto& [scene, path] : sceneNames_) rows.emplace_back(scene, Lower(path), assets_.at(path).bundle);
        std::sort(rows.begin(), rows.end());
        for (const auto& [path, name, bundle] : rows) {
            nlohmann::ordered_json r;
            r["resourceName"] = name;
            r["resourcePath"] = path;
            r["assetBundleName"] = bundle;
            map["infoList"].push_back(std::move(r));
        }
        const fs::path mapPath = out_ / kResourceMapFileName;
        const std::string text = map.dump(1) + "\n";
        std::string old;
        // A map that is absent or cannot be read counts as changed and is written anew.
        if (!ReadAll(mapPath, old) || old != text) {
            std::ofstream out(mapPath, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) Error(mapPath.string() + ": cannot write");
        }
    }

    // Members are initialized in this order, and configPath_ is built from root_, so root_ must
    // stay ahead of it.
    const fs::path root_, out_, configPath_;
    BundleBuildReport report_;
    std::map<std::string, std::vector<std::string>> globs_;  // sorted: output order does not follow the file
    std::map<std::string, SourceAsset> assets_;
    // Held in memory from the check to the write, so the bytes packed are the very ones that were
    // checked.
    std::map<std::string, std::string> bytes_;               // file -> content to pack
    std::map<std::string, std::string> sceneNames_;          // scene name -> resource path
    std::map<std::string, std::set<std::string>> deps_;
};

} // namespace

bool MatchAssetGlob(const std::string& pattern, const std::string& path) { return GlobAt(pattern, 0, path, 0); }

BundleBuildReport BuildAssetBundles(const std::string& contentDir, const std::string& outDir) {
    return BundleBuild(contentDir, outDir).Run();
}

} // namespace engine
