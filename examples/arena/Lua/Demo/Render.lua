-- Act: rendering data and animation. The arena's Sentinel has an Animator on
-- Assets/Anim/Sentinel.controller; the act cross-fades it from Idle to Run and reports the
-- state and its time as the animators stage moves them, frame by frame (60 frames a second).
local Render = { title = "Render" }

local function stateName(info)
    for _, name in ipairs({ "Idle", "Run" }) do
        if info:IsName(name) then return name end
    end
    return string.format("#%d", info.shortNameHash)
end

local function describe(animator)
    local now = animator:GetCurrentAnimatorStateInfo(0)
    local line = string.format("%s at %.3f (length %.2f s)", stateName(now), now.normalizedTime, now.length)
    if animator:IsInTransition(0) then
        local nxt = animator:GetNextAnimatorStateInfo(0)
        line = line .. string.format(", fading into %s at %.3f", stateName(nxt), nxt.normalizedTime)
    end
    return line
end

function Render.Run(report, done)
    local sentinel = GameObject.Find("Sentinel")
    local animator = sentinel and sentinel:GetComponent(Animator)
    if not animator or not animator.runtimeAnimatorController then
        report("no Sentinel with an animator in the scene (the Resources act loads the arena); act skipped")
        done("skipped: no animator")
        return
    end
    local body = sentinel.transform:Find("Body")
    report("Sentinel: %s, %d clips (Idle %.2f s, Run %.2f s)", describe(animator),
        #animator.runtimeAnimatorController.animationClips, GameHelper.GetAnimationLength(animator, "Idle"),
        GameHelper.GetAnimationLength(animator, 1))

    local gm = GameManager.GetInstance()
    local frames, watch = 0, nil
    -- Speed keeps the controller's Run -> Idle transition (Speed < 0.5) from taking it back.
    animator:SetFloat("Speed", 1)
    animator:CrossFade("Run", 0.5)
    report("Speed %.1f, CrossFade(\"Run\", 0.5) asked: %s (it acts at the next update)", animator:GetFloat("Speed"),
        describe(animator))
    watch = function()
        frames = frames + 1
        -- The animators stage ran after the last frame's Update; this is its result.
        if frames == 2 or frames == 16 or frames == 40 then
            report("frame +%d: %s, body height %.3f", frames - 1, describe(animator), body.localPosition.y)
        end
        if frames == 40 then
            gm:RemoveUpdateDelegate(watch)
            local now = animator:GetCurrentAnimatorStateInfo(0)
            done(string.format("animator %s at %.2f after CrossFade", stateName(now), now.normalizedTime))
        end
    end
    gm:AddUpdateDelegate(watch)
end

return Render
