// pennacrest-pack: the content tool that turns a game's content folder into what ships.
#include "app/pack/PackBundles.h"
#include "app/pack/PackCommands.h"

#include "engine/log/Debug.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: pennacrest-pack bundles CONTENT_DIR OUT_DIR\n"
    "       pennacrest-pack zip SRC_DIR OUT_DIR NAME [--block-mib N]\n";

} // namespace

int main(int argc, char** argv) {
    engine::Debug::AddSink(std::make_shared<engine::ConsoleSink>(::isatty(STDERR_FILENO) != 0));
    CLI::App app{"pennacrest-pack: build the shipped content of a game folder"};
    app.require_subcommand(1);
    std::vector<std::function<int()>> commands = {AddZipCommand(app), AddBundlesCommand(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Build scripts call this tool: a bad command line says what is wrong, how to call
        // it, and exits 2 like the other programs of the project.
        std::cerr << "pennacrest-pack: " << e.what() << "\n" << kUsage << "Run with --help for more information.\n";
        return 2;
    }
    for (auto& run : commands) {
        int rc = run();
        if (rc >= 0) return rc;
    }
    return 1;
}
