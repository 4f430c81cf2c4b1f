// pennacrest-pack: the content tool that turns a game's content folder into what ships.
#include "app/pack/PackBundles.h"
#include "app/pack/PackCommands.h"

#include "engine/log/Debug.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    engine::Debug::AddSink(std::make_shared<engine::ConsoleSink>(::isatty(STDERR_FILENO) != 0));
    CLI::App app{"pennacrest-pack: build the shipped content of a game folder"};
    app.require_subcommand(1);
    std::vector<std::function<int()>> commands = {AddZipCommand(app), AddBundlesCommand(app)};
    CLI11_PARSE(app, argc, argv);
    for (auto& run : commands) {
        int rc = run();
        if (rc >= 0) return rc;
    }
    return 1;
}
