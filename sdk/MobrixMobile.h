#pragma once
// The advertising, analytics and player-services SDK behind thin wrappers: static calls that
// forward each request to a static method of one of the SDK's Java classes (arguments in the
// order the SDK fixes, enumerations as their numbers), and the configuration they read from
// the settings asset. Off Android the editor variant answers instead: calls return at once,
// and the advertising flow is played back on the manager hub one frame at a time.
// Main thread.
#include "engine/log/EnumTable.h"
#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#define MOBRIX_AD_POSITION_VALUES(x)                                                                \
    x(TopLeft, = 0) x(TopCenter, = 1) x(TopRight, = 2) x(Centered, = 3) x(BottomLeft, = 4) \
        x(BottomCenter, = 5) x(BottomRight, = 6)
ENGINE_ENUM_DECLARE(AdPosition, MOBRIX_AD_POSITION_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::AdPosition, MOBRIX_AD_POSITION_VALUES);
}
// Banner height.
#define MOBRIX_AD_SIZE_VALUES(x) x(H_50, = 50) x(H_90, = 90) x(H_250, = 250) x(H_280, = 280)
ENGINE_ENUM_DECLARE(AdSize, MOBRIX_AD_SIZE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::AdSize, MOBRIX_AD_SIZE_VALUES);
}
// Leaderboard period.
#define MOBRIX_TIME_SPAN_VALUES(x) x(TIME_SPAN_DAILY, = 0) x(TIME_SPAN_WEEKLY, = 1) x(TIME_SPAN_ALL_TIME, = 2)
ENGINE_ENUM_DECLARE(TimeSpan, MOBRIX_TIME_SPAN_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::TimeSpan, MOBRIX_TIME_SPAN_VALUES);
}

// The SDK's Java classes.
namespace mobrix {
inline constexpr const char* kAdManager = "com.tarnwick.advert.TarnwickAdManager";
inline constexpr const char* kCore = "com.tarnwick.core.TarnwickSdk";
inline constexpr const char* kStatistics = "com.tarnwick.statistics.StatisticsManager";
inline constexpr const char* kNotification = "com.tarnwick.notification.local.NotificationUtil";
inline constexpr const char* kGoogleGame = "com.tarnwick.google.GoogleGameManager";
inline constexpr const char* kGoogleReview = "com.tarnwick.google.GoogleReviewManager";
inline constexpr const char* kLogin = "com.tarnwick.login.LoginActivity";
inline constexpr const char* kShare = "com.tarnwick.core.utils.ShareUtil";
inline constexpr const char* kWebView = "com.tarnwick.webview.WebViewUtil";
inline constexpr const char* kApi = "com.tarnwick.api.ApiManager";
inline constexpr const char* kPhoneUtils = "com.tarnwick.core.utils.PhoneUtils";

// Every static method the wrappers call, by class: whoever plays the Java side answers these.
struct JavaCall {
    const char* className;
    const char* method;
};
const std::vector<JavaCall>& AllJavaCalls();

// The scene objects of the two hubs.
inline constexpr const char* kManagerObject = "MobrixMobile";
inline constexpr const char* kServicesObject = "MobrixMobileServices";
} // namespace mobrix

// The settings asset "Resources/AdManagerSettings.json" (under Resources::root()). Ids, keys and
// the game secret live there, never in code; none of them is ever logged.
struct MobrixMobileContent {
    static constexpr const char* kFile = "Resources/AdManagerSettings.json";

    std::string storeChannel;
    std::string statisticsChannel;
    std::string adAppId;
    std::string statisticsAppId;
    std::string appsFlyerDevKey;
    std::string appsFlyerAppId;
    std::string facebookAppId;
    std::string facebookDisplayName;
    std::string gameId;
    std::string gameSecret;
    std::string servicesUrl;
    std::vector<std::string> bannerIds, interstIds, videoIds;
    double servicesTimeout = 0.0;
    double repeatTime = 0.0;
    std::string sdkKey;  // the advertising SDK's 22-character key

    // The advertising unit lists as one-line JSON: {"bannerIds":[..],"interstIds":[..],"videoIds":[..]}.
    std::string AdUnitsJson() const;

    // Parses the asset's text. Each problem (not JSON, not an object, a key missing or of the
    // wrong kind) is one error naming the file and the key; what is bad stays empty.
    static MobrixMobileContent Parse(const std::string& text);
    // Reads the asset; a missing file is one warning and every value empty.
    static MobrixMobileContent Load();
};

class MobrixMobileBase {
public:
    // Creates the scene objects "MobrixMobile" and "MobrixMobileServices" with their hubs unless
    // the hubs exist; both survive scene changes.
    static void InitManager();
    // "Mobrix->" + text, only while isDebug is set.
    static void MobrixLog(const std::string& text);
    static inline bool isDebug = false;
    // Apple sign-in is not wired in this SDK layer.
    static void _LoginUseAppleSign() {}
};

// Advertising, analytics, notifications, sign-in, sharing, feedback and Google Play games.
class MobrixMobileAndroid {
public:
    static inline const std::string PluginClass = mobrix::kAdManager;
    static inline const std::string TarnwickAdManagerClass = mobrix::kAdManager;
    static inline const std::string TarnwickClass = mobrix::kCore;
    static inline const std::string StatisticsClass = mobrix::kStatistics;
    static inline const std::string NotificationClass = mobrix::kNotification;
    static inline const std::string GoogleGameManagerClass = mobrix::kGoogleGame;

    // Reads the settings and initialises the SDK: "setRepeatTime", "initSdk" (activity, the
    // six values, key), "initApi" (game id, secret).
    static void InitializeSdk();
    static void InitializeSdk(const std::string& jsonAds, const std::string& facebookid,
                              const std::string& app_flyers_id, const std::string& umengId,
                              const std::string& umengChannel, const std::string& pk);

    static void _LoginUseGoogle();
    static void _LoginUseFacebook();
    static void _GameLogin(int type);
    static void _StartLevel(const std::string& name);
    static void _FinishLevel(const std::string& name);
    static void _FailLevel(const std::string& name);
    // Sends the map as JSON text, members sorted by key; no map sends "{}".
    static void _CustomEvent(const std::string& key, const std::map<std::string, std::string>* map);
    static void _LoadAndShowBannerAd(AdPosition position, AdSize size);
    static void _LoadAndShowBannerAd(AdPosition position) { _LoadAndShowBannerAd(position, AdSize::H_50); }
    static void _HideBannerAd();
    static void _ShowInterstitialAd();
    static void _LoadInterstitialAd();
    static void _LoadRewardedVideoAd();
    static void _LoadRewardedVideoAd(const std::string& adId);
    static void _ShowRewardedVideoAd();
    static void _ShowRewardedVideoAd(const std::string& adId);
    static bool _HasRewardedVideo();
    static void _SetLocalNotification(int id, const std::string& title, const std::string& content, int delayTime);
    static void _CancelLocalNotification(int id);
    static void _CancelAllLocalNotification();
    static void _ShareText(const std::string& text);
    static void _FeedBackSubmit(const std::string& msg, const std::string& connect, const std::string& docInfo);

    // Other calls of the wrapper (the bridge does not use them).
    static void _OpenHtml(const std::string& url);
    static void _ShowBBS();
    static void _ShowBBSEmail();
    static void _ShowGameRecommend();
    static void _CustomEventFacebook(const std::string& key, const std::string& json);
    static void _CustomEventFirebase(const std::string& key, const std::string& json);
    static void _CustomEventAf(const std::string& key, const std::string& json);
    static void _CustomEventUm(const std::string& key, const std::string& json);
    static void _RevokeAccess();
    static void _SetLoginConfig(const std::string& json);
    static void _SaveGame(const std::string& data, const std::string& name = "gamesave");
    static void _LoadGame(const std::string& name = "gamesave");
    static void _ShowLeaderboard(const std::string& leaderboardId, TimeSpan span);
    static void _SubmitScore(const std::string& leaderboardId, std::int64_t score);
    static void _LaunchReview();
    static void _JumpShare(const std::string& imagePath, const std::string& text);
    static void _OnPause();
    static void _OnResume();
    static void _SetDebug(bool debug);

    // The engine's current activity (null when it cannot be obtained).
    static engine::JavaValue Activity();
};

// The player services.
class MobrixMobileServicesAndroid {
public:
    static inline const std::string PluginClass = mobrix::kApi;

    static void _userLogin(const std::string& id, int type, const std::string& name, const std::string& icon);
    static void _userHeartbeat();
    static void _userSync(const std::string& archive, int archiveVersion);
    static void _userUploadScore(int score, const std::string& info, const std::string& rankingid);
    static void _userGetUserRank(const std::string& rankingid);
    static void _getGameAnoncementsWithChannel(const std::string& channel, const std::string& version,
                                               const std::string& language);
    static void _getActivitiesWithChannel(const std::string& channel, const std::string& language);
    static void _configSync(const std::string& appVer, int lastVer);
    static void _channelPayGetAppVersion(int channel);
};

// Device information.
class MobrixMobileUtilsAndroid {
public:
    static inline const std::string PhoneUtilsClass = mobrix::kPhoneUtils;

    static std::string GetNetworkType();
    static std::string GetDeviceId();
    static bool HasNotchScreen();
    static std::string GetSystemVersion();
    static void Restart();
    static std::string GetSimOperator();
    static std::string GetModel();
};
