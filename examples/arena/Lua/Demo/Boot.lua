-- Act 1: the boot as the framework ran it.
local Boot = { title = "Boot" }

local function platformName(value)
    for name, v in pairs(RuntimePlatform) do
        if v == value then return name end
    end
    return tostring(value)
end

function Boot.Run(report, done)
    local gm = GameManager.GetInstance()
    local record = gm:GetStartRecord()
    local steps, at, detail = {}, {}, {}
    local t0 = record[1] and record[1].time or 0
    for _, r in ipairs(record) do
        steps[#steps + 1] = string.format("%s %.2fs", r.step, r.time - t0)
        at[r.step] = r.time
        detail[r.step] = r.detail
    end
    report("platform %s%s, osDir %s, release resources %s", platformName(Application.platform),
        Application.isEditor and " (editor)" or "", LuaConst.osDir, tostring(LuaConst.useReleaseResource))
    report("start-up (unscaled time since the first step): %s", table.concat(steps, " > "))
    report("screen %s, cameraScale %.4f, matched to %s", detail["SetResolution"] or "?", GameManager.cameraScale,
        GameManager.matchWidthOrHeight == 1 and "height" or "width")
    if at["SetResolution"] and at["CheckBaseResource"] then
        local splash = detail["SplashUI.Open"]
        report("base-resource check scheduled %s after start-up, ran in frame time %.2f s later; splash %s",
            detail["ScheduleCheckBaseResource"] or "?", at["CheckBaseResource"] - at["SetResolution"],
            splash == "shown" and "shown, then closed" or (splash or "not used in the editor"))
    end
    report("scripts started at frame %d, %.2f s; arguments: %s", Time.frameCount, Time.unscaledTime,
        #arg > 0 and table.concat(arg, " ") or "none")
    done(string.format("%d start-up steps, scripts at frame %d, %.2f s", #record, Time.frameCount, Time.unscaledTime))
end

return Boot
