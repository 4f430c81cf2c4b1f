// The pennacrest program: boots a game folder headless, as a phone would.
#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"pennacrest: boots a game folder headless"};
    app.set_version_flag("--version", std::string("pennacrest ") + PENNACREST_VERSION);
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
