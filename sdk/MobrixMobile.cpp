/*
 * Gives the game one C++ function for each Java call of the mobile SDK and reads the settings the
 * SDK starts with. A wrapper first tests the platform; on Android the call goes through CallJava,
 * which makes the two hub objects if needed, calls the bridge and turns a Java error into a log
 * line and a null answer. Off Android the calls do nothing or return a default, except that the
 * interstitial and rewarded video calls raise the hub's events some frames later, so that game
 * code waiting for them goes on.
 */
#include "sdk/MobrixMobile.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "sdk/MobrixMobileManger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

using engine::Debug;
using engine::JavaBridge;
using engine::JavaValue;
using namespace mobrix;

namespace {

bool OnAndroid() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

// One static call of the SDK. A Java error is logged as an error naming the class and method
// and gives Java null: the game carries on without the answer.
JavaValue CallJava(const std::string& className, const char* method, std::vector<JavaValue> args = {}) {
    // The first use of the wrappers makes the hubs, so that whatever the call brings back has
    // its receiver.
    MobrixMobileBase::InitManager();
    // Only JavaException is caught; any other exception still reaches the caller.
    try {
        return JavaBridge::CallStatic(className, method, args);
    } catch (const engine::JavaException& e) {
        // Java null matches none of the types callers look for with get_if, so they fall back to
        // their defaults: an empty string or false.
        Debug::LogError(className + "." + method + ": " + e.what());
        return {};
    }
}

// A call that only exists on Android: off Android the editor variant does nothing.
void AndroidCall(const std::string& className, const char* method, std::vector<JavaValue> args = {}) {
    // The arguments are built before this test runs, so a caller that passes Activity() evaluates
    // it off Android as well.
    if (OnAndroid()) CallJava(className, method, std::move(args));
}

// An empty string stands for three cases a caller cannot tell apart: not on Android, a Java error
// or null, and an answer that is not a string.
std::string AndroidString(const char* method) {
    if (!OnAndroid()) return std::string();
    JavaValue v = CallJava(kPhoneUtils, method);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::string();
}

} // namespace

namespace mobrix {

// InstallDefaultJavaSide registers a neutral answer for each entry, so a static call added to the
// wrappers needs its class and method here too. Methods called on an object, such as
// loginSilently, are not listed; only the getInstance that supplies the object is. The list is
// built on first use and lives until the program ends, so the reference stays valid.
const std::vector<JavaCall>& AllJavaCalls() {
    static const std::vector<JavaCall> calls = {
        {kAdManager, "setRepeatTime"}, {kAdManager, "loadAndShowBannerAd"}, {kAdManager, "hideBannerAd"},
        {kAdManager, "showInterstitialAd"}, {kAdManager, "loadInterstitialAd"}, {kAdManager, "loadRewardedVideoAd"},
        {kAdManager, "showRewardedVideoAd"}, {kAdManager, "hasRewardedVideo"}, {kAdManager, "onMopubPause"},
        {kAdManager, "onMopubResume"}, {kCore, "initSdk"}, {kCore, "feedback"}, {kCore, "showbbs"},
        {kCore, "showbbsEmail"}, {kCore, "showGameRecommend"}, {kCore, "setDebug"},
        {kStatistics, "startLevel"}, {kStatistics, "finishLevel"}, {kStatistics, "failLevel"},
        {kStatistics, "customEvent"}, {kStatistics, "customEventFacebook"}, {kStatistics, "customEventFirebase"},
        {kStatistics, "customEventAf"}, {kStatistics, "customEventUm"},
        {kNotification, "SetLocalNotification"}, {kNotification, "CancelLocalNotification"},
        {kNotification, "CancelAllLocalNotification"}, {kGoogleGame, "getInstance"},
        {kGoogleReview, "launchReview"}, {kLogin, "jump"}, {kShare, "shareText"}, {kShare, "jumpShare"},
        {kWebView, "openHtml"}, {kApi, "initApi"}, {kApi, "userLogin"}, {kApi, "userHeartbeat"},
        {kApi, "userSync"}, {kApi, "userUploadScore"}, {kApi, "userGetUserRank"},
        {kApi, "gameAnoncementsWithChannel"}, {kApi, "getActivitiesWithChannel"}, {kApi, "configSync"},
        {kApi, "channelPayGetAppVersion"}, {kPhoneUtils, "getNetworkType"}, {kPhoneUtils, "getDeviceId"},
        {kPhoneUtils, "hasNotchScreen"}, {kPhoneUtils, "getSystemVersion"}, {kPhoneUtils, "restart"},
        {kPhoneUtils, "getSimOperator"}, {kPhoneUtils, "getModel"},
    };
    return calls;
}

} // namespace mobrix

// Settings

std::string MobrixMobileContent::AdUnitsJson() const {
    // The JSON library writes the keys in sorted order, and empty lists are still present: one
    // banner id "a" and nothing else gives {"bannerIds":["a"],"interstIds":[],"videoIds":[]}.
    return nlohmann::json{{"bannerIds", bannerIds}, {"interstIds", interstIds}, {"videoIds", videoIds}}.dump();
}

// Settings are returned whatever the text holds: a key that is missing or of the wrong type is
// logged and its field keeps its default, while the other keys are still read.
MobrixMobileContent MobrixMobileContent::Parse(const std::string& text) {
    MobrixMobileContent c;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which is tested next. Valid JSON that is not an object, such as [1], is refused by the same
    // test.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError(std::string(kFile) + ": not a JSON object; the SDK starts with empty settings");
        return c;
    }
    // Only logs; the callers decide whether to go on, so one run reports each faulty key and not
    // just the first.
    auto bad = [](const char* key, const char* kind) {
        Debug::LogError(std::string(kFile) + ": \"" + key + "\" missing or not " + kind);
    };
    // `out` is written only when the type fits, which is what keeps the default in place
    // otherwise.
    auto str = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            bad(key, "a string");
        else
            out = it->get<std::string>();
    };
    // Whole and fractional numbers both pass, so 30 is read as 30.0, but "30" in quotes is
    // reported as not a number.
    auto num = [&](const char* key, double& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number())
            bad(key, "a number");
        else
            out = it->get<double>();
    };
    str("storeChannel", c.storeChannel);
    str("statisticsChannel", c.statisticsChannel);
    str("adAppId", c.adAppId);
    str("statisticsAppId", c.statisticsAppId);
    str("appsFlyerDevKey", c.appsFlyerDevKey);
    str("appsFlyerAppId", c.appsFlyerAppId);
    str("facebookAppId", c.facebookAppId);
    str("facebookDisplayName", c.facebookDisplayName);
    str("gameId", c.gameId);
    str("gameSecret", c.gameSecret);
    str("servicesUrl", c.servicesUrl);
    num("servicesTimeout", c.servicesTimeout);
    num("repeatTime", c.repeatTime);
    str("sdkKey", c.sdkKey);
    // The lists sit one level deeper. Returning here keeps the settings read so far, leaves the
    // three lists empty and ensures that `list` below only uses `units` when it points at an
    // object.
    auto units = j.find("adUnits");
    if (units == j.end() || !units->is_object()) {
        bad("adUnits", "an object");
        return c;
    }
    auto list = [&](const char* key, std::vector<std::string>& out) {
        auto it = units->find(key);
        // A list is taken whole or not at all: ["a", 3] is refused and leaves the field empty,
        // while [] is accepted because all_of holds for no elements. The test against end() must
        // come first, since that iterator may not be dereferenced.
        const bool ok = it != units->end() && it->is_array() &&
                        std::all_of(it->begin(), it->end(), [](const nlohmann::json& e) { return e.is_string(); });
        if (!ok) {
            bad((std::string("adUnits.") + key).c_str(), "a list of strings");
            return;
        }
        for (const auto& e : *it) out.push_back(e.get<std::string>());
    };
    list("bannerIds", c.bannerIds);
    list("interstIds", c.interstIds);
    list("videoIds", c.videoIds);
    return c;
}

// Nothing is cached, so each call reads the file again. A missing file is only a warning, while
// one that cannot be parsed is logged as an error by Parse.
MobrixMobileContent MobrixMobileContent::Load() {
    const std::string path = engine::Resources::root() + "/AdManagerSettings.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A game without SDK settings still boots: the SDK starts with empty values.
        Debug::LogWarning(std::string(kFile) + ": not found; the SDK starts with empty settings");
        return {};
    }
    std::ostringstream text;
    // Takes in the whole file at once. An empty file gives empty text, which Parse rejects as not
    // being a JSON object.
    text << in.rdbuf();
    return Parse(text.str());
}

namespace {
// The editor variant raises a manager-hub event `frames` frames from now, if a hub is there then.
template <class... A>
void EditorRaise(int frames, engine::Callback<A...> MobrixMobileManger::*event, A... args) {
    // The hub is looked up twice, now to schedule the call and again when it runs, because it may
    // be gone by then; keeping the first pointer could leave it dangling. The arguments are
    // captured by copy, as the caller's temporaries no longer exist when the event is raised.
    MobrixMobileBase::InitManager();
    if (auto* hub = MobrixMobileManger::Instance())
        hub->RunLater(frames, [event, args...] {
            if (auto* h = MobrixMobileManger::Instance()) (h->*event).Invoke(args...);
        });
}
} // namespace

// Base

void MobrixMobileBase::InitManager() {
    // The two hubs are tested separately, so a lost one is made again without touching the other.
    // Once both exist the function does nothing, which is why CallJava can run it before every
    // call.
    if (!MobrixMobileManger::Instance()) {
        auto go = engine::GameObject::Create(kManagerObject);
        go->AddComponent<MobrixMobileManger>()->BecomeInstance();
        // Keeps the hub through scene changes, so that an answer arriving after a new scene has
        // loaded still finds it.
        engine::Object::DontDestroyOnLoad(go.get());
    }
    if (!MobrixMobileServicesManger::Instance()) {
        auto go = engine::GameObject::Create(kServicesObject);
        go->AddComponent<MobrixMobileServicesManger>()->BecomeInstance();
        engine::Object::DontDestroyOnLoad(go.get());
    }
}

void MobrixMobileBase::MobrixLog(const std::string& text) {
    // Silent unless isDebug is set; the text "x" is logged as "Mobrix->x".
    if (isDebug) Debug::Log("Mobrix->" + text);
}

// Advertising and analytics

JavaValue MobrixMobileAndroid::Activity() {
    // Wrappers evaluate this as an argument before the platform is tested, so where no activity is
    // registered it must neither throw nor log. It gives Java null instead.
    try {
        return JavaBridge::GetStatic(engine::kJavaPlayerClass, "currentActivity");
    } catch (const engine::JavaException&) {
        return {};
    }
}

namespace {
// Both InitializeSdk versions end here. The caller supplies the ad units and the analytics values,
// while repeatTime, sdkKey, gameId and gameSecret are taken from the settings in either case.
void InitializeWith(const MobrixMobileContent& c, const std::string& jsonAds, const std::string& facebookid,
                    const std::string& app_flyers_id, const std::string& umengId, const std::string& umengChannel,
                    const std::string& pk) {
    // The hubs are made before the platform test, so they also exist off Android, where the rest
    // is skipped.
    MobrixMobileBase::InitManager();
    if (!OnAndroid()) return;
    // Each call catches its own Java error, so a failing one does not keep the following ones from
    // being made.
    CallJava(MobrixMobileAndroid::TarnwickAdManagerClass, "setRepeatTime", {c.repeatTime});
    // All eight values the SDK's initialisation takes, from this one place.
    CallJava(MobrixMobileAndroid::TarnwickClass, "initSdk",
             {MobrixMobileAndroid::Activity(), jsonAds, facebookid, app_flyers_id, umengId, umengChannel, pk, c.sdkKey});
    CallJava(MobrixMobileServicesAndroid::PluginClass, "initApi", {c.gameId, c.gameSecret});
}
} // namespace

// The settings' names differ from the parameters they fill: appsFlyerDevKey goes in as
// app_flyers_id, statisticsAppId as umengId and statisticsChannel as umengChannel. All are
// strings, so the compiler would not notice a swapped pair.
void MobrixMobileAndroid::InitializeSdk() {
    const MobrixMobileContent c = MobrixMobileContent::Load();
    const std::string ads = c.AdUnitsJson();
    // The package name is what the SDK's "pk" expects.
    InitializeWith(c, ads, c.facebookAppId, c.appsFlyerDevKey, c.statisticsAppId, c.statisticsChannel,
                   engine::Application::identifier());
    Debug::Log("json字符串的值" + ads);
}

void MobrixMobileAndroid::InitializeSdk(const std::string& jsonAds, const std::string& facebookid,
                                        const std::string& app_flyers_id, const std::string& umengId,
                                        const std::string& umengChannel, const std::string& pk) {
    // The settings file is loaded even though the caller passes its own values, because
    // InitializeWith takes the remaining ones from it.
    InitializeWith(MobrixMobileContent::Load(), jsonAds, facebookid, app_flyers_id, umengId, umengChannel, pk);
}

// One Java method serves both logins and tells them apart by the number: 1 for Google, 0 for
// Facebook. The explicit std::int32_t makes the value a Java int.
void MobrixMobileAndroid::_LoginUseGoogle() { AndroidCall(kLogin, "jump", {Activity(), std::int32_t{1}}); }
void MobrixMobileAndroid::_LoginUseFacebook() { AndroidCall(kLogin, "jump", {Activity(), std::int32_t{0}}); }

// Takes two steps: the static getInstance gives the manager object, then loginSilently is called
// on that object.
void MobrixMobileAndroid::_GameLogin(int type) {
    if (!OnAndroid()) return;
    JavaValue instance = CallJava(GoogleGameManagerClass, "getInstance");
    auto* object = std::get_if<std::shared_ptr<engine::JavaObject>>(&instance);
    // Two cases are caught here: an answer that is not an object, as after a Java error, and an
    // object pointer that is empty.
    if (!object || !*object) {
        Debug::LogError(GoogleGameManagerClass + ".getInstance: no instance");
        return;
    }
    // This call goes straight to the object and not through CallJava, so it needs its own catch to
    // keep a Java error from reaching the game.
    try {
        (*object)->Call("loginSilently", {Activity(), std::int32_t{type}});
    } catch (const engine::JavaException& e) {
        Debug::LogError(GoogleGameManagerClass + ".loginSilently: " + e.what());
    }
}

// The log line shows that the call was attempted, not that it worked, since CallJava has already
// dealt with any Java error. The same holds for the other two level calls.
void MobrixMobileAndroid::_StartLevel(const std::string& name) {
    if (!OnAndroid()) return;
    CallJava(StatisticsClass, "startLevel", {name});
    Debug::Log("_StartLevel");
}
void MobrixMobileAndroid::_FinishLevel(const std::string& name) {
    if (!OnAndroid()) return;
    CallJava(StatisticsClass, "finishLevel", {name});
    Debug::Log("_FinishLevel");
}
void MobrixMobileAndroid::_FailLevel(const std::string& name) {
    if (!OnAndroid()) return;
    CallJava(StatisticsClass, "failLevel", {name});
    Debug::Log("_FailLevel");
}

// A null `map` is allowed and sends "{}", the same as an empty one. Labels b=2 and a=1 are sent as
// {"a":"1","b":"2"}, with the values kept as strings.
void MobrixMobileAndroid::_CustomEvent(const std::string& key, const std::map<std::string, std::string>* map) {
    if (!OnAndroid()) return;
    // std::map keeps the members sorted by key, so the text is the same for the same labels.
    const std::string json = map ? nlohmann::json(*map).dump() : std::string("{}");
    CallJava(StatisticsClass, "customEvent", {key, json});
    Debug::Log("_CustomEvent--" + key);
}

// The log line comes before the platform test and so appears everywhere. Java gets the enums as
// plain numbers, so renumbering AdPosition or AdSize would change what it is told.
void MobrixMobileAndroid::_LoadAndShowBannerAd(AdPosition position, AdSize size) {
    Debug::Log("_LoadAndShowBannerAd--" + std::string(engine::EnumName(position)));
    AndroidCall(PluginClass, "loadAndShowBannerAd",
                {static_cast<std::int32_t>(position), static_cast<std::int32_t>(size)});
}

void MobrixMobileAndroid::_HideBannerAd() { AndroidCall(PluginClass, "hideBannerAd"); }

void MobrixMobileAndroid::_ShowInterstitialAd() {
    if (OnAndroid()) {
        CallJava(PluginClass, "showInterstitialAd");
        Debug::Log("_ShowInterstitialAd");
        return;
    }
    Debug::Log("_ShowInterstitialAd");
    // Stands in for an ad that is shown in the next frame and dismissed in the one after, so game
    // code that waits for the dismissal carries on.
    EditorRaise(1, &MobrixMobileManger::MOnInterstitialShownEvent, std::string());
    EditorRaise(2, &MobrixMobileManger::MOnInterstitialDismissedEvent, std::string());
}

void MobrixMobileAndroid::_LoadInterstitialAd() {
    if (OnAndroid()) {
        CallJava(PluginClass, "loadInterstitialAd");
        return;
    }
    Debug::Log("_LoadInterstitialAd");
    // Raised a frame later and not during the call, so a listener added right after the call still
    // hears it. The text is just this method's name.
    EditorRaise(1, &MobrixMobileManger::MOnInterstitialLoadedEvent, std::string("_LoadInterstitialAd"));
}

void MobrixMobileAndroid::_LoadRewardedVideoAd() {
    if (OnAndroid()) {
        CallJava(PluginClass, "loadRewardedVideoAd");
        return;
    }
    Debug::Log("_LoadRewardedVideoAd");
    EditorRaise(1, &MobrixMobileManger::MOnRewardedVideoLoadedEvent, std::string("_LoadRewardedVideoAd"));
}

// Off Android the id is dropped and the version without arguments is used, which takes its own
// editor branch.
void MobrixMobileAndroid::_LoadRewardedVideoAd(const std::string& adId) {
    if (OnAndroid()) {
        CallJava(PluginClass, "loadRewardedVideoAd", {adId});
        return;
    }
    _LoadRewardedVideoAd();
}

namespace {
// Plays a whole successful viewing: shown after one frame, then reward and closed after two. No
// path here closes the video without a reward.
void EditorShowRewardedVideo() {
    Debug::Log("_ShowRewardedVideoAd");
    // Reward then closed, both in the second frame: RunLater keeps the order of its calls.
    EditorRaise(1, &MobrixMobileManger::MOnRewardedVideoShownEvent, std::string());
    // The argument types must match the event's exactly, as EditorRaise deduces them from both: a
    // plain "" for std::string() or 1.0 for 1.0f would not compile.
    EditorRaise(2, &MobrixMobileManger::MOnRewardedVideoReceivedRewardEvent, std::string(), std::string(), 1.0f);
    EditorRaise(2, &MobrixMobileManger::MOnRewardedVideoClosedEvent, std::string());
}
} // namespace

void MobrixMobileAndroid::_ShowRewardedVideoAd() {
    if (OnAndroid())
        CallJava(PluginClass, "showRewardedVideoAd");
    else
        EditorShowRewardedVideo();
}

void MobrixMobileAndroid::_ShowRewardedVideoAd(const std::string& adId) {
    if (OnAndroid())
        CallJava(PluginClass, "showRewardedVideoAd", {adId});
    else
        EditorShowRewardedVideo();
}

// Off Android a video is always reported as ready, which fits the simulated viewing above. On
// Android a Java error or an answer that is not a boolean counts as no video.
bool MobrixMobileAndroid::_HasRewardedVideo() {
    if (!OnAndroid()) return true;
    JavaValue v = CallJava(PluginClass, "hasRewardedVideo");
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return false;
}

void MobrixMobileAndroid::_SetLocalNotification(int id, const std::string& title, const std::string& content,
                                                int delayTime) {
    // Both numbers go to Java as given; no unit is converted and no range is tested here.
    AndroidCall(NotificationClass, "SetLocalNotification",
                {std::int32_t{id}, title, content, std::int32_t{delayTime}});
}
void MobrixMobileAndroid::_CancelLocalNotification(int id) {
    AndroidCall(NotificationClass, "CancelLocalNotification", {std::int32_t{id}});
}
void MobrixMobileAndroid::_CancelAllLocalNotification() { AndroidCall(NotificationClass, "CancelAllLocalNotification"); }
void MobrixMobileAndroid::_ShareText(const std::string& text) { AndroidCall(kShare, "shareText", {Activity(), text}); }
void MobrixMobileAndroid::_FeedBackSubmit(const std::string& msg, const std::string& connect,
                                          const std::string& docInfo) {
    AndroidCall(TarnwickClass, "feedback", {msg, connect, docInfo});
}

// Other calls
void MobrixMobileAndroid::_OpenHtml(const std::string& url) { AndroidCall(kWebView, "openHtml", {Activity(), url}); }
void MobrixMobileAndroid::_ShowBBS() { AndroidCall(TarnwickClass, "showbbs", {Activity()}); }
void MobrixMobileAndroid::_ShowBBSEmail() { AndroidCall(TarnwickClass, "showbbsEmail", {Activity()}); }
void MobrixMobileAndroid::_ShowGameRecommend() { AndroidCall(TarnwickClass, "showGameRecommend", {Activity()}); }
// The caller supplies finished JSON text here and in the next three, which is passed on as it is;
// only _CustomEvent builds it from a map.
void MobrixMobileAndroid::_CustomEventFacebook(const std::string& key, const std::string& json) {
    AndroidCall(StatisticsClass, "customEventFacebook", {key, json});
}
void MobrixMobileAndroid::_CustomEventFirebase(const std::string& key, const std::string& json) {
    AndroidCall(StatisticsClass, "customEventFirebase", {key, json});
}
void MobrixMobileAndroid::_CustomEventAf(const std::string& key, const std::string& json) {
    AndroidCall(StatisticsClass, "customEventAf", {key, json});
}
void MobrixMobileAndroid::_CustomEventUm(const std::string& key, const std::string& json) {
    AndroidCall(StatisticsClass, "customEventUm", {key, json});
}

namespace {
// Google Play games calls go to the manager's instance.
void GoogleGameCall(const char* method, std::vector<JavaValue> args) {
    // The arguments, including any Activity(), are already built at this point, as in AndroidCall.
    if (!OnAndroid()) return;
    JavaValue instance = CallJava(mobrix::kGoogleGame, "getInstance");
    auto* object = std::get_if<std::shared_ptr<engine::JavaObject>>(&instance);
    // Unlike _GameLogin, a missing instance ends the call without a message of its own; if
    // getInstance threw, CallJava has already logged that.
    if (!object || !*object) return;
    try {
        (*object)->Call(method, args);
    } catch (const engine::JavaException& e) {
        Debug::LogError(std::string(mobrix::kGoogleGame) + "." + method + ": " + e.what());
    }
}
} // namespace

void MobrixMobileAndroid::_RevokeAccess() { GoogleGameCall("revokeAccess", {Activity()}); }
void MobrixMobileAndroid::_SetLoginConfig(const std::string& json) { GoogleGameCall("setLoginConfig", {json}); }
// Java takes the name before the data, the reverse of this function's parameters. Both are
// strings, so a mix-up would compile.
void MobrixMobileAndroid::_SaveGame(const std::string& data, const std::string& name) {
    GoogleGameCall("saveGame", {Activity(), name, data});
}
void MobrixMobileAndroid::_LoadGame(const std::string& name) { GoogleGameCall("loadGame", {Activity(), name}); }
// The span is sent as its number, so the values of TimeSpan must stay in step with the Java side.
void MobrixMobileAndroid::_ShowLeaderboard(const std::string& leaderboardId, TimeSpan span) {
    GoogleGameCall("showLeaderboard", {Activity(), leaderboardId, static_cast<std::int32_t>(span)});
}
// The score stays a 64-bit value and is not narrowed to an int like the other numbers sent from
// here.
void MobrixMobileAndroid::_SubmitScore(const std::string& leaderboardId, std::int64_t score) {
    GoogleGameCall("submitScore", {Activity(), leaderboardId, score});
}
void MobrixMobileAndroid::_LaunchReview() { AndroidCall(mobrix::kGoogleReview, "launchReview", {Activity()}); }
void MobrixMobileAndroid::_JumpShare(const std::string& imagePath, const std::string& text) {
    AndroidCall(kShare, "jumpShare", {Activity(), imagePath, text});
}
void MobrixMobileAndroid::_OnPause() { AndroidCall(PluginClass, "onMopubPause"); }
void MobrixMobileAndroid::_OnResume() { AndroidCall(PluginClass, "onMopubResume"); }
// Switches debugging on the Java side only; isDebug, which controls MobrixLog, is not changed.
void MobrixMobileAndroid::_SetDebug(bool debug) { AndroidCall(TarnwickClass, "setDebug", {debug}); }

// Player services

void MobrixMobileServicesAndroid::_userLogin(const std::string& id, int type, const std::string& name,
                                             const std::string& icon) {
    // PluginClass in these functions is the services class's own constant, the one initApi was
    // called on, and not the advertising one of the same name. AndroidCall drops whatever Java
    // returns, so none of these wrappers can report a result to its caller.
    AndroidCall(PluginClass, "userLogin", {id, std::int32_t{type}, name, icon});
}
void MobrixMobileServicesAndroid::_userHeartbeat() { AndroidCall(PluginClass, "userHeartbeat"); }
void MobrixMobileServicesAndroid::_userSync(const std::string& archive, int archiveVersion) {
    AndroidCall(PluginClass, "userSync", {archive, std::int32_t{archiveVersion}});
}
void MobrixMobileServicesAndroid::_userUploadScore(int score, const std::string& info, const std::string& rankingid) {
    AndroidCall(PluginClass, "userUploadScore", {std::int32_t{score}, info, rankingid});
}
void MobrixMobileServicesAndroid::_userGetUserRank(const std::string& rankingid) {
    AndroidCall(PluginClass, "userGetUserRank", {rankingid});
}
void MobrixMobileServicesAndroid::_getGameAnoncementsWithChannel(const std::string& channel,
                                                                 const std::string& version,
                                                                 const std::string& language) {
    // Java finds the method by this exact text, so the odd spelling must stay as it is, here and
    // in AllJavaCalls.
    AndroidCall(PluginClass, "gameAnoncementsWithChannel", {channel, version, language});
}
void MobrixMobileServicesAndroid::_getActivitiesWithChannel(const std::string& channel, const std::string& language) {
    AndroidCall(PluginClass, "getActivitiesWithChannel", {channel, language});
}
void MobrixMobileServicesAndroid::_configSync(const std::string& appVer, int lastVer) {
    AndroidCall(PluginClass, "configSync", {appVer, std::int32_t{lastVer}});
}
void MobrixMobileServicesAndroid::_channelPayGetAppVersion(int channel) {
    // The channel is a number in this call, while the two calls above that take a channel send it
    // as a string.
    AndroidCall(PluginClass, "channelPayGetAppVersion", {std::int32_t{channel}});
}

// Device information

std::string MobrixMobileUtilsAndroid::GetNetworkType() { return AndroidString("getNetworkType"); }
std::string MobrixMobileUtilsAndroid::GetDeviceId() { return AndroidString("getDeviceId"); }
bool MobrixMobileUtilsAndroid::HasNotchScreen() {
    // False covers being off Android as well as a failed call, so false does not prove that the
    // screen has no notch.
    if (!OnAndroid()) return false;
    JavaValue v = CallJava(kPhoneUtils, "hasNotchScreen");
    auto* b = std::get_if<bool>(&v);
    // The pointer is null when the answer is not a boolean, so it must be tested before it is
    // read.
    return b && *b;
}
std::string MobrixMobileUtilsAndroid::GetSystemVersion() { return AndroidString("getSystemVersion"); }
// Does nothing off Android. This goes to the SDK's own restart method, a different route from
// GameHelperPlatform::StopGame.
void MobrixMobileUtilsAndroid::Restart() { AndroidCall(kPhoneUtils, "restart", {MobrixMobileAndroid::Activity()}); }
std::string MobrixMobileUtilsAndroid::GetSimOperator() { return AndroidString("getSimOperator"); }
std::string MobrixMobileUtilsAndroid::GetModel() { return AndroidString("getModel"); }
