/*
 * Packs a content folder into zip archives through Zip::ZipAssets, then reads the resulting
 * zip.json back to judge and report the outcome. Both paths are made absolute and normalized
 * first, because the nesting check and the archive names depend on their form.
 */
#include "app/pack/PackCommands.h"

#include "engine/log/Debug.h"
#include "update/Zip.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

std::function<int()> AddZipCommand(CLI::App& app) {
    struct Options {
        std::string src, out, name;
        long long blockMiB = 30;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("zip", "Pack a content folder into archives of about 30 MiB and their zip.json");
    cmd->add_option("SRC_DIR", options->src, "Content folder to pack")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("OUT_DIR", options->out, "Folder that receives NAME1.zip, NAME2.zip, ... and zip.json")->required();
    cmd->add_option("NAME", options->name, "Archive name prefix")->required();
    cmd->add_option("--block-mib", options->blockMiB, "Uncompressed MiB after which the next file opens a new archive")
        ->check(CLI::Range(1LL, 1048576LL));
    return [cmd, options]() -> int {
        if (!*cmd) return -1;
        // Names inside the archives are relative to the source folder, separators forward.
        std::string src = fs::absolute(options->src).lexically_normal().generic_string();
        std::string out = fs::absolute(options->out).lexically_normal().generic_string();
        // The closing slash makes the prefix test below compare whole folder names: /data/pack2/
        // does not start with /data/pack/, while /data/pack/out/ does and is refused. Equal
        // folders are refused too.
        if (src.back() != '/') src += '/';
        if (out.back() != '/') out += '/';
        if (out.rfind(src, 0) == 0) {
            std::cerr << "pennacrest-pack: OUT_DIR must not lie inside SRC_DIR\n";
            return 2;
        }
        // Shared static state that has to be set before ZipAssets runs. The default of 30 MiB
        // gives 31457280 bytes.
        Zip::blockCellSize = options->blockMiB * 1024 * 1024;
        // The count before packing; any error logged during ZipAssets makes it differ afterwards.
        std::size_t errors = engine::Debug::ErrorCount();
        Zip::ZipAssets(src, out, options->name);
        auto list = ZipFileList::FromJson([&] {
            std::ifstream in(out + "zip.json");
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
        // Both tests matter: a zip.json left by an earlier run could still parse although this run
        // logged errors.
        if (!list || engine::Debug::ErrorCount() != errors) {
            std::cerr << "pennacrest-pack: packing failed\n";
            return 1;
        }
        std::cout << "packed " << list->allSize << " bytes into " << list->zipFiles.size() << " archive(s) in " << out
                  << "\n";
        return 0;
    };
}
