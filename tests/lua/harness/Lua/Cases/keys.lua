-- Back and home keys. Args: "on" when the platform handles them (Android, editor) or "off",
-- then the frames where Escape+Home, and Home alone, are pressed.
return function(Test, args)
    local on = args[1] == "on"
    local both, homeOnly = tonumber(args[2]), tonumber(args[3])
    Test.Check(Time.frameCount < both, "the scripts started after the key frames: " .. Time.frameCount)
    local escapes, homes = {}, {}
    LuaGame.OnEscapeReleased = function(s)
        escapes[#escapes + 1] = string.format("%d:%q", Time.frameCount, s)
    end
    GameManager.GetInstance():AddAndroidHomeDelegate(function() homes[#homes + 1] = Time.frameCount end)

    Test.AtFrame(homeOnly + 2, function()
        if on then
            Test.List(escapes, { string.format("%d:%q", both, "") }, "Escape hook calls")
            Test.List(homes, { homeOnly }, "home chain runs (not in the frame where Escape went down)")
        else
            Test.List(escapes, {}, "no Escape hook on this platform")
            Test.List(homes, {}, "no home chain on this platform")
        end
        Test.Finish()
    end)
end
