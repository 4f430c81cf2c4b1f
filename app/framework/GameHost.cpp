#include "app/framework/GameHost.h"

#include "app/framework/FrameworkSetup.h"
#include "engine/audio/AudioMixer.h"
#include "core/LuaConst.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugRenderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"
#include "sdk/ScriptedSdkSide.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

std::string DefaultDataDir(const std::string& gameName) {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "pennacrest" / gameName).string();
}

bool ParseScreenSize(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const char* end = text.data() + text.size();
    auto rw = std::from_chars(text.data(), text.data() + x, w);
    auto rh = std::from_chars(text.data() + x + 1, end, h);
    if (rw.ec != std::errc{} || rw.ptr != text.data() + x || rh.ec != std::errc{} || rh.ptr != end) return false;
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

bool ParseFrameCount(std::string_view text, int& frames, std::string& error) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (r.ptr != end || text.empty() || (r.ec != std::errc{} && r.ec != std::errc::result_out_of_range)) {
        error = fmt::format("--frames: expected a whole number of frames, got \"{}\"", text);
        return false;
    }
    if (r.ec == std::errc::result_out_of_range || value < 1 || value > std::numeric_limits<int>::max()) {
        error = fmt::format("--frames: expected a whole number of frames from 1 to {}, got \"{}\"",
                            std::numeric_limits<int>::max(), text);
        return false;
    }
    frames = static_cast<int>(value);
    return true;
}

bool ParseSeconds(std::string_view text, double& seconds, std::string& error) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (r.ptr != end || text.empty() || r.ec != std::errc{} || !std::isfinite(value)) {
        error = fmt::format("--seconds: expected a number of seconds, got \"{}\"", text);
        return false;
    }
    if (value <= 0.0) {
        error = fmt::format("--seconds: expected a number of seconds above 0, got \"{}\"", text);
        return false;
    }
    seconds = value;
    return true;
}

bool ValidateOptions(const HostOptions& options, std::string& error) {
    std::error_code ec;
    const fs::path game(options.gameDir);
    if (options.gameDir.empty() || !fs::is_directory(game, ec)) {
        error = fmt::format("no game folder at \"{}\"", options.gameDir);
        return false;
    }
    if (!fs::is_regular_file(game / "Scenes" / "Main.scene", ec)) {
        error = fmt::format("{} has no start scene Scenes/Main.scene", options.gameDir);
        return false;
    }
    if (options.platform != "android" && options.platform != "ios" && options.platform != "desktop") {
        error = fmt::format("unknown platform \"{}\" (android, ios or desktop)", options.platform);
        return false;
    }
    engine::LogLevel level;
    if (!engine::ParseLogLevel(options.logLevel, level)) {
        error = fmt::format("unknown log level \"{}\"", options.logLevel);
        return false;
    }
    if (options.screenWidth <= 0 || options.screenHeight <= 0) {
        error = "the screen needs a positive width and height";
        return false;
    }
    // A device plays at its own real-time pace: simulated frames would run ahead of it.
    if (options.useAudioDevice && !options.realtime) {
        error = "--audio-device needs --realtime";
        return false;
    }
    if (options.useAudioDevice && !options.audioCapture.empty()) {
        error = "--audio-device and --audio-capture exclude each other";
        return false;
    }
    if (!options.keys.empty()) {
        engine::ScriptedInput probe;
        std::string keyError;
        if (!probe.AddKeys(options.keys, keyError)) {
            error = "--keys: " + keyError;
            return false;
        }
    }
    if (!options.clicks.empty()) {
        engine::ScriptedInput probe;
        std::string clickError;
        if (!probe.AddClicks(options.clicks, clickError)) {
            error = "--clicks: " + clickError;
            return false;
        }
    }
    if (!options.drags.empty()) {
        engine::ScriptedInput probe;
        std::string dragError;
        if (!probe.AddDrags(options.drags, dragError)) {
            error = "--drags: " + dragError;
            return false;
        }
    }
    if (!options.sdkScenario.empty()) {
        std::string scenarioError;
        if (!ScriptedSdkSide::LoadScenario(options.sdkScenario, &scenarioError)) {
            error = "--sdk-scenario: " + scenarioError;
            return false;
        }
    }
    return true;
}

namespace {

void SetUpLog(const HostOptions& options) {
    engine::Debug::ClearSinks();
    const bool tty = isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
    engine::Debug::AddSink(std::make_shared<engine::ConsoleSink>(tty));
    engine::LogLevel level = engine::LogLevel::Info;
    engine::ParseLogLevel(options.logLevel, level);
    engine::Debug::SetMinLevel(level);
    engine::Debug::ResetErrorCount();
}

void SetUpPlatform(const HostOptions& options, const fs::path& game, const fs::path& data) {
    using engine::Application;
    using engine::RuntimePlatform;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    // The platform folder of the content: desktop runs read the Android content.
    std::string osDir = "Android";
    if (options.platform == "android") {
        platform = RuntimePlatform::Android;
    } else if (options.platform == "ios") {
        platform = RuntimePlatform::IPhonePlayer;
        osDir = "iOS";
    }
    // In the editor the platform is the editor's own; the target platform still picks the folder.
    if (options.editor) platform = RuntimePlatform::LinuxEditor;
    Application::SetPlatform(platform);
    Application::ResetQuit();
    Application::SetDataPath(game.string());
    // On an Android phone the packaged content is only reachable by URL (inside the package),
    // so the path there is a URL; elsewhere it is a folder.
    const std::string packaged = (game / "StreamingAssets").string();
    Application::SetStreamingAssetsPath(platform == RuntimePlatform::Android ? "file://" + packaged : packaged);
    Application::SetPersistentDataPath(data.string());
    Application::SetTemporaryCachePath((data / "Cache").string());
    LuaConst::osDir = osDir;

    engine::Screen::SetResolution(options.screenWidth, options.screenHeight, true);
}

// The final frame as a PNG. A file that cannot be written fails the run only under
// --fail-on-error; otherwise the picture is an extra and its loss a warning.
void WriteSnapshot(const HostOptions& options) {
    // The battle's top view keeps to the upper band; the panels take the lower one.
    engine::DebugRenderSettings settings;
    settings.viewBand = 0.45f;
    const engine::RenderImage image = engine::DebugRenderer::Paint(settings);
    std::string error;
    if (image.WritePng(options.snapshot, &error)) {
        engine::Debug::Log(fmt::format("pennacrest: snapshot written to {} ({}x{})", options.snapshot, image.width(),
                                       image.height()));
        return;
    }
    const std::string line = fmt::format("pennacrest: cannot write the snapshot {}: {}", options.snapshot, error);
    if (options.failOnError)
        engine::Debug::LogError(line);
    else
        engine::Debug::LogWarning(line);
}

// The mix of the whole run as a WAV; failures as for the snapshot.
void WriteAudioCapture(const HostOptions& options) {
    engine::AudioCaptureStats stats;
    std::string error;
    if (engine::AudioMixer::Current().WriteCapture(options.audioCapture, &stats, &error)) {
        engine::Debug::Log(fmt::format("pennacrest: audio capture written to {} ({:.2f} s, peak L {:.1f} dBFS, R {:.1f} dBFS)",
                                       options.audioCapture, stats.seconds, stats.peakLeftDb, stats.peakRightDb));
        return;
    }
    const std::string line = fmt::format("pennacrest: cannot write the audio capture {}: {}", options.audioCapture, error);
    if (options.failOnError)
        engine::Debug::LogError(line);
    else
        engine::Debug::LogWarning(line);
}

// The sound output the options ask for; the default is state only (no OpenAL at all).
void SetUpAudio(const HostOptions& options) {
    engine::AudioMixer& mixer = engine::AudioMixer::Current();
    if (!options.audioCapture.empty()) {
        // Loopback renders exactly each frame's time, so a simulated run gives the same mix.
        if (mixer.SetOutput(engine::AudioOutput::Loopback)) mixer.SetCapture(true);
    } else if (options.useAudioDevice) {
        mixer.SetOutput(engine::AudioOutput::Device, options.audioDevice);
    }
}

// The picture belongs to the last stage of the run's final frame, where the frame is complete.
class SnapshotStage {
public:
    explicit SnapshotStage(const HostOptions& options) : options_(options) {
        if (options.snapshot.empty()) return;
        engine::FrameSchedule::Add("Snapshot", engine::stage::Snapshot, [this] {
            if (taken_ || !engine::FrameDriver::IsLastFrameOfRun()) return;
            taken_ = true;
            WriteSnapshot(options_);
        });
    }
    // After the run: the picture of the frame that ended it, if the stage did not take it.
    void Finish() {
        if (!options_.snapshot.empty() && !taken_) WriteSnapshot(options_);
    }

private:
    const HostOptions& options_;
    bool taken_ = false;
};

// Mean cost of every stage, to stdout (asked for on the command line, so whatever the log level).
void PrintStageTimes(int frames, const std::vector<engine::StageInfo>& stages) {
    std::string text = fmt::format("pennacrest: stage times over {} frames (mean per run)\n", frames);
    for (const engine::StageInfo& s : stages)
        text += fmt::format("  {:<5}  {:<16} {:>9.4f} ms  x {}\n", s.fixed ? "fixed" : "frame", s.name,
                            s.meanSeconds() * 1000.0, s.runs);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int RunGame(const HostOptions& options) {
    SetUpLog(options);
    std::string error;
    if (!ValidateOptions(options, error)) {
        engine::Debug::LogError("pennacrest: " + error);
        return 2;
    }

    std::error_code ec;
    const fs::path game = fs::canonical(options.gameDir, ec);
    const std::string gameName = game.filename().string();
    const fs::path data = options.dataDir.empty() ? fs::path(DefaultDataDir(gameName)) : fs::absolute(options.dataDir);
    fs::create_directories(data, ec);
    if (ec) {
        engine::Debug::LogError(fmt::format("pennacrest: cannot create the data folder {}: {}", data.string(), ec.message()));
        return 2;
    }

    SetUpPlatform(options, game, data);
    LuaConst::luaDir = (game / "Lua").string();
    LuaConst::scriptArgs = options.scriptArgs;
    engine::Resources::SetRoot((game / "Resources").string());

    auto input = std::make_shared<engine::ScriptedInput>();
    if (!options.keys.empty()) input->AddKeys(options.keys, error);
    if (!options.clicks.empty()) input->AddClicks(options.clicks, error);
    if (!options.drags.empty()) input->AddDrags(options.drags, error);
    engine::Input::SetSource(input);
    // Installed before the framework, which then keeps it in place of the neutral side.
    if (!options.sdkScenario.empty()) {
        auto answers = ScriptedSdkSide::LoadScenario(options.sdkScenario, &error);
        if (!answers) {  // changed since the check
            engine::Debug::LogError("pennacrest: --sdk-scenario: " + error);
            return 2;
        }
        ScriptedSdkSide::Install(std::move(*answers), data.string());
    }

    SetupFramework();

    engine::FrameDriver::SetTimeMode(options.realtime ? engine::TimeMode::Realtime : engine::TimeMode::Simulated);
    // Simulated frames wait for background work through the jobs service's accounts (work
    // handed to the main thread among them), so the host registers nothing here.
    // Every Scenes/*.scene by its file name; "Main" is the start scene.
    engine::SceneManager::RegisterSceneFolder((game / "Scenes").string(), ".scene");
    SetUpAudio(options);
    engine::Debug::Log(fmt::format("pennacrest: {} as {}{}, screen {}x{}, data in {}", gameName, options.platform,
                                   options.editor ? " (editor)" : "", options.screenWidth, options.screenHeight,
                                   data.string()));
    SnapshotStage snapshot(options);
    engine::Debug::LogDebug("pennacrest: frame stages: " + engine::FrameSchedule::Describe());
    if (!engine::SceneManager::LoadScene("Main").IsValid()) {
        engine::Debug::LogError("pennacrest: the start scene did not load");
        engine::FrameDriver::Shutdown();
        return 2;
    }

    int frames = 0;
    const bool limited = options.frames > 0 || options.seconds > 0;
    if (options.frames > 0)
        frames = engine::FrameDriver::Run(options.frames);
    else
        frames = engine::FrameDriver::Run(options.seconds > 0 ? options.seconds : HostOptions::kDefaultSeconds);
    const bool quit = engine::Application::IsQuitRequested();
    if (!quit && !limited)
        engine::Debug::LogWarning(fmt::format(
            "pennacrest: the scripts did not quit within {} s; stopping (set --frames or --seconds)",
            HostOptions::kDefaultSeconds));
    const double elapsed = engine::Time::unscaledTimeAsDouble();

    snapshot.Finish();
    if (!options.audioCapture.empty()) WriteAudioCapture(options);
    // Read before the shutdown drops the world the schedule belongs to; printed after the
    // quit hooks, just before the last line.
    const std::vector<engine::StageInfo> stages = engine::FrameSchedule::Stages();
    engine::FrameDriver::Shutdown();
    if (options.stageTimes) PrintStageTimes(frames, stages);

    const std::size_t errors = engine::Debug::ErrorCount();
    engine::Debug::Log(fmt::format("pennacrest: {} frames, {:.2f} s {}, {}, {} error{}", frames, elapsed,
                                   options.realtime ? "real time" : "simulated",
                                   quit ? "quit by the scripts" : "frame limit reached", errors,
                                   errors == 1 ? "" : "s"));
    if (options.failOnError && errors > 0) return 1;
    // Application.Quit(code) from the scripts sets the exit code.
    return quit ? engine::Application::QuitExitCode() : 0;
}
