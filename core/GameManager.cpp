/*
 * Boots the framework and then drives its per-frame callback chains. Start runs the filled
 * subsystem slots, sets the resolution and schedules CheckBaseResource, which unpacks content if
 * needed and ends in StartLuaEngine, where a LuaClient is added to GameMain's object. The slots
 * and hooks live in one static Hooks object, separate from the GameManager instance, so they have
 * to be filled before the step that uses them; an empty one is skipped. Each boot stage leaves an
 * entry in the start record.
 */
#include "core/GameManager.h"

#include "core/GameHelper.h"
#include "core/GameMain.h"
#include "core/LuaClient.h"
#include "core/MainThreadActionQueue.h"
#include "core/Singleton.h"
#include "core/SplashUI.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace {

// Delays of the base-resource check after start-up, on unscaled time.
constexpr float kEditorCheckDelay = 0.05f;
constexpr float kDeviceCheckDelay = 1.5f;
// Portrait reference size of the interface, and its aspect (750 / 1334).
constexpr int kReferenceWidth = 750;
constexpr int kReferenceHeight = 1334;
constexpr float kReferenceAspect = 0.5622189f;

// Kept outside GameManager on purpose of lifetime: ResetInstance drops the callback chains but
// leaves these hooks filled, and ClearSteps does the reverse.
struct Hooks {
    // Indexed by the enum value, with Count as the array size, so a new step must be added before
    // Count to get a slot.
    std::array<GameManager::Step, static_cast<std::size_t>(GameManager::StartStep::Count)> start;
    std::array<GameManager::Step, static_cast<std::size_t>(GameManager::QuitStep::Count)> quit;
    GameManager::DecompressFunction decompress;
    std::function<void(float)> progressView;
    std::function<void(const std::string&)> customEvent;
    std::function<void(const std::string&)> versionRoot;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

void SendCustomEvent(const std::string& name) {
    if (TheHooks().customEvent) TheHooks().customEvent(name);
}

// Unscaled time lets the check fire even when the time scale is 0. The lambda captures no pointer
// and asks for the instance when it fires, so a ResetInstance in between leaves nothing dangling.
void ScheduleCheck(float delay) {
    engine::TweenManager::Get().DelayedCall(
        delay, [] { GameManager::GetInstance()->CheckBaseResource(); }, /*ignoreTimeScale=*/true);
}

} // namespace

GameManager* GameManager::GetInstance() { return Singleton<GameManager>::GetInstance(); }

void GameManager::ResetInstance() { Singleton<GameManager>::ResetInstance(nullptr); }

// Filling a slot again replaces the earlier function, and an empty function clears it. The
// bounds-checked at() throws std::out_of_range if Count itself is passed as a step.
void GameManager::SetStartStep(StartStep step, Step fn) { TheHooks().start.at(static_cast<std::size_t>(step)) = std::move(fn); }
void GameManager::SetQuitStep(QuitStep step, Step fn) { TheHooks().quit.at(static_cast<std::size_t>(step)) = std::move(fn); }
void GameManager::SetDecompressFunction(DecompressFunction fn) { TheHooks().decompress = std::move(fn); }
void GameManager::SetProgressView(std::function<void(float)> fn) { TheHooks().progressView = std::move(fn); }
void GameManager::SetCustomEvent(std::function<void(const std::string&)> fn) { TheHooks().customEvent = std::move(fn); }
void GameManager::SetVersionRootFunction(std::function<void(const std::string&)> fn) {
    TheHooks().versionRoot = std::move(fn);
}
void GameManager::ClearSteps() { TheHooks() = Hooks{}; }

void GameManager::RunQuitStep(QuitStep step) {
    const Step& fn = TheHooks().quit.at(static_cast<std::size_t>(step));
    if (fn) fn();
}

void GameManager::SetVersionRoot(const std::string& versionRoot) {
    if (TheHooks().versionRoot) TheHooks().versionRoot(versionRoot);
}

// These strings end up in the start record, which scripts and tests can read, so changing one
// changes what they see. Count, or a value outside the enum, falls through to "?".
const char* GameManager::StartStepName(StartStep step) {
    switch (step) {
    case StartStep::SDK: return "SDKInterface.Init";
    case StartStep::Paths: return "PathUtils.Init";
    case StartStep::Audio: return "AudioManager.Init";
    case StartStep::Network: return "NetworkManager.Init";
    case StartStep::Controllers: return "ControllerManager.Init";
    case StartStep::Skills: return "SkillManager.Init";
    case StartStep::RVO: return "RVOManager.Init";
    case StartStep::Count: break;
    }
    return "?";
}

void GameManager::Record(std::string step, std::string detail) {
    startRecord_.push_back({std::move(step), engine::Time::unscaledTimeAsDouble(), std::move(detail)});
}

// The entry is written after the function returns, so its time marks the end of the step. An empty
// slot, or one whose function throws, leaves no entry.
void GameManager::RunStartStep(StartStep step) {
    const Step& fn = TheHooks().start.at(static_cast<std::size_t>(step));
    if (!fn) return;
    fn();
    Record(StartStepName(step));
}

// The start-up sequence, strictly in this order.
void GameManager::Start() {
    // A repeated Start begins a fresh record instead of appending to the previous boot.
    startRecord_.clear();
    const bool editor = engine::Application::isEditor();

    // 1. The splash view, on a device.
    if (!editor) {
        const bool shown = SplashUI::GetInstance()->Open();
        Record("SplashUI.Open", shown ? "shown" : "not shown");
    }

    // 2. Full speed at 60 frames per second, also in the background, and the screen never sleeps.
    engine::Time::SetTimeScale(1.0f);
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetRunInBackground(true);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);

    // 3-9. The subsystems: platform bridge (with the "Init SDK" event), storage roots, audio,
    // server connection, unit registry, skills, crowds.
    RunStartStep(StartStep::SDK);
    RunStartStep(StartStep::Paths);
    RunStartStep(StartStep::Audio);
    RunStartStep(StartStep::Network);
    RunStartStep(StartStep::Controllers);
    RunStartStep(StartStep::Skills);
    RunStartStep(StartStep::RVO);

    // 10.
    SetResolution();

    // 11. Let the splash show before the (slow) unpacking and script start.
    const float delay = editor ? kEditorCheckDelay : kDeviceCheckDelay;
    // Start returns here with no script running yet; the rest of the boot continues from the
    // delayed call.
    ScheduleCheck(delay);
    Record("ScheduleCheckBaseResource", fmt::format("{:g} s", delay));
}

// Keeps one reference side fixed and stretches the other to the screen's aspect. For 1536 x 2048,
// r is 0.75, above the reference, so height stays 1334 and width is 0.75 * 1334 = 1000.5, cut to
// 1000. For 1080 x 2400, r is 0.45, so width stays 750 and height is 750 / 0.45 = 1666.67, cut to
// 1666.
GameManager::Resolution GameManager::ComputeResolution(int width, int height) {
    Resolution out;
    // Guards the divisions below. The caller gets width and height 0 with a camera scale of 1.
    if (width <= 0 || height <= 0) return out;
    // Single precision on purpose: the truncations below are defined on float results
    // (1080 x 2340 gives 1625, where double arithmetic would give 1624).
    const float r = static_cast<float>(width) / static_cast<float>(height);
    // An aspect equal to the reference takes the else branch, which fixes the width.
    if (r > kReferenceAspect) {
        out.height = kReferenceHeight;
        out.width = static_cast<int>(r * static_cast<float>(kReferenceHeight));
        // The scale is taken along the fixed side: 1334 / 2048 is about 0.651 for the first
        // example, and 750 / 1080 about 0.694 for the second.
        out.cameraScale = static_cast<float>(kReferenceHeight) / static_cast<float>(height);
        out.matchWidthOrHeight = 1.0f;
    } else {
        out.width = kReferenceWidth;
        out.height = static_cast<int>(static_cast<float>(kReferenceWidth) / r);
        out.cameraScale = static_cast<float>(kReferenceWidth) / static_cast<float>(width);
        out.matchWidthOrHeight = 0.0f;
    }
    return out;
}

void GameManager::SetResolution() {
    const int realWidth = engine::Screen::width();
    const int realHeight = engine::Screen::height();
    if (realWidth <= 0 || realHeight <= 0) {
        // A screen without size has no aspect; keep the current reference sizes.
        engine::Debug::LogWarning(fmt::format("SetResolution: screen size {}x{} ignored", realWidth, realHeight));
        Record("SetResolution", fmt::format("{}x{} ignored", realWidth, realHeight));
        return;
    }
    const Resolution r = ComputeResolution(realWidth, realHeight);
    // These four are static members, so the chosen sizes outlast ResetInstance.
    screenWidth = r.width;
    screenHeight = r.height;
    cameraScale = r.cameraScale;
    matchWidthOrHeight = r.matchWidthOrHeight;
    engine::Screen::SetResolution(screenWidth, screenHeight, true);
    Record("SetResolution", fmt::format("{}x{} -> {}x{}", realWidth, realHeight, screenWidth, screenHeight));
}

// Second half of the boot, reached through the delayed call. It ends in StartLuaEngine either
// directly or from the unpacking callback.
void GameManager::CheckBaseResource() {
    Record("CheckBaseResource");
    const bool editor = engine::Application::isEditor();
    if (!editor) {
        SplashUI::GetInstance()->Close();
        Record("SplashUI.Close");
    }
    GameMain* main = GameMain::Get();
    // Without a live GameMain this is false, which leads to StartLuaEngine and its error message
    // rather than to unpacking.
    const bool releaseResource = main && main->useReleaseResource;
    // Unpacking needs all three: release resources switched on, a device, and a filled decompress
    // hook. The editor skips it even with useReleaseResource set.
    if (!releaseResource || editor || !TheHooks().decompress) {
        // Nothing to unpack (or no unpacking wired into this build): the scripts start now.
        StartLuaEngine();
        return;
    }
    SendCustomEvent("Decompress Files!");
    Record("AssetsUtil.Decompress");
    // The scripts start only when the hook calls this function, so a decompressor that never calls
    // it holds the boot here.
    TheHooks().decompress([] {
        SendCustomEvent("Decompress Finish!");
        GameManager::GetInstance()->StartLuaEngine();
    });
}

// Uses the short 0.05 s delay on a device too, unlike Start, which waits 1.5 s there.
void GameManager::DelayedCheckBaseResource() { ScheduleCheck(kEditorCheckDelay); }

void GameManager::ShowProgress(float progres) {
    if (TheHooks().progressView) TheHooks().progressView(progres);
}

void GameManager::StartLuaEngine() {
    engine::Debug::Log("InitLuaEngine!");
    Record("InitLuaEngine");
    GameMain* main = GameMain::Get();
    if (!main) {
        engine::Debug::LogError("InitLuaEngine: no GameMain object to carry the script client");
        return;
    }
    // A second client would make a second main state and run Main again.
    if (main->gameObject()->GetComponent<LuaClient>()) {
        engine::Debug::LogWarning("InitLuaEngine: the script client is already running");
        return;
    }
    // GameMain's object is kept across scene loads, so the script client on it is kept too.
    main->gameObject()->AddComponent<LuaClient>();
}

void GameManager::OnDestory() { RunQuitStep(QuitStep::NetworkDestroy); }

// The order is fixed: the action queue is processed first, then the subscribers run, and keys are
// looked at last, so script code called for Escape runs after this frame's update chain.
void GameManager::OnUpdate() {
    MainThreadActionQueue::Process();
    if (updateDelegate) updateDelegate.Invoke();
    CheckKeys();
}

void GameManager::OnAfterUpdate() {
    if (afterUpdateDelegate) afterUpdateDelegate.Invoke();
}

void GameManager::OnFixedStep() {
    if (fixedStepDelegate) fixedStepDelegate.Invoke();
}

// The back and home keys, on Android devices and in the editor.
void GameManager::CheckKeys() {
    const bool handled = engine::Application::platform() == engine::RuntimePlatform::Android ||
                         engine::Application::isEditor();
    if (!handled) return;
    // Escape wins when both keys go down in one frame, because the return skips the Home test.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        GameHelper::CallLuaFunction("LuaGame.OnEscapeReleased", "");
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Home) && androidHomeDelegate) androidHomeDelegate.Invoke();
}
