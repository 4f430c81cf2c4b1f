// pennacrest-pack: the content tool that turns a game's content folder into what ships.
#include "app/pack/PackBundles.h"
#include "app/pack/PackCommands.h"

#include "engine/log/Debug.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: pennacrest-pack bundles CONTENT_DIR OUT_DIR\n"
    "       pennacrest-pack zip SRC_DIR OUT_DIR NAME [--block-mib N]\n"
    "       pennacrest-pack navmesh LEVEL.obj OUT.navmesh [--areas AREAS.json]\n"
    "       pennacrest-pack skills SRC_DIR OUT_DIR\n"
    "       pennacrest-pack animmap TEMPLATE OUT_DIR\n";

// CLI11 reports a missing or unknown subcommand as "A subcommand is required" or as
// unexpected arguments; say which word was wrong and what the subcommands are instead.
std::string UsageError(const CLI::App& app, const CLI::ParseError& e, int argc, char** argv) {
    // Only a subcommand or --help may come first, so a leading option is never one of ours.
    if (!app.get_subcommands().empty()) return e.what();
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) names.push_back(sub->get_name());
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    std::string first;
    for (int i = 1; i < argc && first.empty(); ++i)
        if (argv[i][0] != '-') first = argv[i];
    if (!first.empty()) return "unknown subcommand \"" + first + "\" (the subcommands are: " + list + ")";
    if (argc > 1) return "unknown option \"" + std::string(argv[1]) + "\" (the subcommands are: " + list + ")";
    return "a subcommand is required (one of: " + list + ")";
}

} // namespace

int main(int argc, char** argv) {
    engine::Debug::AddSink(std::make_shared<engine::ConsoleSink>(::isatty(STDERR_FILENO) != 0));
    CLI::App app{"pennacrest-pack: build the shipped content of a game folder"};
    app.require_subcommand(1);
    std::vector<std::function<int()>> commands = {AddZipCommand(app), AddBundlesCommand(app), AddNavMeshCommand(app),
                                                  AddSkillsCommand(app), AddAnimMapCommand(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Build scripts call this tool: a bad command line says what is wrong, how to call
        // it, and exits 2 like the other programs of the project.
        std::cerr << "pennacrest-pack: " << UsageError(app, e, argc, argv) << "\n"
                  << kUsage << "Run with --help for more information.\n";
        return 2;
    }
    for (auto& run : commands) {
        int rc = run();
        if (rc >= 0) return rc;
    }
    return 1;
}
