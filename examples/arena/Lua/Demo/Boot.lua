-- Act 1: the boot as the framework ran it.
local Boot = { title = "Boot" }

function Boot.Run(report, done)
    local gm = GameManager.GetInstance()
    local record = gm:GetStartRecord()
    local steps, at, detail = {}, {}, {}
    for _, r in ipairs(record) do
        steps[#steps + 1] = r.step
        at[r.step] = r.time
        detail[r.step] = r.detail
    end
    report("platform %s%s, osDir %s, release resources %s", tostring(Application.platform),
        Application.isEditor and " (editor)" or "", LuaConst.osDir, tostring(LuaConst.useReleaseResource))
    report("start-up: %s", table.concat(steps, " > "))
    report("screen %s, cameraScale %.4f, matched to %s", detail["SetResolution"] or "?", GameManager.cameraScale,
        GameManager.matchWidthOrHeight == 1 and "height" or "width")
    if at["SetResolution"] and at["CheckBaseResource"] then
        report("base-resource check %.2f s after start-up (unscaled), splash %s", at["CheckBaseResource"] - at["SetResolution"],
            at["SplashUI.Close"] and "shown and closed" or "not shown")
    end
    report("scripts started at frame %d, %.2f s; arguments: %s", Time.frameCount, Time.unscaledTime,
        #arg > 0 and table.concat(arg, " ") or "none")
    done()
end

return Boot
