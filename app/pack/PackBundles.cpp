/*
 * Runs the asset bundle build as a subcommand: the returned closure registers the framework types,
 * hands both folders to BuildAssetBundles and turns its report into console output and an exit
 * code.
 */
#include "app/pack/PackBundles.h"

#include <iostream>
#include <memory>

#include "app/framework/FrameworkSetup.h"
#include "engine/assets/BundleBuilder.h"

std::function<int()> AddBundlesCommand(CLI::App& app) {
    struct Options {
        std::string content, out;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("bundles", "Build the asset bundles, the manifest bundle and ResourceMap.json");
    cmd->add_option("CONTENT_DIR", options->content, "Folder with Assets/ and bundles.json")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("OUT_DIR", options->out, "Folder that receives the bundle files")->required();
    return [cmd, options]() -> int {
        // Not chosen: the negative value tells main to ask the next command.
        if (!*cmd) return -1;
        // The game's own types, so content checks refuse what the game's loaders refuse.
        RegisterFrameworkTypes();
        engine::BundleBuildReport report = engine::BuildAssetBundles(options->content, options->out);
        // Errors are printed before ok is looked at, so whatever the report lists is shown
        // whichever way the build ended.
        for (const auto& e : report.errors) std::cerr << "pennacrest-pack: " << e << "\n";
        if (!report.ok) return 1;
        std::cout << "pennacrest-pack: " << report.bundleAssets.size() << " bundles, " << report.assetCount << " assets -> "
                  << options->out << "\n";
        return 0;
    };
}
