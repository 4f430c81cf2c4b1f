/*
 * Registers the SDK bridge's classes with the Lua state so that scripts can call SDKInterface,
 * raise its response handlers and read what the scripted side recorded. BindSdk does the
 * registering, mostly through small lambdas that pass a script's arguments straight on to the C++
 * method of the same name. The helpers before it do the converting: a Lua function is wrapped to
 * serve as the bridge's delegate and unwrapped when read back, and a Lua table becomes a map of
 * texts. RecordedCalls goes the other way and builds Lua tables by hand on the stack.
 */
#include "sdk/SdkBindings.h"

#include "core/GameHelper.h"
#include "script/Binding.h"
#include "sdk/GameHelperPlatform.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKListener.h"
#include "sdk/ScriptedSdkSide.h"

#include "script/LuaFunction.h"
#include "script/LuaTable.h"

#include <string>

namespace {

// The script's callback as the bridge's delegate; the getter gives the same function back.
struct ScriptCallBack {
    // Being a named type, the wrapper can be found again by target in GetDelegate, which a
    // lambda's unnamed type would not allow from there.
    script::LuaFunction function;
    void operator()(const std::string& funcName, const std::string& json) const { function.Call(funcName, json); }
};

// Gives an empty function when no delegate is set or when C++ code has put in a callable of
// another type, since target then returns null.
script::LuaFunction GetDelegate(SDKInterface& s) {
    if (auto* f = s.sdkCallBackDelegate.target<ScriptCallBack>()) return f->function;
    return {};
}

// An empty function clears the delegate instead of being wrapped, so that the delegate then tests
// as unset.
void SetDelegate(SDKInterface& s, script::LuaFunction f) {
    if (f)
        s.sdkCallBackDelegate = ScriptCallBack{std::move(f)};
    else
        s.sdkCallBackDelegate = nullptr;
}

// String and number keys and values as text (numbers as tostring shows them); other entries
// are dropped.
SDKInterface::Labels TableLabels(const script::LuaTable& table) {
    // {level = 3, [2] = "x", ok = true} gives "level" to "3" and "2" to "x"; ok is dropped for its
    // boolean. The keys 1 and "1" fall together as "1", and the one visited last wins, in an order
    // lua_next leaves unspecified.
    SDKInterface::Labels labels;
    lua_State* L = table.L();
    if (!L) return labels;
    table.PushTable(L);
    // An absolute index: the loop pushes keys and values, which would shift a negative one.
    const int t = lua_gettop(L);
    // Reads the entry at idx without changing it and leaves the stack height as found on both
    // return paths, so -2 and -1 still mean key and value for the next call. On false, out is
    // untouched.
    auto text = [L](int idx, std::string* out) {
        const int type = lua_type(L, idx);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
        lua_pushvalue(L, idx);  // a copy: converting the key in place would upset lua_next
        std::size_t n = 0;
        const char* p = lua_tolstring(L, -1, &n);
        // The length is passed along, so a text with zero bytes inside is kept whole; the copy
        // comes before the pop, after which p may no longer be valid.
        out->assign(p, n);
        lua_pop(L, 1);
        return true;
    };
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        std::string key, value;
        if (text(-2, &key) && text(-1, &value)) labels[key] = value;
        // Drops the value but leaves the key, which lua_next takes off the stack to find the next
        // entry.
        lua_pop(L, 1);
    }
    // At the end lua_next has removed the last key and pushed nothing, so the table is on top.
    lua_pop(L, 1);
    return labels;
}

} // namespace

void BindSdk(lua_State* L) {
    using S = SDKInterface;
    using Str = const std::string&;
    // The static entries are called on the class table and the others on an object, which a script
    // gets from GetInstance. CustomEvent is registered twice under one name, taking either the key
    // alone or the key with one label pair.
    script::Class<SDKInterface>(L, "SDKInterface")
        .StaticMethod("GetInstance", &S::GetInstance)
        .StaticMethod("Running", &S::Running)
        .StaticMethod("CopyString", &S::CopyString)
        .StaticField("packageName", &S::packageName)
        .StaticMethod("CustomEvent", [](Str key) { S::CustomEvent(key); })
        .StaticMethod("CustomEvent", [](Str key, Str lableKey, Str lableVaule) { S::CustomEvent(key, lableKey, lableVaule); })
        .StaticMethod("StartLevel", &S::StartLevel)
        .StaticMethod("FinishLevel", &S::FinishLevel)
        .StaticMethod("FailLevel", &S::FailLevel)
        .StaticMethod("CustomEventByLuaTable",
                      [](Str key, script::LuaTable table) {
                          // No table means no event at all; an empty table still sends one, with
                          // an empty map.
                          if (!table) return;
                          const S::Labels labels = TableLabels(table);
                          // The map lives only until this lambda returns, so the pointer must not
                          // be kept.
                          S::CustomEventByLuaTable(key, &labels);
                      })
        .Property("sdkCallBackDelegate", &GetDelegate, &SetDelegate)
        .Method("Init", [](S& s) { s.Init(); })
        .Method("MXSDKLoginGoogle", [](S& s) { s.MXSDKLoginGoogle(); })
        .Method("MXSDKLoginFacebook", [](S& s) { s.MXSDKLoginFacebook(); })
        .Method("MXSDKLoginApple", [](S& s) { s.MXSDKLoginApple(); })
        .Method("MXSDKGameLogin", [](S& s) { s.MXSDKGameLogin(); })
        .Method("MXSDKUserLogin", [](S& s, Str id, int type, Str name, Str icon) { s.MXSDKUserLogin(id, type, name, icon); })
        .Method("MXSDKHeartbeatCheck", [](S& s) { s.MXSDKHeartbeatCheck(); })
        .Method("MXSDKGetUserData", [](S& s, Str archive, int version) { s.MXSDKGetUserData(archive, version); })
        .Method("MXSDKUploadScore", [](S& s, int score, Str info, Str rankingid) { s.MXSDKUploadScore(score, info, rankingid); })
        .Method("MXSDKGetUserRank", [](S& s, Str rankingid) { s.MXSDKGetUserRank(rankingid); })
        .Method("MXSDKGetGameAnoncements", [](S& s, Str channel, Str version, Str language) {
            s.MXSDKGetGameAnoncements(channel, version, language);
        })
        .Method("MXSDKGetActivitiesWithChannel", [](S& s, Str channel, Str language) {
            s.MXSDKGetActivitiesWithChannel(channel, language);
        })
        .Method("MXSDKConfigSync", [](S& s, Str appVer, int lastVer) { s.MXSDKConfigSync(appVer, lastVer); })
        .Method("MXSDKGetAppVersion", [](S& s, int channel) { s.MXSDKGetAppVersion(channel); })
        .Method("MXSDKLoadAndShowBannerAd", [](S& s) { s.MXSDKLoadAndShowBannerAd(); })
        .Method("MXSDKHideBannerAd", [](S& s) { s.MXSDKHideBannerAd(); })
        .Method("MXSDKShowInterstitialAd", [](S& s) { s.MXSDKShowInterstitialAd(); })
        .Method("MXSDKHasRewardedVideoAd", [](S& s) { return s.MXSDKHasRewardedVideoAd(); })
        .Method("MXSDKLoadRewardedAd", [](S& s) { s.MXSDKLoadRewardedAd(); })
        .Method("MXSDKShowRewardedVideoAd", [](S& s) { s.MXSDKShowRewardedVideoAd(); })
        .Method("MXSDKShareText", [](S& s, Str str) { s.MXSDKShareText(str); })
        .Method("MXSDKSetLocalNotification", [](S& s, int id, Str title, Str content, int delayTime) {
            s.MXSDKSetLocalNotification(id, title, content, delayTime);
        })
        .Method("MXSDKCancelLocalNotification", [](S& s, int id) { s.MXSDKCancelLocalNotification(id); })
        .Method("MXSDKCancelAllLocalNotification", [](S& s) { s.MXSDKCancelAllLocalNotification(); })
        .Method("MXSDKFeedBackSubmit", [](S& s, Str msg, Str connect, Str docInfo) {
            s.MXSDKFeedBackSubmit(msg, connect, docInfo);
        })
        .Method("MXSDKRegisterAllEventCallBack", [](S& s) { s.MXSDKRegisterAllEventCallBack(); })
        // The response handlers, for scripts that raise an answer themselves.
        .Method("MXSDKGameLoginResponseEvent", [](S& s, Str t) { s.MXSDKGameLoginResponseEvent(t); })
        .Method("MXSDKLoginResponseEvent", [](S& s, Str t) { s.MXSDKLoginResponseEvent(t); })
        .Method("MXSDKLoginFacebookResponseEvent", [](S& s, Str t) { s.MXSDKLoginFacebookResponseEvent(t); })
        .Method("MXSDKLoginAppleResponseEvent", [](S& s, Str t) { s.MXSDKLoginAppleResponseEvent(t); })
        .Method("MXSDKLoginGoogleResponseEvent", [](S& s, Str t) { s.MXSDKLoginGoogleResponseEvent(t); })
        .Method("MXSDKHeartbeatCheckResponseEvent", [](S& s, Str t) { s.MXSDKHeartbeatCheckResponseEvent(t); })
        .Method("MXSDKGetUserDataResponseEvent", [](S& s, Str t) { s.MXSDKGetUserDataResponseEvent(t); })
        .Method("MXSDKUploadScoreResponseEvent", [](S& s, Str t) { s.MXSDKUploadScoreResponseEvent(t); })
        .Method("MXSDKGetUserRankResponseEvent", [](S& s, Str t) { s.MXSDKGetUserRankResponseEvent(t); })
        .Method("MXSDKMXSDKGetGameAnoncementsResponseEvent",
                [](S& s, Str t) { s.MXSDKMXSDKGetGameAnoncementsResponseEvent(t); })
        .Method("MXSDKGetActivitiesWithChannelResponseEvent",
                [](S& s, Str t) { s.MXSDKGetActivitiesWithChannelResponseEvent(t); })
        .Method("MXSDKConfigSyncResponseEvent", [](S& s, Str t) { s.MXSDKConfigSyncResponseEvent(t); })
        .Method("MXSDKGetAppVersionResponseEvent", [](S& s, Str t) { s.MXSDKGetAppVersionResponseEvent(t); })
        .Method("MXSDKBannerAdLoadedResponseEvent",
                [](S& s, Str t, float height) { s.MXSDKBannerAdLoadedResponseEvent(t, height); })
        .Method("MXSDKBannerAdFailedResponseEvent",
                [](S& s, Str t, Str second) { s.MXSDKBannerAdFailedResponseEvent(t, second); })
        .Method("MXSDKBannerBeClickResponseEvent", [](S& s, Str t) { s.MXSDKBannerBeClickResponseEvent(t); })
        .Method("MXSDKInterstitialLoadedResponseEvent", [](S& s, Str t) { s.MXSDKInterstitialLoadedResponseEvent(t); })
        .Method("MXSDKInterstitialFailedResponseEvent",
                [](S& s, Str t, Str second) { s.MXSDKInterstitialFailedResponseEvent(t, second); })
        .Method("MXSDKRewardedVideoLoadedResponseEvent",
                [](S& s, Str t) { s.MXSDKRewardedVideoLoadedResponseEvent(t); })
        .Method("MXSDKRewardedVideoFailedResponseEvent",
                [](S& s, Str t, Str second) { s.MXSDKRewardedVideoFailedResponseEvent(t, second); })
        .Method("MXSDKRewardedVideoShowResponseEvent", [](S& s, Str t) { s.MXSDKRewardedVideoShowResponseEvent(t); })
        .Method("MXSDKRewardedVideoClickedResponseEvent",
                [](S& s, Str t) { s.MXSDKRewardedVideoClickedResponseEvent(t); })
        .Method("MXSDKRewardedVideoReceivedRewardResponseEvent",
                [](S& s, Str t, Str second, float amount) {
                    // The amount passes through a float, which holds every whole number exactly
                    // only up to 16777216; 16777217 arrives as 16777216.
                    s.MXSDKRewardedVideoReceivedRewardResponseEvent(t, second, amount);
                })
        .Method("MXSDKRewardedVideoClosedResponseEvent",
                [](S& s, Str t) { s.MXSDKRewardedVideoClosedResponseEvent(t); })
        .Method("MXSDKFeedBackSubmitResponseEvent", [](S& s, Str t) { s.MXSDKFeedBackSubmitResponseEvent(t); })
        // A table stands for the SDK's map: one entry or more means a video is there.
        .Method("MXSDKHasRewardedVideoAdResponseEvent",
                [](S& s, script::LuaTable data) {
                    // Counts only what TableLabels keeps: {ad = "x"} gives one entry, {ready =
                    // true} none. A missing table is passed on as an empty map, so the handler
                    // runs here, whereas CustomEventByLuaTable returns early.
                    const S::Labels map = data ? TableLabels(data) : S::Labels{};
                    s.MXSDKHasRewardedVideoAdResponseEvent(map);
                })
        .Method("SDKCall", [](S& s, Str f, Str json) { s.SDKCall(f, json); })
        .Method("SDKCall_Bool", [](S& s, Str f, Str json) { return s.SDKCall_Bool(f, json); })
        .Method("SDKCall_Float", [](S& s, Str f, Str json) { return s.SDKCall_Float(f, json); })
        .Method("SDKCall_Int", [](S& s, Str f, Str json) { return s.SDKCall_Int(f, json); })
        .Method("SDKCall_String", [](S& s, Str f, Str json) { return s.SDKCall_String(f, json); })
        .Method("Login", [](S& s, Str json) { s.Login(json); })
        .Method("Logout", [](S& s, Str json) { s.Logout(json); })
        .Method("SwitchAccount", [](S& s, Str json) { s.SwitchAccount(json); })
        .Method("SendGameEvent", [](S& s, Str json) { s.SendGameEvent(json); })
        .Method("IsInitSuccess", [](S& s) { return s.IsInitSuccess(); })
        .Method("GetSDKInfo", [](S& s, Str json) { return s.GetSDKInfo(json); })
        .Method("GetIMEI", [](S& s, Str json) { return s.GetIMEI(json); })
        .Method("GetObbPath", [](S& s) { return s.GetObbPath(); })
        .Method("GetApplicationMation", [](S& s, Str f, Str json) { return s.GetApplicationMation(f, json); })
        .Method("GetPermission", [](S& s, Str permission) { return s.GetPermission(permission); })
        .Method("GetDiskFreeSpace", [](S& s, Str path) { return s.GetDiskFreeSpace(path); })
        // Listed among the instance operations too: sdk:Running() as well as SDKInterface.Running().
        .Method("Running", [](S&) { return S::Running(); });

    script::Enum<SDKFuncType>(L, "SDKInterface.FuncType");
    // A script calling this takes the path of a bridge message past the name test in
    // ReceiveMessage: the text is logged and given to the script hook.
    script::Class<SDKListener>(L, "SDKListener").Method("SDKCallBack", &SDKListener::SDKCallBack);

    // What the scripted Java side recorded, for scripts that show it (the demo): a list of
    // {class, method, args (as text), frame}; empty without the scripted side.
    script::Class<ScriptedSdkSide>(L, "ScriptedSdkSide").RawStaticMethod("RecordedCalls", [](lua_State* Ls) -> int {
        // Pushed before the lookup so that the early return also has its one result on the stack.
        lua_newtable(Ls);
        auto side = ScriptedSdkSide::Installed();
        if (!side) return 1;
        int i = 1;
        // Records are in call order, so entry 1 is the oldest. The tables are built anew on each
        // request; a script that changes them leaves the records alone.
        for (const SdkCallRecord& r : side->calls()) {
            lua_newtable(Ls);
            lua_pushlstring(Ls, r.className.data(), r.className.size());
            // lua_setfield pops the value it stores, so the record's table is back on top after
            // each field and -2 names it again for the next.
            lua_setfield(Ls, -2, "class");
            lua_pushlstring(Ls, r.method.data(), r.method.size());
            lua_setfield(Ls, -2, "method");
            lua_pushinteger(Ls, r.frame);
            lua_setfield(Ls, -2, "frame");
            lua_newtable(Ls);
            int k = 1;
            for (const engine::JavaValue& v : r.args) {
                // Texts go in as they are and int32 values in decimal, so "5" and 5 look alike to
                // the script. Any other kind, such as a boolean or an int64, shows the name of its
                // type instead of its value.
                const std::string text = std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                         : std::holds_alternative<std::int32_t>(v)
                                             ? std::to_string(std::get<std::int32_t>(v))
                                             : engine::JavaTypeName(v);
                lua_pushlstring(Ls, text.data(), text.size());
                lua_rawseti(Ls, -2, k++);
            }
            lua_setfield(Ls, -2, "args");
            lua_rawseti(Ls, -2, i++);
        }
        // One result, the outer table; each pass of the loop has removed what it pushed.
        return 1;
    });

    // GameHelper's operations of the platform bridge, on the one table.
    script::Class<GameHelper>(L, "GameHelper").StaticMethod("StopGame", &GameHelperPlatform::StopGame);
}
