-- The keyboard relay, run by the scripts once per frame: watched keys reach
-- CustomKeyEvent.OnCustomKeyDown by name, several in one frame in list order (letters, then F1..F15).
-- Args: the frame of the last scripted press.
return function(Test, args)
    local last = tonumber(args[1])
    local seen = {}
    CustomKeyEvent.OnCustomKeyDown = function(key) seen[#seen + 1] = Time.frameCount .. ":" .. key end
    local relay = CustomKeyEvent.GetInstance()
    local function each() relay:OnUpdate() end
    GameManager.GetInstance():AddUpdateDelegate(each)
    Test.AtFrame(last + 1, function()
        GameManager.GetInstance():RemoveUpdateDelegate(each)
        Test.List(seen, { "20:Q", "20:F3", "25:A", "25:Z", "25:F15" }, "relayed keys")
        Test.Finish()
    end)
end
