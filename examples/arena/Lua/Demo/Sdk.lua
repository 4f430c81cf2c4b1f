-- Act: the platform SDK road. Installs the scripts' callback, signs in with Google, loads and
-- shows a rewarded video, asks for a banner, and reports each answer with the frame it came in,
-- counted from the frame of the request. On Android the answers come from the Java side (run.sh
-- installs a scripted one with --sdk-scenario); elsewhere the editor variant plays the
-- advertising flow itself and nothing answers a sign-in.
local Sdk = { title = "Sdk" }

-- Answers that have not come by then will not: report it rather than hang the run.
local GIVE_UP_FRAMES = 120

local function analyticsEvents()
    local names = {}
    for _, call in ipairs(ScriptedSdkSide.RecordedCalls()) do
        if call.method == "customEvent" then names[#names + 1] = call.args[1] end
    end
    return names
end

function Sdk.Run(report, done)
    local sdk = SDKInterface.GetInstance()
    local android = Application.platform == RuntimePlatform.Android
    local gm = GameManager.GetInstance()
    local asked = {}   -- request -> frame it was made in
    local came = {}    -- event name -> frames after its request
    local texts = {}   -- event name -> text
    local watch
    local started = Time.frameCount

    local function finish()
        gm:RemoveUpdateDelegate(watch)
        sdk.sdkCallBackDelegate = nil
        local parts = {}
        if came.MXSDKLoginGoogle then
            parts[#parts + 1] = string.format("Google +%d", came.MXSDKLoginGoogle)
        elseif not android then
            parts[#parts + 1] = "editor variant"
        else
            parts[#parts + 1] = "no sign-in answer"
        end
        parts[#parts + 1] = string.format("video loaded +%s, shown +%s, reward +%s, closed +%s",
            tostring(came.MXSDKRewardedVideoLoaded), tostring(came.MXSDKRewardedVideoShow),
            tostring(came.MXSDKRewardedVideoReceived), tostring(came.MXSDKRewardedVideoClosed))
        if texts.MXSDKBannerAdFailed then
            parts[#parts + 1] = string.format("banner %q", texts.MXSDKBannerAdFailed)
        end
        local events = analyticsEvents()
        if #events > 0 then
            report("analytics events the SDK recorded: %s", table.concat(events, ", "))
            parts[#parts + 1] = string.format("%d events", #events)
        end
        done(table.concat(parts, "; "))
    end

    local requestOf = {
        MXSDKLoginGoogle = "login",
        MXSDKRewardedVideoLoaded = "load",
        MXSDKRewardedVideoShow = "show",
        MXSDKRewardedVideoReceived = "show",
        MXSDKRewardedVideoClosed = "show",
        MXSDKBannerAdFailed = "banner",
        MXSDKBannerAdLoaded = "banner",
    }
    sdk.sdkCallBackDelegate = function(name, json)
        local request = requestOf[name]
        local after = request and asked[request] and Time.frameCount - asked[request] or 0
        came[name] = after
        texts[name] = json
        report("%s %s, %d frame(s) after the %s request", name, json, after, request or "?")
        if name == "MXSDKRewardedVideoLoaded" then
            report("rewarded video available: %s; showing it", tostring(sdk:MXSDKHasRewardedVideoAd()))
            asked.show = Time.frameCount
            sdk:MXSDKShowRewardedVideoAd()
        elseif name == "MXSDKRewardedVideoClosed" then
            asked.banner = Time.frameCount
            sdk:MXSDKLoadAndShowBannerAd()
        end
    end
    report("%s variant; callback installed at frame %d", android and "Android" or "editor", started)

    asked.login = Time.frameCount
    sdk:MXSDKLoginGoogle()
    asked.load = Time.frameCount
    sdk:MXSDKLoadRewardedAd()

    watch = function()
        local waited = Time.frameCount - started
        local videoDone = came.MXSDKRewardedVideoClosed ~= nil
        -- The banner's answer (Android) comes a frame after it was asked for; the editor
        -- variant only logs the banner.
        local bannerDone = asked.banner and (not android or texts.MXSDKBannerAdFailed or texts.MXSDKBannerAdLoaded)
        local loginDone = not android or came.MXSDKLoginGoogle ~= nil
        if videoDone and bannerDone and loginDone then
            finish()
        elseif waited > GIVE_UP_FRAMES then
            report("still waiting after %d frames; act ended", GIVE_UP_FRAMES)
            finish()
        end
    end
    gm:AddUpdateDelegate(watch)
end

return Sdk
