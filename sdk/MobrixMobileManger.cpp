/*
 * Turns named text messages from the SDK into events on two hub objects, one for advertising,
 * sign-in and feedback, the other for the player services. ReceiveMessage looks the method name up
 * in a static table, and the row found says which event gets the text; an unknown name is answered
 * with false. Each hub registers itself in a per-world record on Awake and leaves it on OnDestroy,
 * and Instance reads that record. The manager hub also keeps a queue of delayed callbacks, which a
 * frame task drains through Step and which RunLater starts on demand.
 */
#include "sdk/MobrixMobileManger.h"

#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "sdk/MobrixMobile.h"
#include "sdk/SDKListener.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_map>

using engine::Debug;

namespace {

// The live hubs of the current world.
struct MobrixHubs {
    engine::Ref<MobrixMobileManger> manager;
    engine::Ref<MobrixMobileServicesManger> services;
};

// Null when the current world holds no such record, so callers test the result before using it.
MobrixHubs* Hubs() { return engine::World::Current().Find<MobrixHubs>(); }

using ManagerRow = void (*)(MobrixMobileManger&, const std::string&);
struct ManagerMethod {
    const char* name;
    const char* log;  // empty: no log line
    ManagerRow raise;
};

// An advertising row: its first name logs "_"+name, its second "Android_"+name.
#define MOBRIX_AD_ROW(first, second, body)                                  \
    {#first, "_" #first, [](MobrixMobileManger& h, const std::string& t) body}, \
        {#second, "Android_" #second, [](MobrixMobileManger& h, const std::string& t) body}

// Both names of an advertising row raise the same event: bannerDidLoadAd and onBannerLoaded each
// invoke MOnAdLoadedEvent and differ only in the log line. A message carries a single text, so
// further event arguments are constants here, such as 0.0f, an empty string or a reward of 1.0f.
const std::vector<ManagerMethod>& ManagerMethods() {
    static const std::vector<ManagerMethod> rows = {
        {"loginGame", "", [](MobrixMobileManger& h, const std::string& t) { h.MloginGameEvent.Invoke(t); }},
        {"loginUseGoogleDidComplete", "",
         [](MobrixMobileManger& h, const std::string& t) { h.MloginUseGoogleEvent.Invoke(t); }},
        {"loginUseFacebookDidComplete", "",
         [](MobrixMobileManger& h, const std::string& t) { h.MloginUseFacebookEvent.Invoke(t); }},
        {"loginDidComplete", "", [](MobrixMobileManger& h, const std::string& t) { h.MloginDidCompleteEvent.Invoke(t); }},
        MOBRIX_AD_ROW(bannerDidLoadAd, onBannerLoaded, { h.MOnAdLoadedEvent.Invoke(t, 0.0f); }),
        MOBRIX_AD_ROW(bannerDidFailToLoadWithMsg, onBannerFailed, { h.MOnAdFailedEvent.Invoke(t, std::string()); }),
        MOBRIX_AD_ROW(bannerDidReceiveTapEvent, onBannerClicked, { h.MOnAdClickedEvent.Invoke(t); }),
        MOBRIX_AD_ROW(interstitialDidLoadAd, onInterstitialLoaded, { h.MOnInterstitialLoadedEvent.Invoke(t); }),
        MOBRIX_AD_ROW(interstitialDidFailToLoadWithMsg, onInterstitialFailed,
                      { h.MOnInterstitialFailedEvent.Invoke(t, std::string()); }),
        MOBRIX_AD_ROW(interstitialDidAppear, onInterstitialShown, { h.MOnInterstitialShownEvent.Invoke(t); }),
        MOBRIX_AD_ROW(interstitialDidReceiveTapEvent, onInterstitialClicked, { h.MOnInterstitialClickedEvent.Invoke(t); }),
        MOBRIX_AD_ROW(interstitialDidDisappear, onInterstitialDismissed, { h.MOnInterstitialDismissedEvent.Invoke(t); }),
        MOBRIX_AD_ROW(rewardedVideoDidLoadAd, onRewardedVideoLoadSuccess, { h.MOnRewardedVideoLoadedEvent.Invoke(t); }),
        MOBRIX_AD_ROW(rewardedVideoDidFailToLoadWithMsg, onRewardedVideoLoadFailure,
                      { h.MOnRewardedVideoFailedEvent.Invoke(t, std::string()); }),
        MOBRIX_AD_ROW(rewardedVideoDidAppear, onRewardedVideoStarted, { h.MOnRewardedVideoShownEvent.Invoke(t); }),
        MOBRIX_AD_ROW(rewardedVideoDidReceiveTapEvent, onRewardedVideoClicked,
                      { h.MOnRewardedVideoClickedEvent.Invoke(t); }),
        MOBRIX_AD_ROW(rewardedVideoAdShouldReward, onRewardedVideoCompleted,
                      { h.MOnRewardedVideoReceivedRewardEvent.Invoke(t, std::string(), 1.0f); }),
        MOBRIX_AD_ROW(rewardedVideoDidDisappear, onRewardedVideoClosed, { h.MOnRewardedVideoClosedEvent.Invoke(t); }),
        {"hasRewardedVideo", "",
         [](MobrixMobileManger& h, const std::string& t) {
             std::map<std::string, std::string> data;
             // With exceptions turned off, malformed text yields a discarded value instead of a
             // throw, which the next test catches.
             const nlohmann::json j = nlohmann::json::parse(t, nullptr, false);
             if (j.is_discarded() || !j.is_object()) {
                 Debug::LogError("MobrixMobileManger.hasRewardedVideo: the text is not a JSON object");
             } else {
                 // Strings are stored without their quotes and other values as JSON text:
                 // {"a":"x","b":1,"c":true} gives a=x, b=1, c=true.
                 for (const auto& [key, value] : j.items())
                     data[key] = value.is_string() ? value.get<std::string>() : value.dump();
             }
             // Raised after a parse error too, with an empty map, so a listener still gets its
             // answer.
             h.MhasRewardedVideoEvent.Invoke(data);
         }},
        {"feedBackSubmitComplected", "",
         [](MobrixMobileManger& h, const std::string& t) { h.MfeedBackSubmitEvent.Invoke(t); }},
    };
    return rows;
}
#undef MOBRIX_AD_ROW

using ServicesEvent = engine::Callback<std::string> MobrixMobileServicesManger::*;
// The event is a pointer to member, so one static table serves whichever hub instance receives the
// message.
struct ServicesMethod {
    const char* name;
    ServicesEvent event;
};

// feedBackSubmitComplected is also in the manager table; the two don't clash, because FindRow
// keeps a separate index for each row type.
const std::vector<ServicesMethod>& ServicesMethods() {
    using S = MobrixMobileServicesManger;
    static const std::vector<ServicesMethod> rows = {
        {"UserLogin", &S::UserLoginResponsesEvent},
        {"UserSync", &S::UserSyncResponsesEvent},
        {"UserHeartbeat", &S::UserHeartbeatResponsesEvent},
        {"UserUploadScore", &S::UserUploadScoreResponsesEvent},
        {"UserGetUserRank", &S::UserGetUserRankResponsesEvent},
        {"GameAnoncementsWithChannel", &S::GameAnoncementsWithChannelEvent},
        {"GetActivitiesWithChannel", &S::GetActivitiesWithChannelkEvent},
        {"ConfigSync", &S::ConfigSyncResponsesEvent},
        {"ChannelpayGetAppVersion", &S::ChannelpayGetAppVersionResponsesEvent},
        {"LoginStatus", &S::LoginStatusEvent},
        {"feedBackSubmitComplected", &S::MfeedBackSubmitEvent},
    };
    return rows;
}

// A row of a method table by its name: a burst of messages must not scan the table each time.
template <class Row>
const Row* FindRow(const std::vector<Row>& rows, const std::string& method) {
    // Built from the rows of the first call and then kept for that row type, so a row type must
    // have just one table. The keys and pointers refer into that table, which therefore has to
    // stay alive and unchanged; the function-local static vectors ensure this.
    static const std::unordered_map<std::string_view, const Row*> byName = [&rows] {
        std::unordered_map<std::string_view, const Row*> m;
        for (const Row& r : rows) m.emplace(r.name, &r);
        return m;
    }();
    // Bursts repeat one method: the last row found is tried first.
    static const Row* last = nullptr;
    if (last && method == last->name) return last;
    auto it = byName.find(method);
    if (it == byName.end()) return nullptr;
    last = it->second;
    return last;
}

} // namespace

const engine::TypeInfo& MobrixMobileManger::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<MobrixMobileManger, engine::Behaviour>("MobrixMobileManger");
    return type;
}

const engine::TypeInfo& MobrixMobileServicesManger::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<MobrixMobileServicesManger, engine::Behaviour>("MobrixMobileServicesManger");
    return type;
}

// Calling each StaticType runs its one-time Build, so the types exist before anything asks for
// them by name.
void RegisterSdkTypes() {
    SDKListener::StaticType();
    MobrixMobileManger::StaticType();
    MobrixMobileServicesManger::StaticType();
}

// Manager hub

MobrixMobileManger* MobrixMobileManger::Instance() {
    MobrixHubs* hubs = Hubs();
    return hubs ? hubs->manager.get() : nullptr;
}

void MobrixMobileManger::BecomeInstance() {
    auto& hubs = engine::World::Current().Get<MobrixHubs>();
    // The first hub keeps the slot while it is alive; a second one awakening does not replace it.
    if (!hubs.manager) hubs.manager = engine::Ref<MobrixMobileManger>(this);
}

void MobrixMobileManger::Awake() { BecomeInstance(); }

// Callbacks still queued are dropped without being run. The slot is cleared only if it holds this
// hub, so destroying a duplicate leaves the registered one in place.
void MobrixMobileManger::OnDestroy() {
    if (task_) engine::FrameDriver::StopStepTask(task_);
    task_ = 0;
    later_.clear();
    if (MobrixHubs* hubs = Hubs(); hubs && hubs->manager.get() == this) hubs->manager = {};
}

void MobrixMobileManger::OnApplicationPause(bool paused) {
    if (paused)
        MobrixMobileAndroid::_OnPause();
    else
        MobrixMobileAndroid::_OnResume();
}

const std::vector<std::string>& MobrixMobileManger::MethodNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const ManagerMethod& m : ManagerMethods()) n.emplace_back(m.name);
        return n;
    }();
    return names;
}

bool MobrixMobileManger::ReceiveMessage(const std::string& method, const std::string& text) {
    const ManagerMethod* m = FindRow(ManagerMethods(), method);
    if (!m) return false;
    if (*m->log) Debug::Log(m->log);
    m->raise(*this, text);
    return true;
}

void MobrixMobileManger::RunLater(int frames, std::function<void()> run) {
    // A delay below one counts as one frame: at frame 100, a request for 0 runs at 101 and a
    // request for 3 at 103.
    later_.push_back(Later{engine::Time::frameCount() + std::max(1, frames), nextOrder_++, std::move(run)});
    // One task serves the whole queue; a nonzero task_ means it is already running.
    if (task_) return;
    // The task holds the hub by reference: a hub gone without OnDestroy ends it.
    task_ = engine::FrameDriver::StartStepTask([hub = engine::Ref<MobrixMobileManger>(this)] {
        MobrixMobileManger* h = hub.get();
        return h && h->Step();
    });
}

bool MobrixMobileManger::Step() {
    const int now = engine::Time::frameCount();
    std::vector<Later> due;
    // Entries still waiting move to the front and due ones to the tail: at frame 10, due frames
    // 10, 12, 9 become 12 | 10, 9.
    auto split = std::stable_partition(later_.begin(), later_.end(), [now](const Later& l) { return l.dueFrame > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(later_.end()));
    // The due entries leave the queue before any of them runs, so a callback may call RunLater
    // without disturbing this loop; what it adds waits for a later frame.
    later_.erase(split, later_.end());
    // Callbacks run in the order they were requested, even when a later request had an earlier due
    // frame.
    std::sort(due.begin(), due.end(), [](const Later& a, const Later& b) { return a.order < b.order; });
    for (Later& l : due) {
        // An exception is logged and the remaining due callbacks still run.
        try {
            l.run();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    // Tested after the callbacks, since they may have queued more. Zeroing task_ as the task ends
    // lets the next RunLater start a new one.
    if (later_.empty()) {
        task_ = 0;
        return false;
    }
    return true;
}

// Services hub

MobrixMobileServicesManger* MobrixMobileServicesManger::Instance() {
    MobrixHubs* hubs = Hubs();
    return hubs ? hubs->services.get() : nullptr;
}

void MobrixMobileServicesManger::BecomeInstance() {
    auto& hubs = engine::World::Current().Get<MobrixHubs>();
    if (!hubs.services) hubs.services = engine::Ref<MobrixMobileServicesManger>(this);
}

void MobrixMobileServicesManger::Awake() { BecomeInstance(); }

void MobrixMobileServicesManger::OnDestroy() {
    if (MobrixHubs* hubs = Hubs(); hubs && hubs->services.get() == this) hubs->services = {};
}

const std::vector<std::string>& MobrixMobileServicesManger::MethodNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const ServicesMethod& m : ServicesMethods()) n.emplace_back(m.name);
        return n;
    }();
    return names;
}

// A known name returns true even when nobody listens to its event; false means only that the table
// has no such name.
bool MobrixMobileServicesManger::ReceiveMessage(const std::string& method, const std::string& text) {
    const ServicesMethod* m = FindRow(ServicesMethods(), method);
    if (!m) return false;
    Debug::Log(m->name);
    const auto& event = this->*m->event;
    if (!event.empty()) event.Invoke(text);
    return true;
}
