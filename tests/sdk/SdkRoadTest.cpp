// The SDK road through the real bridge stand-in: wrapper calls recorded by the scripted Java
// side, replies sent through JavaBridge::SendMessage and delivered to the hubs at the start of
// the next frame, forwarded to sdkCallBackDelegate.
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "sdk/MobrixMobile.h"
#include "sdk/MobrixMobileManger.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKListener.h"
#include "sdk/ScriptedSdkSide.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

using engine::Application;
using engine::FrameDriver;
using engine::JavaBridge;
using engine::JavaValue;
using engine::LogLevel;
using engine::RuntimePlatform;
using engine::Time;

namespace {

// Nearly every value is distinct, so a swapped argument shows up when the recorded calls are
// compared. SetUp writes this text to the settings file that Init reads.
const char* kSettings = R"({"storeChannel": "store", "statisticsChannel": "stats-ch", "adAppId": "ad-app",
  "statisticsAppId": "stats-app", "appsFlyerDevKey": "af-key", "appsFlyerAppId": "af-app",
  "facebookAppId": "fb-app", "facebookDisplayName": "Arena", "gameId": "g-17", "gameSecret": "s3cr3t-value",
  "servicesUrl": "https://services.invalid", "servicesTimeout": 10, "repeatTime": 30,
  "sdkKey": "AbCdEfGhIjKlMnOpQrStUv",
  "adUnits": {"bannerIds": ["b1"], "interstIds": ["i1"], "videoIds": ["v1", "v2"]}})";

// Flattens a Java value to text so that argument lists compare as plain strings. Doubles are cut
// to their whole part, so 2.9 gives "2". Anything that is not a string, int or double becomes its
// Java type name: the activity object can be recognised this way, but a boolean shows its type and
// not its value.
std::string Text(const JavaValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(static_cast<int>(*d));
    return engine::JavaTypeName(v);
}

std::vector<std::string> Args(const SdkCallRecord& r) {
    std::vector<std::string> out;
    for (const JavaValue& v : r.args) out.push_back(Text(v));
    return out;
}

// Holds the engine, a temporary directory, the scripted Java side and the list of what the
// delegate heard. A test calls the wrapper, the side records the call, replies queue in
// JavaBridge, and RunFrame hands them to the hubs and on to the delegate. TearDown resets the SDK
// instance while the members still exist, because the recording delegate captures this fixture.
class SdkRoad : public ::testing::Test {
protected:
    void SetUp() override {
        JavaBridge::Clear();
        SDKInterface::ResetInstance();
        RegisterSdkTypes();
        // Both files must be written before a test runs Init or loads the scene, since they are
        // read from this directory.
        dir_.Write("Resources/AdManagerSettings.json", kSettings);
        dir_.Write("Scenes/Other.json", R"({"name": "Other", "roots": []})");
        engine::Resources::SetRoot((dir_.path() / "Resources").string());
        engine::SceneManager::RegisterScene("Other", (dir_.path() / "Scenes/Other.json").string());
        // Tests start in Main. Other has no roots, so after a scene change nothing in it can stand
        // in for the hubs.
        engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Main"));
        // Sends analytics straight to the Android wrapper's static method, which is how events
        // become customEvent calls on the scripted side. TearDown removes it, so later tests do
        // not inherit it.
        SDKInterface::SetAnalyticsSender([](const std::string& key, const SDKInterface::Labels* labels) {
            MobrixMobileAndroid::_CustomEvent(key, labels);
        });
    }
    void TearDown() override {
        SDKInterface::SetAnalyticsSender(nullptr);
        SDKInterface::ResetInstance();
        JavaBridge::Clear();
    }

    // The Android variant over the scripted side, initialised, with a recording delegate.
    SDKInterface* Android(std::vector<SdkAnswer> scenario = {}) {
        // The order matters. The platform is set before the instance is fetched, and the side is
        // installed before Init because Init already calls it. The recorder can come last, since
        // replies are delivered no earlier than the next frame.
        Application::SetPlatform(RuntimePlatform::Android);
        side_ = ScriptedSdkSide::Install(std::move(scenario), dir_.str());
        SDKInterface::ResetInstance();
        SDKInterface* sdk = SDKInterface::GetInstance();
        sdk->Init();
        Record(sdk);
        return sdk;
    }
    void Record(SDKInterface* sdk) {
        // An entry reads name|json@frame, for example "MXSDKRewardedVideoReceived|gold@1", so a
        // single vector comparison checks event name, text, delivery frame and order of arrival.
        sdk->sdkCallBackDelegate = [this](const std::string& name, const std::string& json) {
            heard.push_back(name + "|" + json + "@" + std::to_string(Time::frameCount()));
        };
    }
    // Filters the recorded calls by class and keeps their order. It may be used only after
    // Android(), because side_ is null until then.
    std::vector<std::string> Methods(const std::string& className) const {
        std::vector<std::string> out;
        for (const SdkCallRecord& r : side_->calls())
            if (r.className == className) out.push_back(r.method);
        return out;
    }

    // Members are destroyed in reverse order, so the engine outlives the directory and this
    // fixture's hold on the scripted side.
    engine::ScopedEngine engine_;
    testsupport::TempDir dir_{"pennacrest-sdkroad-"};
    std::shared_ptr<ScriptedSdkSide> side_;
    std::vector<std::string> heard;
};

TEST_F(SdkRoad, InitCallsTheSdkInOrderWithEveryValueAndSubscribesOnce) {
    // Opened before Android() so that the lines logged during Init are captured as well.
    engine::ScopedLogCapture log;
    SDKInterface* sdk = Android();
    std::vector<std::string> order;
    for (const SdkCallRecord& r : side_->calls()) order.push_back(r.method);
    EXPECT_EQ(order, (std::vector<std::string>{"setRepeatTime", "initSdk", "initApi"}));
    // Held by value, so the record stays valid after the list returned by CallsTo is gone. The
    // at(0) throws and fails the test if initSdk was never called.
    const auto init = side_->CallsTo(mobrix::kCore, "initSdk").at(0);
    ASSERT_EQ(init.args.size(), 8u) << "activity, six values, key";
    EXPECT_EQ(engine::JavaTypeName(init.args[0]), "org.pennacrest.engine.HeadlessActivity");
    // The ad units travel as one JSON text without the spaces of the settings file. The same text
    // is expected in the log.
    const std::string ads = R"({"bannerIds":["b1"],"interstIds":["i1"],"videoIds":["v1","v2"]})";
    EXPECT_EQ(Args(init), (std::vector<std::string>{"org.pennacrest.engine.HeadlessActivity", ads, "fb-app", "af-key",
                                                    "stats-app", "stats-ch", Application::identifier(),
                                                    "AbCdEfGhIjKlMnOpQrStUv"}));
    EXPECT_EQ(Args(side_->CallsTo(mobrix::kApi, "initApi").at(0)), (std::vector<std::string>{"g-17", "s3cr3t-value"}));
    EXPECT_EQ(Args(side_->CallsTo(mobrix::kAdManager, "setRepeatTime").at(0)), (std::vector<std::string>{"30"}));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "json字符串的值" + ads));
    // Two of the values passed to Java must not be written to the log at any level, so every
    // captured record is searched and not only the informational ones.
    for (const engine::LogRecord& r : log->Records()) {
        EXPECT_EQ(r.text.find("s3cr3t-value"), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find("AbCdEfGhIjKlMnOpQrStUv"), std::string::npos) << r.text;
    }
    ASSERT_NE(MobrixMobileManger::Instance(), nullptr);
    ASSERT_NE(MobrixMobileServicesManger::Instance(), nullptr);
    EXPECT_TRUE(MobrixMobileManger::Instance()->bridgeSubscribed);
    EXPECT_TRUE(MobrixMobileServicesManger::Instance()->bridgeSubscribed);

    // A second Init and a script's registration: each reply still arrives once.
    sdk->Init();
    sdk->MXSDKRegisterAllEventCallBack();
    JavaBridge::SendMessage("MobrixMobile", "onRewardedVideoCompleted", "gold");
    JavaBridge::SendMessage("MobrixMobileServices", "UserLogin", "{\"uid\":1}");
    // This is the first frame of the test, hence @1 on both entries. A doubled subscription on
    // either hub would show up as a repeated entry in heard.
    FrameDriver::RunFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"MXSDKRewardedVideoReceived|gold@1", "MXSDKUserLogin|{\"uid\":1}@1"}));
}

TEST_F(SdkRoad, EveryHubMethodForwardsItsEventNameAndText) {
    // One row per hub method. Pairs such as bannerDidLoadAd and onBannerLoaded raise the same
    // event, so the log text is what tells them apart. Rows with an empty event check that the
    // message reaches the hub and stays away from the delegate.
    struct Row {
        const char* object;
        const char* method;
        const char* event;  // empty: raised but not forwarded
        const char* log;    // empty: no log line of its own
    };
    const Row rows[] = {
        {"MobrixMobile", "loginGame", "MXSDKGameLogin", ""},
        {"MobrixMobile", "loginUseGoogleDidComplete", "MXSDKLoginGoogle", ""},
        {"MobrixMobile", "loginUseFacebookDidComplete", "MXSDKLoginFacebook", ""},
        {"MobrixMobile", "loginDidComplete", "MXSDKLoginApple", ""},
        {"MobrixMobile", "bannerDidLoadAd", "MXSDKBannerAdLoaded", "_bannerDidLoadAd"},
        {"MobrixMobile", "onBannerLoaded", "MXSDKBannerAdLoaded", "Android_onBannerLoaded"},
        {"MobrixMobile", "bannerDidFailToLoadWithMsg", "MXSDKBannerAdFailed", "_bannerDidFailToLoadWithMsg"},
        {"MobrixMobile", "onBannerFailed", "MXSDKBannerAdFailed", "Android_onBannerFailed"},
        {"MobrixMobile", "bannerDidReceiveTapEvent", "MXSDKBannerBeClick", "_bannerDidReceiveTapEvent"},
        {"MobrixMobile", "onBannerClicked", "MXSDKBannerBeClick", "Android_onBannerClicked"},
        {"MobrixMobile", "interstitialDidLoadAd", "MXSDKInterstitialLoaded", "_interstitialDidLoadAd"},
        {"MobrixMobile", "onInterstitialLoaded", "MXSDKInterstitialLoaded", "Android_onInterstitialLoaded"},
        {"MobrixMobile", "interstitialDidFailToLoadWithMsg", "MXSDKInterstitialFailed",
         "_interstitialDidFailToLoadWithMsg"},
        {"MobrixMobile", "onInterstitialFailed", "MXSDKInterstitialFailed", "Android_onInterstitialFailed"},
        {"MobrixMobile", "interstitialDidAppear", "", "_interstitialDidAppear"},
        {"MobrixMobile", "onInterstitialShown", "", "Android_onInterstitialShown"},
        {"MobrixMobile", "interstitialDidReceiveTapEvent", "", "_interstitialDidReceiveTapEvent"},
        {"MobrixMobile", "onInterstitialClicked", "", "Android_onInterstitialClicked"},
        {"MobrixMobile", "interstitialDidDisappear", "", "_interstitialDidDisappear"},
        {"MobrixMobile", "onInterstitialDismissed", "", "Android_onInterstitialDismissed"},
        {"MobrixMobile", "rewardedVideoDidLoadAd", "MXSDKRewardedVideoLoaded", "_rewardedVideoDidLoadAd"},
        {"MobrixMobile", "onRewardedVideoLoadSuccess", "MXSDKRewardedVideoLoaded", "Android_onRewardedVideoLoadSuccess"},
        {"MobrixMobile", "rewardedVideoDidFailToLoadWithMsg", "MXSDKRewardedVideoFailed",
         "_rewardedVideoDidFailToLoadWithMsg"},
        {"MobrixMobile", "onRewardedVideoLoadFailure", "MXSDKRewardedVideoFailed", "Android_onRewardedVideoLoadFailure"},
        {"MobrixMobile", "rewardedVideoDidAppear", "MXSDKRewardedVideoShow", "_rewardedVideoDidAppear"},
        {"MobrixMobile", "onRewardedVideoStarted", "MXSDKRewardedVideoShow", "Android_onRewardedVideoStarted"},
        {"MobrixMobile", "rewardedVideoDidReceiveTapEvent", "MXSDKRewardedVideoClicked",
         "_rewardedVideoDidReceiveTapEvent"},
        {"MobrixMobile", "onRewardedVideoClicked", "MXSDKRewardedVideoClicked", "Android_onRewardedVideoClicked"},
        {"MobrixMobile", "rewardedVideoAdShouldReward", "MXSDKRewardedVideoReceived", "_rewardedVideoAdShouldReward"},
        {"MobrixMobile", "onRewardedVideoCompleted", "MXSDKRewardedVideoReceived", "Android_onRewardedVideoCompleted"},
        {"MobrixMobile", "rewardedVideoDidDisappear", "MXSDKRewardedVideoClosed", "_rewardedVideoDidDisappear"},
        {"MobrixMobile", "onRewardedVideoClosed", "MXSDKRewardedVideoClosed", "Android_onRewardedVideoClosed"},
        {"MobrixMobile", "feedBackSubmitComplected", "MXSDKFeedBackSubmit", ""},
        {"MobrixMobileServices", "UserLogin", "MXSDKUserLogin", "UserLogin"},
        {"MobrixMobileServices", "UserSync", "MXSDKGetUserData", "UserSync"},
        {"MobrixMobileServices", "UserHeartbeat", "MXSDKHeartbeatCheck", "UserHeartbeat"},
        {"MobrixMobileServices", "UserUploadScore", "MXSDKUploadScore", "UserUploadScore"},
        {"MobrixMobileServices", "UserGetUserRank", "MXSDKGetUserRank", "UserGetUserRank"},
        {"MobrixMobileServices", "GameAnoncementsWithChannel", "MXSDKGetGameAnoncements", "GameAnoncementsWithChannel"},
        {"MobrixMobileServices", "GetActivitiesWithChannel", "MXSDKGetActivitiesWithChannel", "GetActivitiesWithChannel"},
        {"MobrixMobileServices", "ConfigSync", "MXSDKConfigSync", "ConfigSync"},
        {"MobrixMobileServices", "ChannelpayGetAppVersion", "MXSDKGetAppVersion", "ChannelpayGetAppVersion"},
        {"MobrixMobileServices", "LoginStatus", "", "LoginStatus"},
        {"MobrixMobileServices", "feedBackSubmitComplected", "", "feedBackSubmitComplected"},
    };
    Android();
    // Counts the rows to compare them with the hubs' own method lists. The table has 33 rows for
    // the first hub and 11 for the services hub, so 44 must equal both list sizes together minus
    // one. Adding a hub method without a row here breaks the equality. The method left out,
    // hasRewardedVideo, delivers a map instead of text and has its own test.
    std::size_t covered = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.object) + "." + row.method);
        heard.clear();
        engine::ScopedLogCapture log;
        // The text contains the method name, so a stale or misrouted message cannot pass for the
        // expected one.
        const std::string text = std::string("{\"from\":\"") + row.method + "\"}";
        JavaBridge::SendMessage(row.object, row.method, text);
        EXPECT_TRUE(heard.empty()) << "never inside the call that sent it";
        // Delivers the queued message and advances the frame count, which is why the expected
        // entry reads Time::frameCount() only after this call.
        FrameDriver::RunFrame();
        if (*row.event) {
            EXPECT_EQ(heard, (std::vector<std::string>{std::string(row.event) + "|" + text + "@" +
                                                       std::to_string(Time::frameCount())}));
        } else {
            EXPECT_TRUE(heard.empty());
        }
        if (*row.log) {
            EXPECT_TRUE(log->Contains(LogLevel::Info, row.log));
        }
        // An unknown object or method would be logged as a warning, so zero warnings means that a
        // handler was found.
        EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
        ++covered;
    }
    // Every method the hubs answer is in the table.
    EXPECT_EQ(covered, MobrixMobileManger::MethodNames().size() - 1 + MobrixMobileServicesManger::MethodNames().size())
        << "all but hasRewardedVideo";
}

TEST_F(SdkRoad, CallsReachTheSdkClassesWithTheirArguments) {
    SDKInterface* sdk = Android();
    engine::ScopedLogCapture log;
    // Init has already made calls, so the check compares against this count and not against zero.
    const std::size_t before = side_->calls().size();
    sdk->MXSDKLoginApple();
    EXPECT_EQ(side_->calls().size(), before) << "Apple sign-in reaches nothing";

    // One wrapper call is expected to arrive at Java twice with equal arguments, and to log its
    // line twice. The test fixes both counts.
    sdk->MXSDKLoadAndShowBannerAd();
    const auto banners = side_->CallsTo(mobrix::kAdManager, "loadAndShowBannerAd");
    ASSERT_EQ(banners.size(), 2u);
    for (const auto& b : banners) EXPECT_EQ(Args(b), (std::vector<std::string>{"5", "50"}));
    EXPECT_EQ(log->Texts(LogLevel::Info),
              (std::vector<std::string>{"_LoadAndShowBannerAd--BottomCenter", "_LoadAndShowBannerAd--BottomCenter"}));

    // Needed because the next check compares the complete list of informational lines, which would
    // otherwise still hold the two banner lines.
    log->Clear();
    sdk->MXSDKGameLogin();
    EXPECT_EQ(log->Texts(LogLevel::Info), (std::vector<std::string>{"AAAAA SDKInterface  MXSDKGameLogin"}));
    const auto login = side_->CallsTo(mobrix::kGoogleGame, "loginSilently");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(Args(login[0]), (std::vector<std::string>{"org.pennacrest.engine.HeadlessActivity", "0"}));

    // Pairs a deferred call with the Java class, method and arguments it must produce. Arguments
    // are written as text because Args flattens numbers, so the int 2 is expected as "2".
    struct Case {
        std::function<void()> call;
        const char* className;
        const char* method;
        std::vector<std::string> args;
    };
    const std::string act = "org.pennacrest.engine.HeadlessActivity";
    const Case cases[] = {
        {[&] { sdk->MXSDKLoginGoogle(); }, mobrix::kLogin, "jump", {act, "1"}},
        {[&] { sdk->MXSDKLoginFacebook(); }, mobrix::kLogin, "jump", {act, "0"}},
        {[&] { sdk->MXSDKUserLogin("u1", 2, "Ann", "icon.png"); }, mobrix::kApi, "userLogin", {"u1", "2", "Ann", "icon.png"}},
        {[&] { sdk->MXSDKGetUserData("save", 4); }, mobrix::kApi, "userSync", {"save", "4"}},
        {[&] { sdk->MXSDKUploadScore(900, "info", "r1"); }, mobrix::kApi, "userUploadScore", {"900", "info", "r1"}},
        {[&] { sdk->MXSDKGetGameAnoncements("gp", "1.2", "en"); }, mobrix::kApi, "gameAnoncementsWithChannel",
         {"gp", "1.2", "en"}},
        {[&] { sdk->MXSDKConfigSync("1.2", 7); }, mobrix::kApi, "configSync", {"1.2", "7"}},
        {[&] { sdk->MXSDKSetLocalNotification(3, "T", "C", 60); }, mobrix::kNotification, "SetLocalNotification",
         {"3", "T", "C", "60"}},
        {[&] { sdk->MXSDKShareText("hi"); }, mobrix::kShare, "shareText", {act, "hi"}},
        {[&] { sdk->MXSDKFeedBackSubmit("m", "c", "d"); }, mobrix::kCore, "feedback", {"m", "c", "d"}},
        {[] { SDKInterface::StartLevel("L1"); }, mobrix::kStatistics, "startLevel", {"L1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Google and Facebook sign-in share the method jump, so the earlier call is still in the
        // record on the second row: n is 1 there and 2 is expected. The new call is therefore
        // taken from the back of the list.
        const std::size_t n = side_->CallsTo(c.className, c.method).size();
        c.call();
        const auto calls = side_->CallsTo(c.className, c.method);
        // Has to stop the test on failure, since back() on an empty list is undefined.
        ASSERT_EQ(calls.size(), n + 1);
        EXPECT_EQ(Args(calls.back()), c.args);
    }
    EXPECT_FALSE(sdk->MXSDKHasRewardedVideoAd()) << "the neutral answer";
}

TEST_F(SdkRoad, CustomEventsCarryUnderscoredKeysAndSortedLabels) {
    Android();
    engine::ScopedLogCapture log;
    SDKInterface::CustomEvent("Level Start", "stage", "3");
    // A label with an empty value is dropped, so this event goes out with {} and not with an empty
    // "stage".
    SDKInterface::CustomEvent("Level Start", "stage", "");
    SDKInterface::CustomEvent("Init SDK");
    // Given as z before a but expected as a before z. The space in "x y" also survives, because
    // underscores replace spaces in event keys and not in label values.
    const SDKInterface::Labels labels{{"z", "1"}, {"a", "x y"}};
    SDKInterface::CustomEventByLuaTable("Shop Open", &labels);
    // Null labels send nothing at all: five events are raised here and four are expected on the
    // Java side.
    SDKInterface::CustomEventByLuaTable("Nothing", nullptr);
    std::vector<std::string> sent;
    for (const auto& r : side_->CallsTo(mobrix::kStatistics, "customEvent")) sent.push_back(Args(r)[0] + " " + Args(r)[1]);
    EXPECT_EQ(sent, (std::vector<std::string>{"Level_Start {\"stage\":\"3\"}", "Level_Start {}", "Init_SDK {}",
                                              "Shop_Open {\"a\":\"x y\",\"z\":\"1\"}"}));
    const auto info = log->Texts(LogLevel::Info);
    const std::vector<std::string> initLines{"不带参数自定义事件  = ", "Init SDK", "_CustomEvent--Init_SDK"};
    // The three lines must stand next to each other in this order, but may start anywhere in the
    // log. The name is logged first as given and then with its underscore.
    EXPECT_NE(std::search(info.begin(), info.end(), initLines.begin(), initLines.end()), info.end());
}

TEST_F(SdkRoad, EditorVariantPlaysTheAdvertisingFlowFrameByFrame) {
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    SDKInterface* sdk = SDKInterface::GetInstance();
    sdk->Init();
    Record(sdk);
    MobrixMobileManger* hub = MobrixMobileManger::Instance();
    ASSERT_NE(hub, nullptr);
    std::vector<std::string> events;
    // The returned lambda outlives this call, so it copies the pointer what and refers to events,
    // which lives until the end of the test.
    auto note = [&](const char* what) {
        return [&events, what](const std::string&) { events.push_back(std::string(what) + "@" + std::to_string(Time::frameCount())); };
    };
    // Interstitial shown and dismissed are not forwarded to the delegate, so they can be observed
    // only by subscribing to the hub itself.
    hub->MOnInterstitialShownEvent.Add(note("interstitial shown"), engine::CallbackKey::Unique());
    hub->MOnInterstitialDismissedEvent.Add(note("interstitial dismissed"), engine::CallbackKey::Unique());

    FrameDriver::RunFrame();  // frame 1
    EXPECT_TRUE(sdk->MXSDKHasRewardedVideoAd());
    // Requested after frame 1 has run, so the loaded event is expected in frame 2.
    sdk->MXSDKLoadRewardedAd();
    FrameDriver::RunFrame();  // 2
    sdk->MXSDKShowRewardedVideoAd();
    sdk->MXSDKShowInterstitialAd();
    // Both ads are shown after frame 2. The rewarded video starts in frame 3, then rewards and
    // closes in frame 4, in that order. Frame 5 gives surplus events a chance to appear, and the
    // pending count below confirms that none are waiting.
    for (int i = 0; i < 3; ++i) FrameDriver::RunFrame();  // 3..5
    EXPECT_EQ(heard, (std::vector<std::string>{"MXSDKRewardedVideoLoaded|_LoadRewardedVideoAd@2",
                                               "MXSDKRewardedVideoShow|@3", "MXSDKRewardedVideoReceived|@4",
                                               "MXSDKRewardedVideoClosed|@4"}));
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial shown@3", "interstitial dismissed@4"}));
    EXPECT_EQ(hub->pendingCount(), 0u);
}

TEST_F(SdkRoad, TheFirstCallOfTheWrapperMakesTheHubs) {
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    // Makes sure no hub was left by an earlier test; otherwise the check after the call would
    // prove nothing.
    ASSERT_EQ(MobrixMobileManger::Instance(), nullptr);
    SDKInterface::GetInstance()->MXSDKLoadRewardedAd();
    MobrixMobileManger* hub = MobrixMobileManger::Instance();
    ASSERT_NE(hub, nullptr) << "made by the call, before any Init";
    EXPECT_NE(MobrixMobileServicesManger::Instance(), nullptr);
    std::vector<std::string> loaded;
    // Subscribing after the request is early enough, because the reply waits for the next frame.
    hub->MOnRewardedVideoLoadedEvent.Add([&](const std::string& t) { loaded.push_back(t); },
                                         engine::CallbackKey::Unique());
    FrameDriver::RunFrame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"_LoadRewardedVideoAd"}));
}

TEST_F(SdkRoad, LateRepliesFollowTheDelegateAndSurviveSceneChanges) {
    // The two replies are set 3 and 2 frames after their calls. Both calls are made after frame 1,
    // so userSync answers in frame 3 and the Google sign-in in frame 4, the reverse of the order
    // in which they were asked.
    SdkAnswer google{mobrix::kLogin, "jump", 0, JavaValue{}, {{3, "MobrixMobile", "loginUseGoogleDidComplete", "ok"}}};
    SdkAnswer sync{mobrix::kApi, "userSync", 0, JavaValue{}, {{2, "MobrixMobileServices", "UserSync", "{\"v\":4}"}}};
    SDKInterface* sdk = Android({google, sync});
    // Belongs to the scene that is about to be replaced. The later warning about a missing
    // "Listener" shows that it went away with that scene, while the hubs stayed.
    auto listenerObject = engine::GameObject::Create("Listener");
    listenerObject->AddComponent<SDKListener>();

    FrameDriver::RunFrame();  // 1
    sdk->MXSDKLoginGoogle();
    sdk->MXSDKGetUserData("a", 1);
    // Replaced before the answers come: the new delegate hears them.
    std::vector<std::string> second;
    sdk->sdkCallBackDelegate = [&](const std::string& n, const std::string& j) {
        second.push_back(n + "|" + j + "@" + std::to_string(Time::frameCount()));
    };
    // Happens while both replies are outstanding, so they can arrive only if the hubs survive the
    // change.
    engine::SceneManager::LoadScene("Other");
    for (int i = 0; i < 4; ++i) FrameDriver::RunFrame();  // 2..5
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"MXSDKGetUserData|{\"v\":4}@3", "MXSDKLoginGoogle|ok@4"}));

    engine::ScopedLogCapture log;
    // With no delegate the hub still logs its own line for the event, but forwards nothing and
    // does not report the loss.
    sdk->sdkCallBackDelegate = nullptr;
    JavaBridge::SendMessage("MobrixMobile", "onRewardedVideoClosed", "");
    JavaBridge::SendMessage("Listener", "SDKCallBack", "{}");
    JavaBridge::SendMessage("MobrixMobile", "noSuchMethod", "x");
    FrameDriver::RunFrame();
    EXPECT_EQ(log->Texts(LogLevel::Info), (std::vector<std::string>{"Android_onRewardedVideoClosed"}))
        << "dropped without a line of its own";
    // A missing object and a missing method on an existing object give different warnings, listed
    // in the order in which the messages were sent.
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              (std::vector<std::string>{"SendMessage: no object \"Listener\" for the message \"SDKCallBack\"",
                                        "SendMessage: no handler \"noSuchMethod\" on the object \"MobrixMobile\""}));
}

TEST_F(SdkRoad, ABurstArrivesInSendOrderAndARaisingCallbackStopsNothing) {
    SDKInterface* sdk = Android();
    std::vector<std::string> got;
    sdk->sdkCallBackDelegate = [&](const std::string&, const std::string& j) {
        got.push_back(j);
        // The text is recorded before the throw, so "2" is still expected in the list. Messages 3
        // and 4 must follow it in the same frame.
        if (j == "2") throw std::runtime_error("callback failed on 2");
    };
    engine::ScopedLogCapture log;
    for (int i = 0; i < 5; ++i) JavaBridge::SendMessage("MobrixMobile", "loginGame", std::to_string(i));
    FrameDriver::RunFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // The failure must be reported exactly once; either of the two log levels is accepted.
    EXPECT_EQ(log->Count(LogLevel::Exception) + log->Count(LogLevel::Error), 1u);
}

TEST_F(SdkRoad, ACallbackMayReplaceOrClearItselfWhileItRuns) {
    SDKInterface* sdk = Android();
    std::vector<std::string> got;
    // The first message runs this function, which installs the second one. The second message runs
    // that one, which clears the delegate, and so "c" finds none and is dropped. Using got after
    // the assignment works only if the caller keeps the running function alive during the call;
    // otherwise replacing the delegate would destroy the captures in use.
    sdk->sdkCallBackDelegate = [&got, sdk](const std::string&, const std::string& j) {
        sdk->sdkCallBackDelegate = [&got, sdk](const std::string&, const std::string& k) {
            got.push_back("second " + k);
            sdk->sdkCallBackDelegate = nullptr;
            got.push_back("after clearing " + k);
        };
        // The replaced function is still the one running: its captures are intact.
        got.push_back("first " + j);
    };
    for (const char* t : {"a", "b", "c"}) JavaBridge::SendMessage("MobrixMobile", "loginGame", t);
    FrameDriver::RunFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"first a", "second b", "after clearing b"}));
    EXPECT_FALSE(sdk->sdkCallBackDelegate);
}

TEST_F(SdkRoad, MessagesFromAWorkerArriveOnTheMainThreadInOrder) {
    SDKInterface* sdk = Android();
    std::vector<std::string> got;
    const auto main = std::this_thread::get_id();
    sdk->sdkCallBackDelegate = [&](const std::string&, const std::string& j) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        got.push_back(j);
    };
    // Messages may be sent from another thread, but they are delivered on the thread that runs the
    // frame. Joining before RunFrame ensures that all 100 are queued, and makes the empty check
    // meaningful.
    std::thread worker([] {
        for (int i = 0; i < 100; ++i) JavaBridge::SendMessage("MobrixMobileServices", "UserLogin", std::to_string(i));
    });
    worker.join();
    EXPECT_TRUE(got.empty());
    FrameDriver::RunFrame();
    // Stops the test on a wrong size, because the loop below indexes 100 entries.
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], std::to_string(i));
}

TEST_F(SdkRoad, PauseAndResumeReachTheAdvertisingManager) {
    Android();
    Application::SetPaused(true);
    Application::SetPaused(true);  // no change, no notice
    Application::SetPaused(false);
    // The list covers everything since the side was installed, so it begins with the call made by
    // Init. Three SetPaused calls give two notices.
    EXPECT_EQ(Methods(mobrix::kAdManager),
              (std::vector<std::string>{"setRepeatTime", "onMopubPause", "onMopubResume"}));
}

TEST_F(SdkRoad, HasRewardedVideoTextThatIsNotAnObjectIsAnErrorAndAnEmptyMap) {
    SDKInterface* sdk = Android();
    std::vector<std::size_t> sizes;
    // Hands the parsed map back to the wrapper, which turns it into the event that the delegate
    // hears. Without this subscriber the test would have no map size to record.
    MobrixMobileManger::Instance()->MhasRewardedVideoEvent.Add(
        [&](const std::map<std::string, std::string>& data) {
            sizes.push_back(data.size());
            sdk->MXSDKHasRewardedVideoAdResponseEvent(data);
        },
        engine::CallbackKey::Unique());
    engine::ScopedLogCapture log;
    // Valid JSON but not an object, so it logs the one error and still raises the event with an
    // empty map, which the wrapper reports as able 0. The next message has one entry and gives
    // able 1.
    JavaBridge::SendMessage("MobrixMobile", "hasRewardedVideo", "[1,2]");
    JavaBridge::SendMessage("MobrixMobile", "hasRewardedVideo", "{\"ad\": true}");
    FrameDriver::RunFrame();
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"MXSDKHasRewardedVideoAd|{\"able\": \"0\"}@1",
                                               "MXSDKHasRewardedVideoAd|{\"able\": \"1\"}@1"}));
}

TEST(SdkSettings, BadSettingsNameTheFileAndKeyAndLeaveValuesEmpty) {
    struct Case {
        const char* text;
        std::vector<std::string> errors;
    };
    // Text that is not a JSON object gives a single error. In the last case four keys are bad: a
    // number for gameId, no gameSecret, a string for servicesTimeout and a number inside
    // bannerIds. Each gets its own line, so reading goes on past a bad key, while empty strings
    // are accepted.
    const Case cases[] = {
        {"{not json", {"Resources/AdManagerSettings.json: not a JSON object; the SDK starts with empty settings"}},
        {"[1]", {"Resources/AdManagerSettings.json: not a JSON object; the SDK starts with empty settings"}},
        {R"({"storeChannel":"s","statisticsChannel":"","adAppId":"","statisticsAppId":"","appsFlyerDevKey":"",
            "appsFlyerAppId":"","facebookAppId":"","facebookDisplayName":"","gameId":7,"servicesUrl":"",
            "servicesTimeout":"10","repeatTime":1,"sdkKey":"","adUnits":{"bannerIds":[1],"interstIds":[],"videoIds":[]}})",
         {"Resources/AdManagerSettings.json: \"gameId\" missing or not a string",
          "Resources/AdManagerSettings.json: \"gameSecret\" missing or not a string",
          "Resources/AdManagerSettings.json: \"servicesTimeout\" missing or not a number",
          "Resources/AdManagerSettings.json: \"adUnits.bannerIds\" missing or not a list of strings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::ScopedLogCapture log;
        // Parse takes the text directly, so no file is needed although the messages name one.
        const MobrixMobileContent content = MobrixMobileContent::Parse(c.text);
        EXPECT_EQ(log->Texts(LogLevel::Error), c.errors);
        EXPECT_TRUE(content.gameId.empty());
        EXPECT_TRUE(content.gameSecret.empty());
        // One entry of the wrong type empties the whole list.
        EXPECT_TRUE(content.bannerIds.empty());
    }
}

TEST(SdkScenario, BadEntriesAreNamed) {
    // Errors name the place by its path with indexes counted from 0. In the fourth case the first
    // answer is fine, so the bad call number is reported at answers[1].
    const std::pair<const char*, const char*> cases[] = {
        {"nope", "scenario: not JSON"},
        {"{}", "answers: missing or not a list"},
        {R"({"answers":[{"class":"c"}]})", "answers[0].method: missing or not a text"},
        {R"({"answers":[{"class":"c","method":"m"},{"class":"c","method":"m","call":-1}]})",
         "answers[1].call: not a whole number from 0"},
        {R"({"answers":[{"class":"c","method":"m","result":[1]}]})",
         "answers[0].result: not null, a boolean, a number or a text"},
        {R"({"answers":[{"class":"c","method":"m","replies":[{"frames":0,"object":"o","method":"m","text":""}]}]})",
         "answers[0].replies[0].frames: missing or not a whole number from 1 to 100000"},
        {R"({"answers":[{"class":"c","method":"m","replies":[{"frames":1,"object":"o","method":"m"}]}]})",
         "answers[0].replies[0].text: missing or not a text"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        // A rejected scenario returns no value and puts its reason in error.
        EXPECT_FALSE(ScriptedSdkSide::ParseScenario(text, &error).has_value()) << text;
        EXPECT_EQ(error, expected);
    }
    std::string error;
    auto ok = ScriptedSdkSide::ParseScenario(
        R"({"answers":[{"class":"c","method":"m","call":2,"result":true,
             "replies":[{"frames":3,"object":"MobrixMobile","method":"loginGame","text":"t"}]}]})",
        &error);
    // Must hold before the result is dereferenced below.
    ASSERT_TRUE(ok.has_value()) << error;
    EXPECT_EQ(ok->at(0).call, 2);
    EXPECT_EQ(std::get<bool>(ok->at(0).result), true);
    EXPECT_EQ(ok->at(0).replies.at(0).frames, 3);
}

TEST(SdkScenarioAnswers, TheNthCallGetsItsOwnAnswer) {
    engine::ScopedEngine engine;
    JavaBridge::Clear();
    testsupport::TempDir dir{"pennacrest-sdkside-"};
    // The call number counts from 1, so 2 picks the second call. The calls before and after it get
    // the neutral answer, which reads as false.
    auto side = ScriptedSdkSide::Install({{mobrix::kAdManager, "hasRewardedVideo", 2, JavaValue{true}, {}}}, dir.str());
    std::vector<bool> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(engine::JavaResultAs<bool>(JavaBridge::CallStatic(mobrix::kAdManager, "hasRewardedVideo")));
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    // Calls without a scripted answer are recorded too.
    EXPECT_EQ(side->CallsTo(mobrix::kAdManager, "hasRewardedVideo").size(), 3u);
    JavaBridge::Clear();
}

} // namespace
