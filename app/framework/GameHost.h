#pragma once
// Boots a game folder headless, as a phone would, and runs its frames:
//   GAME_DIR/Lua/               the scripts, "Main.lua" first
//   GAME_DIR/Resources/         built-in resources ("Update/SplashUI")
//   GAME_DIR/StreamingAssets/   the packaged content
//   GAME_DIR/Scenes/Main.scene  the start scene, with the GameMain object and the canvases
#include <string>
#include <string_view>
#include <vector>

struct HostOptions {
    std::string gameDir;
    // Frame limits: at most `frames` frames, or `seconds` of (simulated or real) time. With
    // neither, the run ends when the scripts quit, or after kDefaultSeconds.
    int frames = -1;
    double seconds = -1.0;
    bool realtime = false;
    std::string platform = "desktop";  // android | ios | desktop
    bool editor = false;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Persistent data root; empty means DefaultDataDir(<game name>).
    std::string dataDir;
    std::string logLevel = "info";
    bool failOnError = false;
    std::string keys;  // "FRAME:KEY[:HOLD],..."
    std::string clicks;  // "FRAME:X,Y;..." (screen pixels, origin bottom-left)
    std::string drags;   // "FRAME:X1,Y1>X2,Y2[:N];..." (down, N moves, up)
    std::vector<std::string> scriptArgs;
    std::string snapshot;  // PNG of the final frame, written before shutdown; empty for none
    // The whole mix through the loopback output, written as 16-bit stereo 48 kHz WAV at the
    // end; empty for none.
    std::string audioCapture;
    // Sound on a real output device (real time only); audioDevice names it, empty for the
    // default one.
    bool useAudioDevice = false;
    std::string audioDevice;
    bool stageTimes = false;  // print the mean cost of every frame stage at the end
    // A scripted SDK side's scenario (JSON) answering the SDK's Java calls instead of the
    // neutral side; empty for none.
    std::string sdkScenario;

    static constexpr double kDefaultSeconds = 60.0;
};

// $XDG_DATA_HOME/pennacrest/<game>, else ~/.local/share/pennacrest/<game>.
std::string DefaultDataDir(const std::string& gameName);
// "1080x1920" -> 1080, 1920. False for anything else (also zero or negative sizes).
bool ParseScreenSize(std::string_view text, int& width, int& height);
// The numeric options as typed on the command line. --frames: a whole number, at least 1;
// --seconds: a number above 0. False with `error` saying what was expected, e.g.
// `--frames: expected a whole number of frames, got "abc"`.
bool ParseFrameCount(std::string_view text, int& frames, std::string& error);
bool ParseSeconds(std::string_view text, double& seconds, std::string& error);
// Checks the options (folder layout, platform, log level, keys, clicks, drags, SDK scenario);
// false with `error` set.
bool ValidateOptions(const HostOptions& options, std::string& error);

// Runs the game and returns the exit code: 0, 1 when --fail-on-error saw an error, 2 when the
// game could not boot at all.
int RunGame(const HostOptions& options);
