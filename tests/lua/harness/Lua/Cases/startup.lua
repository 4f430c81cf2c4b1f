-- The start-up sequence: fixed order of the steps, the settings of step 2, the delay of the
-- base-resource check (0.05 s in the editor, 1.5 s on a device), and the script arguments.
-- Args: "editor" | "device", then any extra arguments to echo back.
local order = {
    "SplashUI.Open", "SDKInterface.Init", "PathUtils.Init", "AudioManager.Init", "NetworkManager.Init",
    "ControllerManager.Init", "SkillManager.Init", "RVOManager.Init", "SetResolution",
    "ScheduleCheckBaseResource", "CheckBaseResource", "SplashUI.Close", "AssetsUtil.Decompress", "InitLuaEngine",
}

return function(Test, args)
    local mode = args[1]
    local device = mode == "device"
    local delay = device and 1.5 or 0.05
    -- Device runs go in real time (the unpacking reads real files), where frames vary a little.
    local slack = device and 0.25 or 1 / 60

    Test.Eq(Application.isEditor, not device, "Application.isEditor")
    Test.Eq(Time.timeScale, 1, "Time.timeScale")
    Test.Eq(Application.targetFrameRate, 60, "Application.targetFrameRate")
    Test.Eq(Application.runInBackground, true, "Application.runInBackground")

    local record = GameManager.GetInstance():GetStartRecord()
    local names, at, detail = {}, {}, {}
    for i, r in ipairs(record) do
        names[i] = r.step
        at[r.step] = r.time
        detail[r.step] = r.detail
    end
    print("start record: " .. table.concat(names, ", "))

    -- Every recorded step is a known one, in the fixed order.
    local pos = 0
    for _, name in ipairs(names) do
        local found
        for j = pos + 1, #order do
            if order[j] == name then found = j break end
        end
        Test.Check(found ~= nil, "step out of order or unknown: " .. name)
        pos = found or pos
    end
    for _, required in ipairs({ "SetResolution", "ScheduleCheckBaseResource", "CheckBaseResource", "InitLuaEngine" }) do
        Test.Check(at[required] ~= nil, "missing step " .. required)
    end
    Test.Eq(detail["ScheduleCheckBaseResource"], device and "1.5 s" or "0.05 s", "scheduled delay")
    Test.Eq(at["SplashUI.Open"] ~= nil, device, "splash opened")
    Test.Eq(at["SplashUI.Close"] ~= nil, device, "splash closed")

    -- The check waits for the delay on unscaled time. Start runs inside frame 1, whose time the
    -- delay already counts, so the records may be a frame apart either way.
    local waited = at["CheckBaseResource"] - at["SetResolution"]
    Test.Check(waited >= delay - slack - 1e-6 and waited <= delay + slack + 1e-6,
        string.format("base-resource check after %.4f s, expected %.2f s", waited, delay))
    Test.Check(Time.unscaledTime >= delay - 1e-4, "Main ran before the delay: " .. Time.unscaledTime)

    Test.Eq(LuaConst.useReleaseResource, device, "LuaConst.useReleaseResource")
    Test.Eq(LuaConst.useReleaseLua, device, "LuaConst.useReleaseLua")
    Test.Eq(LuaConst.useReleaseConfig, device, "LuaConst.useReleaseConfig")
    local main = GameMain.Get()
    Test.Check(main ~= nil, "GameMain.Get()")
    if main then Test.Eq(main.useReleaseResource, device, "GameMain.useReleaseResource") end

    print("script args: " .. table.concat(args, "|"))
    Test.Finish()
end
