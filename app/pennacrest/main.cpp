// The pennacrest program: boots a game folder headless, as a phone would.
#include "app/framework/GameHost.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

// Turns the command line into a HostOptions and hands it to RunGame, whose result becomes the exit
// code. Help, the version and a call without a subcommand end with 0, and a bad command line ends
// with 2, before the game is started.
int main(int argc, char** argv) {
    CLI::App app{"pennacrest: boots a game folder headless"};
    app.set_version_flag("--version", std::string("pennacrest ") + PENNACREST_VERSION);
    // Zero subcommands is allowed here so that a bare call reaches the help text below instead of
    // a parse error.
    app.require_subcommand(0, 1);

    // CLI11 writes into these members during app.parse, so the object must outlive the parse. An
    // option that is not given leaves its member at the HostOptions default.
    HostOptions options;
    std::string screen;
    CLI::App* run = app.add_subcommand("run", "Boot GAME_DIR and run its frames");
    run->add_option("game_dir", options.gameDir, "Game folder (Lua/, Resources/, StreamingAssets/, Scenes/)")
        ->required();
    run->add_option("args", options.scriptArgs, "Arguments for the scripts (after --), as the table `arg`");
    // Numeric options are read as text, so a bad value is answered with what was expected.
    std::string framesText, secondsText;
    auto* frames = run->add_option("--frames", framesText, "Run at most N frames")->type_name("N");
    // Only one limit may be given: --frames 60 together with --seconds 2 is a parse error and
    // exits with 2.
    run->add_option("--seconds", secondsText, "Run at most S seconds of game time")->type_name("S")->excludes(frames);
    run->add_flag("--realtime", options.realtime, "Sleep to the frame rate instead of simulating time");
    // Other names fail in the parse, so a value given here is one of the three by the time RunGame
    // sees it.
    run->add_option("--platform", options.platform, "Platform to run as")
        ->check(CLI::IsMember({"android", "ios", "desktop"}));
    run->add_flag("--editor", options.editor, "Run as inside the editor (no splash, 0.05 s start delay)");
    run->add_option("--screen", screen, "Screen size WxH (default 1080x1920)");
    run->add_option("--data", options.dataDir, "Persistent data root (default under $XDG_DATA_HOME/pennacrest)");
    run->add_option("--log-level", options.logLevel, "debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
    run->add_flag("--fail-on-error", options.failOnError, "Exit with 1 when an error was logged");
    run->add_option("--keys", options.keys, "Scripted key presses FRAME:KEY[:HOLD],...");
    run->add_option("--clicks", options.clicks, "Scripted pointer clicks FRAME:X,Y;... (pixels, origin bottom-left)");
    run->add_option("--drags", options.drags, "Scripted pointer drags FRAME:X1,Y1>X2,Y2[:N];... (down, N moves, up)");
    run->add_option("--snapshot", options.snapshot, "Write a PNG debug picture of the final frame (screen size) to FILE")
        ->type_name("FILE");
    run->add_option("--audio-capture", options.audioCapture,
                    "Mix the sound through the loopback output and write it as 16-bit stereo 48 kHz WAV to FILE")
        ->type_name("FILE");
    // The name is optional: --audio-device alone is accepted and asks for the default device.
    auto* device = run->add_option("--audio-device", options.audioDevice,
                                   "Play the sound on an output device (NAME, or the default one); needs --realtime")
                       ->type_name("[NAME]")
                       ->expected(0, 1);
    run->add_option("--sdk-scenario", options.sdkScenario,
                    "Answer the SDK's Java calls from a scripted scenario (JSON) instead of the neutral side")
        ->type_name("FILE");
    run->add_flag("--stage-times", options.stageTimes, "Print the mean cost of every frame stage at the end");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with 0; bad options are exit code 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    // Nothing was chosen, so the help goes to standard output and the call counts as a success.
    if (!*run) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    }
    std::string error;
    // Each text is converted only when it was given, so an absent limit keeps its default. The
    // converter fills error, which is printed below.
    if ((!framesText.empty() && !ParseFrameCount(framesText, options.frames, error)) ||
        (!secondsText.empty() && !ParseSeconds(secondsText, options.seconds, error))) {
        std::fprintf(stderr, "pennacrest: %s\n", error.c_str());
        return 2;
    }
    if (!screen.empty() && !ParseScreenSize(screen, options.screenWidth, options.screenHeight)) {
        std::fprintf(stderr, "pennacrest: --screen wants WxH, e.g. 1080x1920, not \"%s\"\n", screen.c_str());
        return 2;
    }
    // The device name cannot tell "not given" from "given without a name", so the number of
    // occurrences on the command line decides.
    options.useAudioDevice = device->count() > 0;
    return RunGame(options);
}
