-- The frame guard: an error in a per-frame subscriber is logged, the rest of that frame's chain
-- and its key check are skipped, and the next frame runs the whole cycle again.
-- Args: the frame that fails (an Escape press is scripted for that frame and the next).
return function(Test, args)
    local bad = tonumber(args[1])
    local gm = GameManager.GetInstance()
    local ran, escapes = {}, {}
    LuaGame.OnEscapeReleased = function() escapes[#escapes + 1] = Time.frameCount end

    local function failing()
        if Time.frameCount == bad then error("deliberate error in frame " .. bad) end
    end
    local function later() ran[#ran + 1] = Time.frameCount end
    gm:AddUpdateDelegate(failing)
    gm:AddUpdateDelegate(later)

    Test.AtFrame(bad + 3, function()
        local seen = {}
        for _, f in ipairs(ran) do seen[f] = true end
        Test.Check(not seen[bad], "the rest of the chain ran in the failing frame")
        Test.Check(seen[bad - 1] and seen[bad + 1] and seen[bad + 2], "frames around the failing one ran")
        Test.List(escapes, { bad + 1 }, "Escape handled only outside the failing frame")
        gm:RemoveUpdateDelegate(failing)
        gm:RemoveUpdateDelegate(later)
        Test.Finish()
    end)
end
