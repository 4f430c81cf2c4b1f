#pragma once
// The one door between the game and the phone's platform code: the platform variant, the
// generic string channel to the application's own Java code, a few device queries and the
// analytics events. Main thread only.
#include "engine/log/EnumTable.h"
#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The event names handed to sdkCallBackDelegate, as the enumerator's name in text.
#define SDK_FUNC_TYPE_VALUES(x)                                                                                      \
    x(MXSDKGameLogin, ) x(MXSDKUserLogin, ) x(MXSDKLoginFacebook, ) x(MXSDKLoginApple, ) x(MXSDKLoginGoogle, )        \
        x(MXSDKHeartbeatCheck, ) x(MXSDKGetUserData, ) x(MXSDKUploadScore, ) x(MXSDKGetUserRank, )                   \
            x(MXSDKGetGameAnoncements, ) x(MXSDKGetActivitiesWithChannel, ) x(MXSDKConfigSync, )                     \
                x(MXSDKGetAppVersion, ) x(MXSDKInterstitialLoaded, ) x(MXSDKInterstitialFailed, )                    \
                    x(MXSDKBannerAdLoaded, ) x(MXSDKBannerAdFailed, ) x(MXSDKBannerBeClick, )                        \
                        x(MXSDKRewardedVideoLoaded, ) x(MXSDKRewardedVideoFailed, ) x(MXSDKRewardedVideoShow, )      \
                            x(MXSDKRewardedVideoClicked, ) x(MXSDKRewardedVideoReceived, )                           \
                                x(MXSDKRewardedVideoClosed, ) x(MXSDKHasRewardedVideoAd, ) x(MXSDKFeedBackSubmit, )
ENGINE_ENUM_DECLARE(SDKFuncType, SDK_FUNC_TYPE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::SDKFuncType, SDK_FUNC_TYPE_VALUES);
}

// What the scripts install to hear the SDK's answers: (event name, JSON text).
using SDKCallBack = std::function<void(const std::string& funcName, const std::string& json)>;

// Holds the installed SDKCallBack. Each answer calls it through a shared handle, so nothing is
// copied per answer and a callback may replace or clear the slot while it runs: the function
// running stays alive until it returns.
class SDKCallBackSlot {
public:
    SDKCallBackSlot& operator=(SDKCallBack f) {
        function_ = f ? std::make_shared<const SDKCallBack>(std::move(f)) : nullptr;
        return *this;
    }
    SDKCallBackSlot& operator=(std::nullptr_t) {
        function_.reset();
        return *this;
    }
    explicit operator bool() const { return function_ != nullptr; }
    template <class T>
    const T* target() const {
        return function_ ? function_->template target<T>() : nullptr;
    }
    // Calls the installed function, if any; what it throws reaches the caller.
    void Call(const std::string& funcName, const std::string& json) const {
        const std::shared_ptr<const SDKCallBack> running = function_;
        if (running) (*running)(funcName, json);
    }

private:
    std::shared_ptr<const SDKCallBack> function_;
};

class SDKInterface {
public:
    using FuncType = SDKFuncType;
    using SDKCallBack = ::SDKCallBack;
    // Events that arrive while it is empty are dropped without a log line.
    SDKCallBackSlot sdkCallBackDelegate;

    // Package of the application's own Java classes, for static calls.
    static constexpr const char* kJavaPackage = "com.HM.Hollowmere.";

    virtual ~SDKInterface() = default;

    // The platform's variant, made on first use from the engine's platform; it lives for the
    // whole process.
    static SDKInterface* GetInstance();
    // True only while no bridge exists yet.
    static bool Running();
    // Drops the bridge so that the next GetInstance makes the variant of the current platform.
    // For hosts and tests that switch platforms.
    static void ResetInstance();

    // Puts `str` on the clipboard; ClipboardText reads it back.
    static void CopyString(const std::string& str);
    static std::string ClipboardText();

    // Not used by the framework; scripts read and write it.
    static inline std::string packageName;

    // Analytics: "不带参数自定义事件  = " and the key as two log lines, then the event.
    static void CustomEvent(const std::string& key);
    // Sends the event named `key` with blanks turned into "_", carrying {lableKey: lableVaule}
    // when both are non-empty and no labels otherwise.
    static void CustomEvent(const std::string& key, const std::string& lableKey, const std::string& lableVaule);
    using Labels = std::map<std::string, std::string>;
    // Where analytics events go: the advertising and services SDK installs its sender here.
    // Without one, events are dropped after the log lines.
    using AnalyticsSender = std::function<void(const std::string& key, const Labels* labels)>;
    static void SetAnalyticsSender(AnalyticsSender sender);
    // Every key and value of the table as text; null does nothing.
    static void CustomEventByLuaTable(const std::string& key, const Labels* luaTable);
    static void StartLevel(const std::string& levelName);
    static void FinishLevel(const std::string& levelName);
    static void FailLevel(const std::string& levelName);

    // The overridable operations, declared in the order of their slots (variants override Init,
    // SDKCall and the untyped generic calls).

    // Initialises the SDK, then subscribes the response handlers (once per hub).
    virtual void Init();
    virtual void MXSDKHeartbeatCheck();
    virtual void MXSDKHeartbeatCheckResponseEvent(const std::string& s);
    virtual void MXSDKGetUserData(const std::string& archive, int archiveVersion);
    virtual void MXSDKGetUserDataResponseEvent(const std::string& s);
    virtual void MXSDKUploadScore(int score, const std::string& info, const std::string& rankingid);
    virtual void MXSDKUploadScoreResponseEvent(const std::string& s);
    virtual void MXSDKGetUserRank(const std::string& rankingid);
    virtual void MXSDKGetUserRankResponseEvent(const std::string& s);
    virtual void MXSDKBannerAdLoadedResponseEvent(const std::string& s, float height);
    virtual void MXSDKBannerAdFailedResponseEvent(const std::string& s, const std::string& second);
    virtual void MXSDKBannerBeClickResponseEvent(const std::string& s);
    virtual void MXSDKInterstitialLoadedResponseEvent(const std::string& s);
    virtual void MXSDKInterstitialFailedResponseEvent(const std::string& s, const std::string& second);
    virtual void MXSDKGetGameAnoncements(const std::string& channel, const std::string& version,
                                         const std::string& language);
    virtual void MXSDKMXSDKGetGameAnoncementsResponseEvent(const std::string& s);
    virtual void MXSDKGetActivitiesWithChannel(const std::string& channel, const std::string& language);
    virtual void MXSDKGetActivitiesWithChannelResponseEvent(const std::string& s);
    virtual void MXSDKConfigSync(const std::string& appVer, int lastVer);
    virtual void MXSDKConfigSyncResponseEvent(const std::string& s);
    virtual void MXSDKGetAppVersion(int channel);
    virtual void MXSDKGetAppVersionResponseEvent(const std::string& s);
    virtual void MXSDKFeedBackSubmitResponseEvent(const std::string& s);
    // Generic channel: a Java method of the current activity taking one JSON string.
    virtual void SDKCall(const std::string& funcName, const std::string& json);
    // The untyped form of SDKCall<T>; Java null when the variant has no Java side.
    virtual engine::JavaValue SDKCallValue(const std::string& funcName, const std::string& json);
    virtual void Login(const std::string& json) { SDKCall("login", json); }
    virtual void Logout(const std::string& json) { SDKCall("logout", json); }
    virtual void SwitchAccount(const std::string& json) { SDKCall("switchAccount", json); }
    virtual bool IsInitSuccess() { return SDKCall_Bool("IsInitSuccess", ""); }
    virtual void SendGameEvent(const std::string& json) { SDKCall("addGameEvent", json); }
    virtual std::optional<std::string> GetSDKInfo(const std::string& json) {
        return SDKCall_String("getSDKInfo", json);
    }
    virtual std::optional<std::string> GetIMEI(const std::string& json) { return SDKCall_String("getIMEI", json); }
    // The empty string on every platform.
    virtual std::string GetApplicationMation(const std::string& funcName, const std::string& json);
    virtual std::int64_t GetDiskFreeSpace(const std::string& path);
    // The untyped form of CallStatic<T>; Java null when the variant has no Java side.
    virtual engine::JavaValue CallStaticValue(const std::string& className, const std::string& funcName,
                                              const std::vector<engine::JavaValue>& args);
    // Which variant this is: "Android", "iOS" or "PC".
    virtual const char* VariantName() const { return "PC"; }

    // The rest of the SDK road: each forwards at once to the wrapper.
    void MXSDKLoginGoogle();
    void MXSDKLoginFacebook();
    void MXSDKLoginApple();
    void MXSDKGameLogin();
    void MXSDKUserLogin(const std::string& id, int type, const std::string& name, const std::string& icon);
    // Asks twice, with the same values: bottom centre, 50 high.
    void MXSDKLoadAndShowBannerAd();
    void MXSDKHideBannerAd();
    void MXSDKShowInterstitialAd();
    bool MXSDKHasRewardedVideoAd();
    void MXSDKLoadRewardedAd();
    void MXSDKShowRewardedVideoAd();
    void MXSDKShareText(const std::string& str);
    void MXSDKSetLocalNotification(int id, const std::string& title, const std::string& content, int delayTime);
    void MXSDKCancelLocalNotification(int id);
    void MXSDKCancelAllLocalNotification();
    void MXSDKFeedBackSubmit(const std::string& msg, const std::string& connect, const std::string& docInfo);
    // Subscribes the response handlers to the two hubs; a hub already subscribed is left as it is.
    void MXSDKRegisterAllEventCallBack();

    // The other response handlers: each forwards (event name, text) to sdkCallBackDelegate.
    void MXSDKGameLoginResponseEvent(const std::string& s);
    void MXSDKLoginResponseEvent(const std::string& s);
    void MXSDKLoginFacebookResponseEvent(const std::string& s);
    void MXSDKLoginAppleResponseEvent(const std::string& s);
    void MXSDKLoginGoogleResponseEvent(const std::string& s);
    void MXSDKRewardedVideoLoadedResponseEvent(const std::string& s);
    void MXSDKRewardedVideoFailedResponseEvent(const std::string& s, const std::string& second);
    void MXSDKRewardedVideoShowResponseEvent(const std::string& s);
    void MXSDKRewardedVideoClickedResponseEvent(const std::string& s);
    void MXSDKRewardedVideoReceivedRewardResponseEvent(const std::string& s, const std::string& second, float amount);
    void MXSDKRewardedVideoClosedResponseEvent(const std::string& s);
    // Not subscribed: forwards {"able": "1"} when `data` has an entry, else {"able": "0"}.
    void MXSDKHasRewardedVideoAdResponseEvent(const std::map<std::string, std::string>& data);

    template <class T>
    T SDKCall(const std::string& funcName, const std::string& json) {
        return engine::JavaResultAs<T>(SDKCallValue(funcName, json));
    }
    bool SDKCall_Bool(const std::string& funcName, const std::string& json) { return SDKCall<bool>(funcName, json); }
    float SDKCall_Float(const std::string& funcName, const std::string& json) {
        return SDKCall<float>(funcName, json);
    }
    int SDKCall_Int(const std::string& funcName, const std::string& json) {
        return SDKCall<std::int32_t>(funcName, json);
    }
    std::optional<std::string> SDKCall_String(const std::string& funcName, const std::string& json) {
        return SDKCall<std::optional<std::string>>(funcName, json);
    }
    // Folder of the Android expansion files.
    std::optional<std::string> GetObbPath() { return SDKCall_String("getObbPath", ""); }
    // Logs "当前权限信息" + the answer and returns it (so the empty string).
    std::string GetPermission(const std::string& permission);

    // A static method of the class kJavaPackage + className (Android); the default of T elsewhere.
    template <class T, class... A>
    T CallStatic(const std::string& className, const std::string& funcName, A&&... args) {
        return engine::JavaResultAs<T>(
            CallStaticValue(className, funcName, std::vector<engine::JavaValue>{engine::JavaValue(args)...}));
    }

private:
    void Forward(FuncType type, const std::string& text);
};

// Android: the generic channel reaches the current activity and the app's Java classes.
class SDKInterfaceAndriod : public SDKInterface {
public:
    using SDKInterface::SDKCall;
    void Init() override;
    void SDKCall(const std::string& funcName, const std::string& json) override;
    engine::JavaValue SDKCallValue(const std::string& funcName, const std::string& json) override;
    engine::JavaValue CallStaticValue(const std::string& className, const std::string& funcName,
                                      const std::vector<engine::JavaValue>& args) override;
    const char* VariantName() const override { return "Android"; }

    // Read once from the engine's player class and kept; null while it cannot be obtained.
    std::shared_ptr<engine::JavaObject> CurrentActivity();

private:
    std::shared_ptr<engine::JavaObject> _activity;
};

// iOS: no Java; every generic call is logged as an error.
class SDKInterfaceIOS : public SDKInterface {
public:
    using SDKInterface::SDKCall;
    void Init() override;
    void SDKCall(const std::string& funcName, const std::string& json) override;
    engine::JavaValue SDKCallValue(const std::string& funcName, const std::string& json) override;
    const char* VariantName() const override { return "iOS"; }
};

// Every other platform: generic calls do nothing.
class SDKInterfacePC : public SDKInterface {};
