#pragma once
// The two event hubs: components on the scene objects "MobrixMobile" (advertising, sign-in,
// feedback) and "MobrixMobileServices" (player services). The Java side sends its answers to
// those objects by name (JavaBridge::SendMessage); each hub method takes the one string and
// raises its event. Both hubs survive scene changes, so a late reply still finds them.
#include "engine/core/Component.h"
#include "engine/core/Callback.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class MobrixMobileManger : public engine::Behaviour {
    ENGINE_OBJECT(MobrixMobileManger, engine::Behaviour)

    // The live hub, or null.
    static MobrixMobileManger* Instance();

    engine::Callback<std::string> MloginGameEvent;
    engine::Callback<std::string> MloginUseGoogleEvent;
    engine::Callback<std::string> MloginUseFacebookEvent;
    engine::Callback<std::string> MloginDidCompleteEvent;
    engine::Callback<std::string, float> MOnAdLoadedEvent;
    engine::Callback<std::string, std::string> MOnAdFailedEvent;
    engine::Callback<std::string> MOnAdClickedEvent;
    engine::Callback<std::string> MOnInterstitialLoadedEvent;
    engine::Callback<std::string, std::string> MOnInterstitialFailedEvent;
    engine::Callback<std::string> MOnInterstitialShownEvent;
    engine::Callback<std::string> MOnInterstitialClickedEvent;
    engine::Callback<std::string> MOnInterstitialDismissedEvent;
    engine::Callback<std::string> MOnRewardedVideoLoadedEvent;
    engine::Callback<std::string, std::string> MOnRewardedVideoFailedEvent;
    engine::Callback<std::string> MOnRewardedVideoShownEvent;
    engine::Callback<std::string> MOnRewardedVideoClickedEvent;
    engine::Callback<std::string, std::string, float> MOnRewardedVideoReceivedRewardEvent;
    engine::Callback<std::string> MOnRewardedVideoClosedEvent;
    engine::Callback<std::map<std::string, std::string>> MhasRewardedVideoEvent;
    engine::Callback<std::string> MfeedBackSubmitEvent;

    // The hub methods the Java side calls (both names of each advertising row, the sign-in,
    // "hasRewardedVideo" and "feedBackSubmitComplected"). False for any other name.
    bool ReceiveMessage(const std::string& method, const std::string& text) override;
    static const std::vector<std::string>& MethodNames();

    // Runs `run` once Time.frameCount has moved `frames` frames past the current one, in the
    // step tasks of that frame; the editor variant's one-frame delays.
    void RunLater(int frames, std::function<void()> run);
    std::size_t pendingCount() const { return later_.size(); }

    // The bridge subscribes once per hub however often it initialises.
    bool bridgeSubscribed = false;

    // Becomes Instance unless a live hub already is (Awake does it too).
    void BecomeInstance();
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    struct Later {
        int dueFrame;
        std::uint64_t order;
        std::function<void()> run;
    };
    bool Step();
    std::vector<Later> later_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t task_ = 0;
};

class MobrixMobileServicesManger : public engine::Behaviour {
    ENGINE_OBJECT(MobrixMobileServicesManger, engine::Behaviour)

    static MobrixMobileServicesManger* Instance();

    engine::Callback<std::string> UserLoginResponsesEvent;
    engine::Callback<std::string> UserSyncResponsesEvent;
    engine::Callback<std::string> UserHeartbeatResponsesEvent;
    engine::Callback<std::string> UserUploadScoreResponsesEvent;
    engine::Callback<std::string> UserGetUserRankResponsesEvent;
    engine::Callback<std::string> GameAnoncementsWithChannelEvent;
    engine::Callback<std::string> GetActivitiesWithChannelkEvent;
    engine::Callback<std::string> ConfigSyncResponsesEvent;
    engine::Callback<std::string> ChannelpayGetAppVersionResponsesEvent;
    engine::Callback<std::string> LoginStatusEvent;
    engine::Callback<std::string> MfeedBackSubmitEvent;

    bool ReceiveMessage(const std::string& method, const std::string& text) override;
    static const std::vector<std::string>& MethodNames();

    bool bridgeSubscribed = false;

    void BecomeInstance();
    void Awake() override;
    void OnDestroy() override;
};

void RegisterSdkTypes();
