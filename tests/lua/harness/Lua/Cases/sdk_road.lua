-- The SDK road from a script: the callback the scripts install hears the SDK's answers as an
-- event name and a text, in the frame they are due. "android" runs over the scripted Java side
-- of sdk-road-scenario.json; "editor" over the editor variant, which plays the advertising flow.
local FUNC_TYPES = {
    "MXSDKGameLogin", "MXSDKUserLogin", "MXSDKLoginFacebook", "MXSDKLoginApple", "MXSDKLoginGoogle",
    "MXSDKHeartbeatCheck", "MXSDKGetUserData", "MXSDKUploadScore", "MXSDKGetUserRank", "MXSDKGetGameAnoncements",
    "MXSDKGetActivitiesWithChannel", "MXSDKConfigSync", "MXSDKGetAppVersion", "MXSDKInterstitialLoaded",
    "MXSDKInterstitialFailed", "MXSDKBannerAdLoaded", "MXSDKBannerAdFailed", "MXSDKBannerBeClick",
    "MXSDKRewardedVideoLoaded", "MXSDKRewardedVideoFailed", "MXSDKRewardedVideoShow", "MXSDKRewardedVideoClicked",
    "MXSDKRewardedVideoReceived", "MXSDKRewardedVideoClosed", "MXSDKHasRewardedVideoAd", "MXSDKFeedBackSubmit",
}

local function checkFuncTypes(Test)
    for i, name in ipairs(FUNC_TYPES) do
        Test.Eq(SDKInterface.FuncType[name], i - 1, "FuncType." .. name)
    end
    local n = 0
    for _, v in pairs(SDKInterface.FuncType) do
        if type(v) == "number" then n = n + 1 end
    end
    Test.Eq(n, 26, "FuncType has 26 names")
end

local function recorder(heard)
    return function(name, json)
        heard[#heard + 1] = string.format("%s|%s@%d", name, json, Time.frameCount)
    end
end

local function android(Test)
    local sdk = SDKInterface.GetInstance()
    local heard, listened = {}, {}
    local listener = GameObject.New("SDKReceiver"):AddComponent(SDKListener)
    Test.Check(listener ~= nil, "SDKListener is a component type")
    SDKModel = { OnSDKCall = function(json) listened[#listened + 1] = json .. "@" .. Time.frameCount end }
    local f = recorder(heard)
    sdk.sdkCallBackDelegate = f
    Test.Eq(sdk.sdkCallBackDelegate, f, "the delegate reads back as the function set")

    -- Labels from a table: string and number keys and values as text, the rest dropped.
    SDKInterface.CustomEventByLuaTable("Shop Open", { stage = 3, [2] = "two", ratio = 2.5, flag = true, t = {} })
    SDKInterface.CustomEventByLuaTable("Nothing", nil)
    local events = {}
    for _, call in ipairs(ScriptedSdkSide.RecordedCalls()) do
        if call.method == "customEvent" then events[#events + 1] = call.args[1] .. " " .. call.args[2] end
    end
    Test.Eq(events[#events], 'Shop_Open {"2":"two","ratio":"2.5","stage":"3"}', "the table's labels, sorted")
    Test.Eq(events[1], "Init_SDK {}", "the start-up's first analytics event")

    local at = Time.frameCount
    sdk:MXSDKLoginGoogle()
    sdk:MXSDKGetUserData("save", 4)
    sdk:MXSDKLoadAndShowBannerAd()
    Test.Eq(sdk:MXSDKHasRewardedVideoAd(), true, "the scenario's answer to hasRewardedVideo")
    Test.Eq(#heard, 0, "nothing inside the calls")

    Test.AtFrame(at + 2, function()
        -- Replaced while the sign-in is on its way: the new callback hears it.
        heard.before = #heard
        sdk.sdkCallBackDelegate = recorder(heard)
    end)
    Test.AtFrame(at + 4, function()
        Test.List(heard, {
            "MXSDKBannerAdFailed|no fill@" .. (at + 1),
            "MXSDKGetUserData|{\"archive\":4}@" .. (at + 2),
            "MXSDKLoginGoogle|google-ok@" .. (at + 3),
        }, "answers in the frames they are due")
        Test.List(listened, { "{\"kind\":\"login\"}@" .. (at + 1) }, "SDKListener passes its message to SDKModel.OnSDKCall")
        -- Cleared: a late answer is dropped without a line.
        sdk.sdkCallBackDelegate = nil
        Test.Eq(sdk.sdkCallBackDelegate, nil, "nil clears the delegate")
        sdk:MXSDKHideBannerAd()
        local n = #heard
        Test.AtFrame(at + 7, function()
            Test.Eq(#heard, n, "nothing heard after the delegate was cleared")
            Test.Finish()
        end)
    end)
end

local function editor(Test)
    local sdk = SDKInterface.GetInstance()
    local heard = {}
    sdk.sdkCallBackDelegate = recorder(heard)
    Test.Eq(sdk:MXSDKHasRewardedVideoAd(), true, "the editor variant always has a video")
    -- Scripts may raise answers themselves through the handlers.
    sdk:MXSDKHasRewardedVideoAdResponseEvent({ video = "v1" })
    sdk:MXSDKHasRewardedVideoAdResponseEvent({})
    sdk:MXSDKBannerAdFailedResponseEvent("no fill", "dropped")
    Test.List(heard, {
        "MXSDKHasRewardedVideoAd|{\"able\": \"1\"}@" .. Time.frameCount,
        "MXSDKHasRewardedVideoAd|{\"able\": \"0\"}@" .. Time.frameCount,
        "MXSDKBannerAdFailed|no fill@" .. Time.frameCount,
    }, "handlers called by the script forward at once")
    for i = #heard, 1, -1 do heard[i] = nil end
    local at = Time.frameCount
    sdk:MXSDKLoadRewardedAd()
    sdk:MXSDKLoginGoogle()
    Test.AtFrame(at + 1, function()
        local shown = Time.frameCount
        sdk:MXSDKShowRewardedVideoAd()
        Test.AtFrame(shown + 3, function()
            Test.List(heard, {
                "MXSDKRewardedVideoLoaded|_LoadRewardedVideoAd@" .. (at + 1),
                "MXSDKRewardedVideoShow|@" .. (shown + 1),
                "MXSDKRewardedVideoReceived|@" .. (shown + 2),
                "MXSDKRewardedVideoClosed|@" .. (shown + 2),
            }, "the editor variant's advertising flow, frame by frame; no sign-in answer")
            sdk.sdkCallBackDelegate = nil
            Test.Finish()
        end)
    end)
end

return function(Test, args)
    checkFuncTypes(Test)
    if args[1] == "android" then android(Test) else editor(Test) end
end
