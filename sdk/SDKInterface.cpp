/*
 * Carries game requests out to the SDK wrappers and carries their answers back to the scripts. A
 * request goes straight to a static wrapper call; its answer comes in as a hub event, passes
 * through a response handler and leaves through Forward as an event name plus text. The platform
 * variant, the analytics sender and the clipboard text are process-wide statics reached through
 * small accessor functions. Init has to run before answers can arrive, since it subscribes the
 * handlers, and the scripts' delegate must be installed by the time an event is raised or that
 * event is dropped.
 */
#include "sdk/SDKInterface.h"

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "sdk/MobrixMobile.h"
#include "sdk/MobrixMobileManger.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using engine::Debug;
using engine::JavaBridge;
using engine::JavaValue;

namespace {

// The single owner of the variant. As a function-local static it is built on first use, so it does
// not depend on the initialisation order of other source files.
std::unique_ptr<SDKInterface>& Held() {
    static std::unique_ptr<SDKInterface> instance;
    return instance;
}

// Empty until SetAnalyticsSender fills it, so callers test it before calling.
SDKInterface::AnalyticsSender& Sender() {
    static SDKInterface::AnalyticsSender sender;
    return sender;
}

// Takes the key by value, so the caller's string stays as it was. Only the space character is
// replaced: "level 1 start" becomes "level_1_start", while tabs and other characters remain.
std::string BlanksToUnderscores(std::string key) {
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

} // namespace

// The platform is read only while the slot is empty. A later platform change has no effect until
// ResetInstance has emptied it.
SDKInterface* SDKInterface::GetInstance() {
    auto& held = Held();
    if (!held) {
        switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
            held = std::make_unique<SDKInterfaceAndriod>();
            break;
        case engine::RuntimePlatform::IPhonePlayer:
            held = std::make_unique<SDKInterfaceIOS>();
            break;
        default:
            held = std::make_unique<SDKInterfacePC>();
            break;
        }
    }
    return held.get();
}

// Looks at the slot directly, because asking GetInstance would create the variant and change the
// answer. It turns true again after ResetInstance.
bool SDKInterface::Running() { return Held() == nullptr; }

// Destroys the variant together with its delegate and, on Android, its cached activity, so
// pointers kept from GetInstance dangle afterwards. Hub subscriptions remain: the next event makes
// a new variant through GetInstance, and its text is dropped until a delegate is installed on that
// one.
void SDKInterface::ResetInstance() { Held().reset(); }

namespace {
std::string& Clipboard() {
    static std::string text;
    return text;
}
} // namespace

// A headless process has no system clipboard: the text is kept for whoever reads it back.
void SDKInterface::CopyString(const std::string& str) { Clipboard() = str; }

std::string SDKInterface::ClipboardText() { return Clipboard(); }

// The log shows the key as given, before blanks are replaced, and is written even when no sender
// is installed. The two empty strings make the three-argument form send null labels.
void SDKInterface::CustomEvent(const std::string& key) {
    Debug::Log("不带参数自定义事件  = ");
    Debug::Log(key);
    CustomEvent(key, std::string(), std::string());
}

// Only the event name is rewritten; label key and value go out as given. A key "mode" with an
// empty value counts as no labels, and the event is still sent with a null pointer.
void SDKInterface::CustomEvent(const std::string& key, const std::string& lableKey, const std::string& lableVaule) {
    const std::string name = BlanksToUnderscores(key);
    auto& sender = Sender();
    if (!sender) return;
    if (!lableKey.empty() && !lableVaule.empty()) {
        // This map dies when the branch ends, so a sender that works later must copy the labels
        // and not keep the pointer.
        const Labels labels{{lableKey, lableVaule}};
        sender(name, &labels);
    } else {
        sender(name, nullptr);
    }
}

// Replaces the previous sender; an empty function switches sending off again.
void SDKInterface::SetAnalyticsSender(AnalyticsSender sender) { Sender() = std::move(sender); }

// A null table suppresses the event altogether, unlike CustomEvent, which still sends one without
// labels. A table that exists but is empty is sent.
void SDKInterface::CustomEventByLuaTable(const std::string& key, const Labels* luaTable) {
    if (!luaTable) return;
    if (auto& sender = Sender()) sender(BlanksToUnderscores(key), luaTable);
}

// Level events go directly to the wrapper: they bypass the installed analytics sender, and blanks
// in the level name are kept.
void SDKInterface::StartLevel(const std::string& levelName) { MobrixMobileAndroid::_StartLevel(levelName); }
void SDKInterface::FinishLevel(const std::string& levelName) { MobrixMobileAndroid::_FinishLevel(levelName); }
void SDKInterface::FailLevel(const std::string& levelName) { MobrixMobileAndroid::_FailLevel(levelName); }

// Calling this again repeats InitializeSdk but adds no second set of handlers, because each hub
// remembers that it was subscribed.
void SDKInterface::Init() {
    MobrixMobileAndroid::InitializeSdk();
    MXSDKRegisterAllEventCallBack();
}

using Wrapper = MobrixMobileAndroid;
using Services = MobrixMobileServicesAndroid;

// The sign-in requests return nothing; their results reach the scripts through the hub events
// wired in MXSDKRegisterAllEventCallBack.
void SDKInterface::MXSDKLoginGoogle() { Wrapper::_LoginUseGoogle(); }
void SDKInterface::MXSDKLoginFacebook() { Wrapper::_LoginUseFacebook(); }
// Goes through the base wrapper class, unlike the other two sign-ins; its answer is taken from
// MloginDidCompleteEvent.
void SDKInterface::MXSDKLoginApple() { MobrixMobileBase::_LoginUseAppleSign(); }
void SDKInterface::MXSDKGameLogin() {
    Debug::Log("AAAAA SDKInterface  MXSDKGameLogin");
    Wrapper::_GameLogin(0);
}
void SDKInterface::MXSDKUserLogin(const std::string& id, int type, const std::string& name, const std::string& icon) {
    Services::_userLogin(id, type, name, icon);
}
void SDKInterface::MXSDKHeartbeatCheck() { Services::_userHeartbeat(); }
void SDKInterface::MXSDKGetUserData(const std::string& archive, int archiveVersion) {
    Services::_userSync(archive, archiveVersion);
}
void SDKInterface::MXSDKUploadScore(int score, const std::string& info, const std::string& rankingid) {
    Services::_userUploadScore(score, info, rankingid);
}
void SDKInterface::MXSDKGetUserRank(const std::string& rankingid) { Services::_userGetUserRank(rankingid); }
void SDKInterface::MXSDKGetGameAnoncements(const std::string& channel, const std::string& version,
                                           const std::string& language) {
    Services::_getGameAnoncementsWithChannel(channel, version, language);
}
void SDKInterface::MXSDKGetActivitiesWithChannel(const std::string& channel, const std::string& language) {
    Services::_getActivitiesWithChannel(channel, language);
}
void SDKInterface::MXSDKConfigSync(const std::string& appVer, int lastVer) { Services::_configSync(appVer, lastVer); }
void SDKInterface::MXSDKGetAppVersion(int channel) { Services::_channelPayGetAppVersion(channel); }
void SDKInterface::MXSDKLoadAndShowBannerAd() {
    Wrapper::_LoadAndShowBannerAd(AdPosition::BottomCenter);
    Wrapper::_LoadAndShowBannerAd(AdPosition::BottomCenter, AdSize::H_50);
}
void SDKInterface::MXSDKHideBannerAd() { Wrapper::_HideBannerAd(); }
void SDKInterface::MXSDKShowInterstitialAd() { Wrapper::_ShowInterstitialAd(); }
// Answers at once through the return value, so no hub event is involved.
bool SDKInterface::MXSDKHasRewardedVideoAd() { return Wrapper::_HasRewardedVideo(); }
void SDKInterface::MXSDKLoadRewardedAd() { Wrapper::_LoadRewardedVideoAd(); }
void SDKInterface::MXSDKShowRewardedVideoAd() { Wrapper::_ShowRewardedVideoAd(); }
void SDKInterface::MXSDKShareText(const std::string& str) { Wrapper::_ShareText(str); }
void SDKInterface::MXSDKSetLocalNotification(int id, const std::string& title, const std::string& content,
                                             int delayTime) {
    Wrapper::_SetLocalNotification(id, title, content, delayTime);
}
void SDKInterface::MXSDKCancelLocalNotification(int id) { Wrapper::_CancelLocalNotification(id); }
void SDKInterface::MXSDKCancelAllLocalNotification() { Wrapper::_CancelAllLocalNotification(); }
void SDKInterface::MXSDKFeedBackSubmit(const std::string& msg, const std::string& connect,
                                       const std::string& docInfo) {
    Wrapper::_FeedBackSubmit(msg, connect, docInfo);
}

namespace {
// Handlers reach the bridge that exists when the event comes, so a late reply goes to the
// delegate installed by then.
template <class... E, class H>
void Subscribe(engine::Callback<E...>& event, H handler) {
    // The lambda captures just the member pointer, never an instance, so it outlives a
    // ResetInstance. Calling through the pointer still dispatches virtually, so a variant's
    // override of a virtual handler is honoured. H is deduced apart from E because the events
    // carry values while the handlers take const references.
    event.Add(engine::Callback<E...>([handler](E... args) { (SDKInterface::GetInstance()->*handler)(args...); }));
}
} // namespace

// InitManager comes before the Instance lookups, since a hub that is absent at that moment is
// skipped. Its flag is then not set, so a later call can still subscribe it.
void SDKInterface::MXSDKRegisterAllEventCallBack() {
    MobrixMobileBase::InitManager();
    using S = SDKInterface;
    // The flag lives on the hub and not on the bridge: a replaced bridge does not subscribe twice,
    // while a new hub object starts unsubscribed. Without it, two Init calls would deliver each
    // answer to the scripts twice.
    if (auto* m = MobrixMobileManger::Instance(); m && !m->bridgeSubscribed) {
        m->bridgeSubscribed = true;
        Subscribe(m->MloginGameEvent, &S::MXSDKGameLoginResponseEvent);
        Subscribe(m->MloginUseFacebookEvent, &S::MXSDKLoginFacebookResponseEvent);
        Subscribe(m->MloginDidCompleteEvent, &S::MXSDKLoginAppleResponseEvent);
        Subscribe(m->MloginUseGoogleEvent, &S::MXSDKLoginGoogleResponseEvent);
        Subscribe(m->MOnAdLoadedEvent, &S::MXSDKBannerAdLoadedResponseEvent);
        Subscribe(m->MOnAdFailedEvent, &S::MXSDKBannerAdFailedResponseEvent);
        Subscribe(m->MOnAdClickedEvent, &S::MXSDKBannerBeClickResponseEvent);
        Subscribe(m->MOnInterstitialLoadedEvent, &S::MXSDKInterstitialLoadedResponseEvent);
        Subscribe(m->MOnInterstitialFailedEvent, &S::MXSDKInterstitialFailedResponseEvent);
        Subscribe(m->MOnRewardedVideoLoadedEvent, &S::MXSDKRewardedVideoLoadedResponseEvent);
        Subscribe(m->MOnRewardedVideoFailedEvent, &S::MXSDKRewardedVideoFailedResponseEvent);
        Subscribe(m->MOnRewardedVideoShownEvent, &S::MXSDKRewardedVideoShowResponseEvent);
        Subscribe(m->MOnRewardedVideoClickedEvent, &S::MXSDKRewardedVideoClickedResponseEvent);
        Subscribe(m->MOnRewardedVideoReceivedRewardEvent, &S::MXSDKRewardedVideoReceivedRewardResponseEvent);
        Subscribe(m->MOnRewardedVideoClosedEvent, &S::MXSDKRewardedVideoClosedResponseEvent);
        Subscribe(m->MfeedBackSubmitEvent, &S::MXSDKFeedBackSubmitResponseEvent);
    }
    // Checked separately from the other hub, so either one can be subscribed when the other is
    // missing or already done.
    if (auto* s = MobrixMobileServicesManger::Instance(); s && !s->bridgeSubscribed) {
        s->bridgeSubscribed = true;
        Subscribe(s->UserLoginResponsesEvent, &S::MXSDKLoginResponseEvent);
        Subscribe(s->UserHeartbeatResponsesEvent, &S::MXSDKHeartbeatCheckResponseEvent);
        Subscribe(s->UserSyncResponsesEvent, &S::MXSDKGetUserDataResponseEvent);
        Subscribe(s->UserUploadScoreResponsesEvent, &S::MXSDKUploadScoreResponseEvent);
        Subscribe(s->UserGetUserRankResponsesEvent, &S::MXSDKGetUserRankResponseEvent);
        Subscribe(s->GameAnoncementsWithChannelEvent, &S::MXSDKMXSDKGetGameAnoncementsResponseEvent);
        Subscribe(s->GetActivitiesWithChannelkEvent, &S::MXSDKGetActivitiesWithChannelResponseEvent);
        Subscribe(s->ConfigSyncResponsesEvent, &S::MXSDKConfigSyncResponseEvent);
        Subscribe(s->ChannelpayGetAppVersionResponsesEvent, &S::MXSDKGetAppVersionResponseEvent);
    }
}

namespace {
// The event names as strings, made once: every answer hands one to the scripts.
const std::string& FuncTypeName(SDKFuncType type) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        // Names are placed by enumerator value, not by table position, so the order of the table
        // does not matter. A value of 5 met first grows the list to 6 entries, and the lower ones
        // are filled as they come. Values must not be negative, as they are cast to an index.
        for (const auto& v : engine::EnumTable<SDKFuncType>::kValues) {
            const auto i = static_cast<std::size_t>(v.value);
            if (n.size() <= i) n.resize(i + 1);
            n[i] = std::string(v.name);
        }
        return n;
    }();
    // The list does not change after it is built, so the returned reference stays valid. A value
    // beyond the table throws std::out_of_range, which Forward logs.
    return names.at(static_cast<std::size_t>(type));
}
} // namespace

// The common exit of the response handlers. An exception derived from std::exception is logged
// here, so a failing script callback does not unwind into the hub that raised the event; other
// thrown types pass through.
void SDKInterface::Forward(FuncType type, const std::string& text) {
    if (!sdkCallBackDelegate) return;
    try {
        sdkCallBackDelegate.Call(FuncTypeName(type), text);
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

using F = SDKFuncType;
// Each handler fixes the event name the scripts see, so changing an enumerator changes the text
// they must compare with. Handlers declared virtual can be replaced by a variant; the others
// cannot.
void SDKInterface::MXSDKGameLoginResponseEvent(const std::string& s) { Forward(F::MXSDKGameLogin, s); }
// Answers the services hub's user login, which is separate from the game login above.
void SDKInterface::MXSDKLoginResponseEvent(const std::string& s) { Forward(F::MXSDKUserLogin, s); }
void SDKInterface::MXSDKLoginFacebookResponseEvent(const std::string& s) { Forward(F::MXSDKLoginFacebook, s); }
void SDKInterface::MXSDKLoginAppleResponseEvent(const std::string& s) { Forward(F::MXSDKLoginApple, s); }
void SDKInterface::MXSDKLoginGoogleResponseEvent(const std::string& s) { Forward(F::MXSDKLoginGoogle, s); }
void SDKInterface::MXSDKHeartbeatCheckResponseEvent(const std::string& s) { Forward(F::MXSDKHeartbeatCheck, s); }
void SDKInterface::MXSDKGetUserDataResponseEvent(const std::string& s) { Forward(F::MXSDKGetUserData, s); }
void SDKInterface::MXSDKUploadScoreResponseEvent(const std::string& s) { Forward(F::MXSDKUploadScore, s); }
void SDKInterface::MXSDKGetUserRankResponseEvent(const std::string& s) { Forward(F::MXSDKGetUserRank, s); }
// The method name repeats its prefix, but the scripts receive plain "MXSDKGetGameAnoncements".
void SDKInterface::MXSDKMXSDKGetGameAnoncementsResponseEvent(const std::string& s) {
    Forward(F::MXSDKGetGameAnoncements, s);
}
void SDKInterface::MXSDKGetActivitiesWithChannelResponseEvent(const std::string& s) {
    Forward(F::MXSDKGetActivitiesWithChannel, s);
}
void SDKInterface::MXSDKConfigSyncResponseEvent(const std::string& s) { Forward(F::MXSDKConfigSync, s); }
void SDKInterface::MXSDKGetAppVersionResponseEvent(const std::string& s) { Forward(F::MXSDKGetAppVersion, s); }
// The float is taken because the event carries it, but the scripts get only the text.
void SDKInterface::MXSDKBannerAdLoadedResponseEvent(const std::string& s, float) { Forward(F::MXSDKBannerAdLoaded, s); }
// Only the first string is forwarded; the second one stops here, as in the other two failure
// handlers.
void SDKInterface::MXSDKBannerAdFailedResponseEvent(const std::string& s, const std::string&) {
    Forward(F::MXSDKBannerAdFailed, s);
}
void SDKInterface::MXSDKBannerBeClickResponseEvent(const std::string& s) { Forward(F::MXSDKBannerBeClick, s); }
void SDKInterface::MXSDKInterstitialLoadedResponseEvent(const std::string& s) {
    Forward(F::MXSDKInterstitialLoaded, s);
}
void SDKInterface::MXSDKInterstitialFailedResponseEvent(const std::string& s, const std::string&) {
    Forward(F::MXSDKInterstitialFailed, s);
}
void SDKInterface::MXSDKRewardedVideoLoadedResponseEvent(const std::string& s) {
    Forward(F::MXSDKRewardedVideoLoaded, s);
}
void SDKInterface::MXSDKRewardedVideoFailedResponseEvent(const std::string& s, const std::string&) {
    Forward(F::MXSDKRewardedVideoFailed, s);
}
void SDKInterface::MXSDKRewardedVideoShowResponseEvent(const std::string& s) { Forward(F::MXSDKRewardedVideoShow, s); }
void SDKInterface::MXSDKRewardedVideoClickedResponseEvent(const std::string& s) {
    Forward(F::MXSDKRewardedVideoClicked, s);
}
// The second string and the amount are not passed on, and the event name is the shorter
// "MXSDKRewardedVideoReceived".
void SDKInterface::MXSDKRewardedVideoReceivedRewardResponseEvent(const std::string& s, const std::string&, float) {
    Forward(F::MXSDKRewardedVideoReceived, s);
}
void SDKInterface::MXSDKRewardedVideoClosedResponseEvent(const std::string& s) {
    Forward(F::MXSDKRewardedVideoClosed, s);
}
void SDKInterface::MXSDKFeedBackSubmitResponseEvent(const std::string& s) { Forward(F::MXSDKFeedBackSubmit, s); }
// Only emptiness is tested; the keys and values in the map are not read.
void SDKInterface::MXSDKHasRewardedVideoAdResponseEvent(const std::map<std::string, std::string>& data) {
    Forward(F::MXSDKHasRewardedVideoAd, data.empty() ? "{\"able\": \"0\"}" : "{\"able\": \"1\"}");
}

// These bodies are the defaults for variants without a Java side. The PC variant overrides none of
// them, so Login, Logout and the like do nothing there.
void SDKInterface::SDKCall(const std::string&, const std::string&) {}

JavaValue SDKInterface::SDKCallValue(const std::string&, const std::string&) { return {}; }

// Only the Android variant overrides this, so on the others CallStatic<T> converts a Java null.
JavaValue SDKInterface::CallStaticValue(const std::string&, const std::string&, const std::vector<JavaValue>&) {
    return {};
}

std::string SDKInterface::GetApplicationMation(const std::string&, const std::string&) { return std::string(); }

// Building the JSON through the library escapes quotes and backslashes: CAMERA gives
// {"permission":"CAMERA"}. dump throws if the text is not valid UTF-8.
std::string SDKInterface::GetPermission(const std::string& permission) {
    const std::string json = nlohmann::json{{"permission", permission}}.dump();
    std::string r = GetApplicationMation("GetPermission", json);
    Debug::Log("当前权限信息" + r);
    return r;
}

// The path is ignored and no variant here overrides this, so the result is constant. The number is
// far beyond the 32-bit limit of 2147483647, so callers must keep it in 64 bits.
std::int64_t SDKInterface::GetDiskFreeSpace(const std::string&) { return 50000000000000LL; }

// Android

std::shared_ptr<engine::JavaObject> SDKInterfaceAndriod::CurrentActivity() {
    // Only a successful read is kept. After a JavaException the member is still null, so the next
    // call tries again instead of remembering the failure.
    if (!_activity) {
        try {
            _activity =
                JavaBridge::GetStatic<std::shared_ptr<engine::JavaObject>>(engine::kJavaPlayerClass, "currentActivity");
        } catch (const engine::JavaException&) {
            // No player class: the activity cannot be obtained, and the generic calls do nothing.
        }
    }
    return _activity;
}

// The activity is stored in the PermissionTool class before the common start-up runs, so it is
// already there when InitializeSdk is called. If it could not be obtained, null is what gets
// stored.
void SDKInterfaceAndriod::Init() {
    JavaBridge::SetStatic(std::string(kJavaPackage) + "PermissionTool", "sCurrentActivity", CurrentActivity());
    SDKInterface::Init();
}

// The JSON string is the Java method's only argument, and its result is discarded. Login, Logout,
// SwitchAccount and SendGameEvent arrive here through the virtual call.
void SDKInterfaceAndriod::SDKCall(const std::string& funcName, const std::string& json) {
    if (auto activity = CurrentActivity()) activity->Call(funcName, {json});
}

// Without an activity the result is a Java null, which SDKCall<T> then hands to JavaResultAs for
// conversion.
JavaValue SDKInterfaceAndriod::SDKCallValue(const std::string& funcName, const std::string& json) {
    if (auto activity = CurrentActivity()) return activity->Call(funcName, {json});
    return {};
}

// Needs no activity, since the class is found by name. Pass className without the package:
// "PermissionTool" is completed with kJavaPackage, and the full name is logged on each call.
JavaValue SDKInterfaceAndriod::CallStaticValue(const std::string& className, const std::string& funcName,
                                               const std::vector<JavaValue>& args) {
    const std::string n = kJavaPackage + className;
    Debug::Log(n);
    return JavaBridge::CallStatic(n, funcName, args);
}

// iOS

void SDKInterfaceIOS::Init() { SDKInterface::Init(); }

// Nothing is executed; the call leaves one error line, such as "对接ios|login|{}" for Login("{}").
void SDKInterfaceIOS::SDKCall(const std::string& funcName, const std::string& json) {
    Debug::LogError("对接ios|" + funcName + "|" + json);
}

// The prefix differs from the one above, so the log tells calls that expect a value from those
// that do not. IsInitSuccess and GetSDKInfo end here and work from the null result.
JavaValue SDKInterfaceIOS::SDKCallValue(const std::string& funcName, const std::string& json) {
    Debug::LogError("返回ios|" + funcName + "|" + json);
    return {};
}
