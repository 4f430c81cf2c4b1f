-- Delegate chains: an entry added twice runs twice, removal takes out the latest equal entry,
-- removing what is not there does nothing; the after-update chain runs after the per-frame one
-- and the fixed-step chain once per fixed step.
return function(Test)
    local gm = GameManager.GetInstance()
    local log = {}
    local function f() log[#log + 1] = "f" end
    local function g() log[#log + 1] = "g" end
    local function never() log[#log + 1] = "never" end

    gm:AddUpdateDelegate(f)
    gm:AddUpdateDelegate(g)
    gm:AddUpdateDelegate(f)
    gm:RemoveUpdateDelegate(never)

    local stage = 0
    local fixed, order = 0, {}
    local function fixedStep() fixed = fixed + 1 end
    local function after() order[#order + 1] = "after" end
    local function checker()
        stage = stage + 1
        if stage == 3 then order = {} end
        order[#order + 1] = "update"
        if stage == 1 then
            Test.List(log, { "f", "g", "f" }, "chain after adding f, g, f")
            log = {}
            gm:RemoveUpdateDelegate(f)
        elseif stage == 2 then
            -- This frame ran f, g: the second f (the latest) was removed, not the first.
            Test.List(log, { "f", "g" }, "chain after removing f once")
            log = {}
            gm:RemoveUpdateDelegate(f)
            gm:RemoveUpdateDelegate(f)
            gm:AddAfterUpdateDelegate(after)
            gm:AddFixedStepDelegate(fixedStep)
        elseif stage == 3 then
            Test.List(log, { "g" }, "removing f again once none is left does nothing")
            log = {}
            gm:RemoveUpdateDelegate(g)
        elseif stage == 62 then
            Test.List(log, {}, "after removing g the chain is empty")
            gm:RemoveUpdateDelegate(checker)
            gm:RemoveAfterUpdateDelegate(after)
            gm:RemoveFixedStepDelegate(fixedStep)
            -- 60 frames of 1/60 s at fixed steps of 0.02 s: 50 steps, give or take one.
            Test.Check(math.abs(fixed - 60 * (1 / 60) / Time.fixedDeltaTime) <= 1,
                "fixed steps in 60 frames: " .. fixed)
            local pairsOk = true
            for i = 1, #order - 1, 2 do
                if order[i] ~= "update" or order[i + 1] ~= "after" then pairsOk = false end
            end
            Test.Check(pairsOk and #order >= 118, "update then after-update each frame: " .. #order)
            Test.Finish()
        end
    end
    gm:AddUpdateDelegate(checker)
end
