/*
 * Adds the subcommand that turns a unit template into a raw texture and a JSON list of its baked
 * clips. Registration only binds the options; the returned callable does the work once the command
 * line is parsed. It installs an asset resolver, takes the mesh names out of the template's JSON,
 * parses and instantiates the template, puts the meshes back by position and hands the instance to
 * the baker. The resolver must be in place before the template is parsed and the meshes are looked
 * up, and the objects it loads must outlive the bake.
 */
#include "app/pack/PackCommands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "effects/AnimMapBaker.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/time/FrameDriver.h"
#include "engine/log/Debug.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;

namespace {

// False means the file could not be opened; an empty file succeeds with empty text.
bool ReadAll(const fs::path& path, std::string& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    into.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Writes beside the target and renames, so a reader of the final name doesn't meet a half-written
// file. The inner block closes the stream before the rename.
bool WriteAll(const fs::path& path, const std::string& bytes) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

// The content folder of a template: the folder above its "Assets" path element.
fs::path ContentRoot(const fs::path& file) {
    const fs::path abs = fs::absolute(file);
    fs::path root;
    // The first "Assets" from the filesystem root wins: /c/Assets/Units/a.prefab gives /c. Without
    // such an element the file's own folder is the root.
    for (const fs::path& part : abs.parent_path()) {
        if (part == "Assets") return root;
        root /= part;
    }
    return abs.parent_path();
}

// Skinned renderers hold their mesh as an object reference; a unit template names its mesh
// file there instead. Those names are taken out (depth first, as the renderers are found in
// the tree) and the meshes given to the renderers after the load.
std::vector<std::string> TakeSkinMeshes(nlohmann::json& node) {
    std::vector<std::string> meshes;
    if (!node.is_object()) return meshes;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
        for (nlohmann::json& c : *comps)
            if (c.is_object() && c.value("type", "") == "SkinnedMeshRenderer") {
                auto m = c.find("sharedMesh");
                // Each skinned renderer adds an entry, empty when it names no mesh file, so that
                // positions still match the renderers found later. Skipping one would shift the
                // following meshes onto the wrong renderers.
                meshes.push_back(m != c.end() && m->is_string() ? m->get<std::string>() : std::string());
                // Only a string is taken out, after it was copied; a value of another kind stays
                // for the template parser.
                if (m != c.end() && m->is_string()) c.erase(m);
            }
    // A node's own components come before its children, and the children keep file order; the
    // pairing by index after the load depends on this.
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (nlohmann::json& k : *kids)
            for (std::string& m : TakeSkinMeshes(k)) meshes.push_back(std::move(m));
    return meshes;
}

}  // namespace

std::function<int()> AddAnimMapCommand(CLI::App& app) {
    struct Options {
        std::string templ, out;
    };
    // Shared with the callable because CLI11 fills these strings during parsing, after this
    // function has returned.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("animmap", "Bake a unit template's legacy clips into a vertex-animation map");
    cmd->add_option("TEMPLATE", options->templ, "The unit's template (a .prefab under a content folder's Assets)")->required();
    cmd->add_option("OUT_DIR", options->out, "Folder for {name}_animMap.rawtex and {name}_animData.json")->required();
    return [cmd, options]() -> int {
        // -1 tells the caller that this subcommand was not the one chosen. The app owns cmd, so it
        // must outlive the callable.
        if (!*cmd) return -1;
        engine::ScopedEngine scope;
        engine::RegisterCoreTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        // "Assets/..." references resolve to files of the template's content folder; the tool
        // keeps what it parsed alive for the bake. Paths may not leave that folder.
        const fs::path root = fs::weakly_canonical(ContentRoot(options->templ));
        // Owns what the resolver parses, as the resolver hands out only references. It is shared
        // by the resolver and this run, so the objects survive the resolver's removal and go when
        // the callable returns.
        auto held = std::make_shared<std::vector<std::unique_ptr<engine::Object>>>();
        engine::Resources::SetAssetResolver([root, held](const std::string& path, const std::string&) -> engine::Ref<engine::Object> {
            const fs::path file = fs::weakly_canonical(root / path);
            const auto rel = file.lexically_relative(root);
            // Both paths are canonical, so ".." steps and symbolic links are resolved before the
            // comparison. With root /c, "Assets/../../x.mesh" becomes /x.mesh, whose relative path
            // starts with ".." and is refused.
            if (rel.empty() || *rel.begin() == "..") return {};
            std::string text, error;
            if (!ReadAll(file, text)) return {};
            std::unique_ptr<engine::Object> obj;
            if (file.extension() == ".anim") obj = engine::AnimationClip::Parse(text, path, error);
            else if (file.extension() == ".mesh") obj = engine::Mesh::Parse(text, path, error);
            // An extension other than .anim or .mesh also ends here, with no error text, and stays
            // unresolved without a message.
            if (!obj) {
                if (!error.empty()) std::cerr << "pennacrest-pack: " << error << "\n";
                return {};
            }
            if (obj->name().empty()) obj->SetName(file.stem().string());
            // Taken before the move empties obj. The object itself stays at its address, even when
            // the vector grows.
            engine::Ref<engine::Object> ref(obj.get());
            held->push_back(std::move(obj));
            return ref;
        });
        std::string error, text;
        std::vector<std::string> meshes;
        engine::Ref<engine::GameObject> templ;
        if (!ReadAll(options->templ, text)) {
            error = "cannot be read";
        } else {
            // Parsing without exceptions: malformed JSON gives a discarded value, and the
            // unchanged text then goes to the template parser, which supplies the error.
            nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            if (!doc.is_discarded()) {
                meshes = TakeSkinMeshes(doc);
                text = doc.dump();
            }
            templ = engine::SceneObjectFile::ParseTemplate(text, options->templ, &error);
        }
        // Stays 1 unless both output files are written.
        int rc = 1;
        if (!templ) {
            std::cerr << "pennacrest-pack: " << options->templ << ": " << error << "\n";
        } else {
            // An instance runs the components' start-up (the legacy player makes its states).
            engine::Ref<engine::GameObject> unit = engine::Object::Instantiate(templ);
            unit->SetName(templ->name());  // the files are named after the unit, not its copy
            const auto skins = unit->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
            // The i-th renderer gets the i-th name taken from the JSON; the shorter list ends the
            // loop.
            for (std::size_t i = 0; i < skins.size() && i < meshes.size(); ++i) {
                if (meshes[i].empty()) continue;
                skins[i]->sharedMesh = engine::RefCast<engine::Mesh>(engine::Resources::ResolveAsset(meshes[i], "Mesh"));
                // A missing mesh is reported but does not stop the bake.
                if (!skins[i]->sharedMesh) std::cerr << "pennacrest-pack: " << meshes[i] << ": no such mesh\n";
            }
            AnimMapBakerOneTex baker;
            baker.SetAnimData(unit.get());
            std::unique_ptr<engine::Texture2D> map;
            std::vector<BakedDataOneTex> baked;
            if (baker.animData) baked = baker.Bake(map);
            if (map && !baked.empty()) {
                const std::string name = baker.animData->name;
                nlohmann::json list = nlohmann::json::array();
                for (const BakedDataOneTex& d : baked)
                    list.push_back({{"name", d.name}, {"startFrame", d.startFrame}, {"frameCount", d.animFrameCount},
                                    {"animLen", d.animTime}});
                const nlohmann::json doc = {{"name", name}, {"animMapWidth", map->width()},
                                            {"animMapHeight", map->height()}, {"animDataList", list}};
                std::error_code ec;
                fs::create_directories(options->out, ec);
                const fs::path tex = fs::path(options->out) / (name + "_animMap.rawtex");
                const fs::path json = fs::path(options->out) / (name + "_animData.json");
                // The JSON is written only once the texture has been, so a failed texture leaves
                // no new description behind.
                if (WriteAll(tex, map->EncodeRaw()) && WriteAll(json, doc.dump(2) + "\n")) {
                    std::cout << "baked " << baked.size() << " clip(s) of " << name << " into " << map->width() << "x"
                              << map->height() << ": " << tex.string() << ", " << json.string() << "\n";
                    rc = 0;
                } else {
                    std::cerr << "pennacrest-pack: " << options->out << ": cannot be written\n";
                }
            }
            // The instance goes while the meshes and clips it refers to are still held.
            if (unit) engine::Object::DestroyImmediate(unit.get());
        }
        engine::Resources::SetAssetResolver(nullptr);
        return rc;
    };
}
