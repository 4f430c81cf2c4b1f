/*
 * Bakes level geometry into a nav-mesh file as one subcommand of the tool. AddNavMeshCommand only
 * declares the arguments and returns a closure, which main calls after parsing. The closure reads
 * the inputs, parses mesh and area rules, bakes, and serializes the result to bytes. Messages from
 * all stages gather in one list, and a single entry stops the run before the output is touched.
 * New bytes go to a temporary file that is renamed over OUT.
 */
#include "app/pack/PackCommands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "engine/nav/NavMeshBake.h"

std::function<int()> AddNavMeshCommand(CLI::App& app) {
    struct Options {
        std::string obj, out, areas;
    };
    // Shared because the closure runs after this function has returned, and CLI11 fills these
    // strings by reference during the parse.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("navmesh", "Bake a level's geometry (OBJ) into nav-mesh data (.navmesh)");
    cmd->add_option("LEVEL", options->obj, "Level geometry, Wavefront OBJ")->required();
    cmd->add_option("OUT", options->out, "The .navmesh file to write")->required();
    cmd->add_option("--areas", options->areas, "Area rules and bake settings (JSON)");
    return [cmd, options]() -> int {
        // -1 means this subcommand was not chosen; main then tries the next closure, while 0 or
        // more ends the program.
        if (!*cmd) return -1;
        auto read = [](const std::string& path, std::string& into) {
            std::ifstream in(path, std::ios::binary);
            if (!in) return false;
            into.assign(std::istreambuf_iterator<char>(in), {});
            return true;
        };
        std::vector<std::string> errors;
        // An empty JSON object stands in when --areas is absent, so the rules come from
        // ReadAreaRules either way.
        std::string obj, areas = "{}";
        if (!read(options->obj, obj)) errors.push_back(options->obj + ": cannot be read");
        if (!options->areas.empty() && !read(options->areas, areas))
            errors.push_back(options->areas + ": cannot be read");
        // Parsing goes on even after a failed read, so one run can report problems in both inputs.
        engine::ObjMesh mesh = engine::ReadObj(obj, options->obj, errors);
        engine::NavMeshAreaRules rules =
            engine::ReadAreaRules(areas, options->areas.empty() ? "(default areas)" : options->areas, errors);
        std::shared_ptr<engine::NavMeshData> data;
        if (errors.empty()) data = engine::BakeNavMesh(mesh, rules, errors);
        if (!errors.empty() || !data) {
            // Every error, and nothing written.
            for (const auto& e : errors) std::cerr << "pennacrest-pack: " << e << "\n";
            return 1;
        }
        std::string bytes = data->Serialize();
        // Unchanged bytes keep the file and its time stamp, so builds see only real changes.
        std::string before;
        // A missing OUT makes read return false, which leads on to the write.
        if (read(options->out, before) && before == bytes) {
            std::cout << "unchanged: " << options->out << " (" << bytes.size() << " bytes)\n";
            return 0;
        }
        std::string tmp = options->out + ".tmp";
        {
            // The inner block closes the stream before the rename below.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::cerr << "pennacrest-pack: " << options->out << ": cannot be written\n";
                std::filesystem::remove(tmp);
                return 1;
            }
        }
        std::error_code ec;
        std::filesystem::rename(tmp, options->out, ec);
        if (ec) {
            // The message is printed first because the remove below reuses ec and would overwrite
            // the reason.
            std::cerr << "pennacrest-pack: " << options->out << ": cannot be written (" << ec.message() << ")\n";
            std::filesystem::remove(tmp, ec);
            return 1;
        }
        std::cout << "baked " << data->layers.size() << " layer(s) in " << data->tilesX << "x" << data->tilesY
                  << " tile(s) into " << options->out << " (" << bytes.size() << " bytes)\n";
        return 0;
    };
}
