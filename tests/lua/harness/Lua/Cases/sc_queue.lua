-- The main-thread queue seen from the scripts: an action queued from an action runs in the next
-- pass, not the same one; an action that raises ends its pass (the frame guard logs it and the
-- rest of that frame's chain is skipped) and the actions behind it run in the next frame.
return function(Test)
    local gm = GameManager.GetInstance()
    local ran, chain = {}, {}
    local function mark(name) ran[#ran + 1] = name .. "@" .. Time.frameCount end
    local s1, s2
    local tick
    tick = function()
        local f = Time.frameCount
        chain[f] = true
        if not s1 then
            s1 = f
            MainThreadActionQueue.Add(function()
                mark("outer")
                MainThreadActionQueue.Add(function() mark("inner") end)
            end)
            Test.Eq(MainThreadActionQueue.Count(), 1, "queued actions")
        elseif f == s1 + 3 then
            Test.List(ran, { "outer@" .. (s1 + 1), "inner@" .. (s1 + 2) }, "an action queued from an action")
            ran = {}
            s2 = f
            MainThreadActionQueue.Add(function() mark("first") end)
            MainThreadActionQueue.Add(function() error("deliberate error in a queued action") end)
            MainThreadActionQueue.Add(function() mark("third") end)
        elseif s2 and f == s2 + 3 then
            gm:RemoveUpdateDelegate(tick)
            Test.List(ran, { "first@" .. (s2 + 1), "third@" .. (s2 + 2) }, "the actions behind a failing one")
            Test.Eq(chain[s2 + 1], nil, "the chain of the failing pass's frame is skipped")
            Test.Eq(chain[s2 + 2], true, "the next frame runs its chain again")
            Test.Eq(MainThreadActionQueue.Count(), 0, "queue empty at the end")
            MainThreadActionQueue.Add(nil)
            Test.Eq(MainThreadActionQueue.Count(), 0, "nil is not queued")
            Test.Finish()
        end
    end
    gm:AddUpdateDelegate(tick)
end
