#pragma once
// Start-up and per-frame driver of the framework. Every subsystem that needs per-frame,
// after-update or fixed-step time subscribes to one of the chains here.
#include "core/Callback.h"

#include <functional>
#include <string>
#include <vector>

class GameManager {
public:
    // Subsystems brought up by Start(), in their order. Their code lives in folders built after
    // core/, so each one fills its slot (see SetupFramework); an empty slot is skipped.
    enum class StartStep { SDK, Paths, Audio, Network, Controllers, Skills, RVO, Count };
    // Steps of the quit sequence that belong to later subsystems.
    enum class QuitStep { UpdateFinish, NetworkDestroy, Count };

    using Step = std::function<void()>;
    // Unpacks the packaged content and calls `finish` when done (on the main thread).
    using DecompressFunction = std::function<void(std::function<void()> finish)>;

    static GameManager* GetInstance();
    // Drops the instance (chains included); the next GetInstance makes a fresh one. For hosts and tests.
    static void ResetInstance();

    static void SetStartStep(StartStep step, Step fn);
    static void SetQuitStep(QuitStep step, Step fn);
    static void SetDecompressFunction(DecompressFunction fn);
    // Opens the decompression progress view if it is not open, then sets its progress.
    static void SetProgressView(std::function<void(float)> fn);
    // The analytics event channel of the platform bridge.
    static void SetCustomEvent(std::function<void(const std::string&)> fn);
    // Replaces the version root of the storage roots (editor only, from GameMain.versionRoot).
    static void SetVersionRootFunction(std::function<void(const std::string&)> fn);
    // Empties every slot and hook above.
    static void ClearSteps();

    // Runs one quit step's slot, if filled.
    static void RunQuitStep(QuitStep step);
    // Hands a new version root to the storage roots, if that hook is filled.
    static void SetVersionRoot(const std::string& versionRoot);

    // Name of a start step as the start record shows it ("NetworkManager.Init").
    static const char* StartStepName(StartStep step);

    void Start();
    void SetResolution();
    void CheckBaseResource();
    void DelayedCheckBaseResource();
    void ShowProgress(float progres);
    void OnDestory();

    void OnUpdate();
    void OnAfterUpdate();
    void OnFixedStep();

    void AddUpdateDelegate(const Callback<>& cb) { updateDelegate.Add(cb); }
    void RemoveUpdateDelegate(const Callback<>& cb) { updateDelegate.Remove(cb); }
    void AddAfterUpdateDelegate(const Callback<>& cb) { afterUpdateDelegate.Add(cb); }
    void RemoveAfterUpdateDelegate(const Callback<>& cb) { afterUpdateDelegate.Remove(cb); }
    void AddFixedStepDelegate(const Callback<>& cb) { fixedStepDelegate.Add(cb); }
    void RemoveFixedStepDelegate(const Callback<>& cb) { fixedStepDelegate.Remove(cb); }
    void AddAndroidHomeDelegate(const Callback<>& cb) { androidHomeDelegate.Add(cb); }
    void RemoveAndroidHomeDelegate(const Callback<>& cb) { androidHomeDelegate.Remove(cb); }

    // What Start() and the base-resource check did, in order, with the unscaled time of each
    // step: lets scripts and tests see the boot ("PathUtils.Init", "SetResolution", ...).
    struct StartRecord {
        std::string step;
        double time = 0.0;
        std::string detail;  // e.g. "1080x1920 -> 750x1334" for SetResolution
    };
    const std::vector<StartRecord>& GetStartRecord() const { return startRecord_; }

    Callback<> updateDelegate;
    Callback<> afterUpdateDelegate;
    Callback<> fixedStepDelegate;
    Callback<> androidHomeDelegate;

    static inline bool resourceCheck = false;
    static inline float cameraScale = 1.0f;
    static inline float matchWidthOrHeight = 0.0f;
    static inline int screenHeight = 1440;
    static inline int screenWidth = 0;

    // The reference sizes SetResolution picks for a screen of width x height.
    struct Resolution {
        int width = 0;
        int height = 0;
        float cameraScale = 1.0f;
        float matchWidthOrHeight = 0.0f;
    };
    static Resolution ComputeResolution(int width, int height);

private:
    void Record(std::string step, std::string detail = {});
    void RunStartStep(StartStep step);
    void StartLuaEngine();
    void CheckKeys();

    std::vector<StartRecord> startRecord_;
};
