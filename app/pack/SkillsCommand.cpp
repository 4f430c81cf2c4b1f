/*
 * Converts a tree of readable skill JSON files into stored skill files under the same relative
 * names. The closure gathers the sources, sorts them, then parses and serializes each through
 * SkillData. Every source is handled on its own: a bad one is reported and counted, and the loop
 * goes on. Output that already has the right bytes is left alone; other output is written to a
 * temporary file and renamed into place.
 */
#include "app/pack/PackCommands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <iterator>
#include <memory>

#include "skills/SkillData.h"

namespace fs = std::filesystem;

std::function<int()> AddSkillsCommand(CLI::App& app) {
    struct Options {
        std::string src, out;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("skills", "Turn readable skill sources into the stored skill data files");
    cmd->add_option("SRC_DIR", options->src, "Folder of readable skill sources (*.json, any depth)")->required();
    cmd->add_option("OUT_DIR", options->out, "Folder for the stored files (the same relative names)")->required();
    return [cmd, options]() -> int {
        if (!*cmd) return -1;
        std::error_code ec;
        if (!fs::is_directory(options->src, ec)) {
            std::cerr << "pennacrest-pack: " << options->src << ": not a folder\n";
            return 1;
        }
        std::vector<fs::path> sources;
        for (const auto& e : fs::recursive_directory_iterator(options->src, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") sources.push_back(e.path());
        // Directory iteration has no specified order; sorting keeps the messages in the same order
        // from run to run.
        std::sort(sources.begin(), sources.end());
        int failed = 0, written = 0, unchanged = 0;
        for (const fs::path& src : sources) {
            std::ifstream in(src, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            std::string error;
            std::shared_ptr<SkillData> data = SkillData::ParseReadable(text, error);
            if (!data) {
                std::cerr << "pennacrest-pack: " << src.string() << ": " << error << "\n";
                ++failed;
                continue;
            }
            const std::string bytes = data->ToText();
            // The path below SRC_DIR is kept: with SRC_DIR "in" and OUT_DIR "out", in/hero/a.json
            // becomes out/hero/a.json.
            const fs::path out = fs::path(options->out) / fs::relative(src, options->src);
            {
                // This block ends the reader's life before the file is replaced; a missing file
                // fails the test and gets written.
                std::ifstream before(out, std::ios::binary);
                if (before && std::string((std::istreambuf_iterator<char>(before)), {}) == bytes) {
                    ++unchanged;
                    continue;
                }
            }
            fs::create_directories(out.parent_path(), ec);
            // Same folder as the target, so the rename stays within one directory.
            const fs::path tmp = out.string() + ".tmp";
            {
                std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
                o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                if (!o) {
                    std::cerr << "pennacrest-pack: " << out.string() << ": cannot be written\n";
                    fs::remove(tmp, ec);
                    ++failed;
                    continue;
                }
            }
            fs::rename(tmp, out, ec);
            if (ec) {
                std::cerr << "pennacrest-pack: " << out.string() << ": cannot be written (" << ec.message() << ")\n";
                fs::remove(tmp, ec);
                ++failed;
                continue;
            }
            ++written;
        }
        // "refused" covers write and rename failures as well as sources that did not parse.
        std::cout << "skills: " << written << " written, " << unchanged << " unchanged, " << failed << " refused\n";
        // One failure is enough for exit code 1, even though the other files have been written.
        return failed ? 1 : 0;
    };
}
