-- Tweens in simulated frames of 1/60 s. Every tween here is made at the same moment, so all
-- of them take their first step in the same frame: the first frame in which `v` has moved.
-- From there, step k of every tween is known. Durations sit between two frame counts (0.51 s
-- is between 30 and 31 steps) so that no check depends on rounding of the frame clock.
return function(Test)
    local v, a = 0, 0
    local log = {}
    local function note(s) log[#log + 1] = s end

    local tw = TweenManager.To(function() return v end, function(x) v = x end, 60, 1)
        :SetEase(Ease.Linear)
        :OnComplete(function() note("tween done") end)

    local mover = GameObject.New("Mover").transform
    mover:DOMove(Vector3.New(60, 0, 0), 1):SetEase(Ease.Linear)

    local firedAfter
    local steps = 0
    TweenManager.DelayedCall(0.51, function() firedAfter = steps end)

    TweenManager.Sequence()
        :Append(TweenManager.To(function() return a end, function(x) a = x end, 1, 0.255):SetEase(Ease.Linear))
        :AppendCallback(function() note("after a at " .. steps) end)
        :AppendInterval(0.25)
        :AppendCallback(function() note("sequence end at " .. steps) end)

    local text = GameObject.New("Counter"):AddComponent("Text")
    local count = GameHelper.DONumber(text, 5, 100, 0.5)
    Test.Check(count ~= nil and count:IsActive(), "DONumber returns the running tween")
    Test.Eq(text.text, "5", "DONumber shows the start value at once")
    Test.Eq(GameHelper.DONumber(nil, 0, 1, 1), nil, "DONumber without a text")
    -- The counting tween has the text as its target.
    local other = GameObject.New("Other"):AddComponent("Text")
    GameHelper.DONumber(other, 0, 10, 1)
    Test.Eq(TweenManager.KillByTarget(other), 1, "KillByTarget finds DONumber's tween")
    Test.Eq(other.text, "0", "a killed count stays where it was")

    local first
    Test.EachFrame(75, function(frame)
        if not first and v > 0 then first = frame end
        if not first then return end
        steps = frame - first + 1  -- steps every tween has taken by this frame's update
        if steps == 1 then
            Test.Near(Time.deltaTime, 1 / 60, 1e-6, "simulated frame time")
            Test.Near(v, 1, 1e-3, "first step of the number tween")
        elseif steps == 10 then
            -- DONumber: OutQuad of t = 1/3 is 5/9, so 5 + trunc(100 * 5/9).
            Test.Eq(text.text, "60", "DONumber after a third of its time")
        elseif steps == 15 then
            Test.Near(a, 15 / 60 / 0.255, 1e-3, "the sequence's first tween")
        elseif steps == 30 then
            Test.Near(v, 30, 1e-3, "number tween halfway")
            Test.Near(mover.position.x, 30, 1e-3, "DOMove halfway")
            Test.Check(tw:IsActive() and tw:IsPlaying(), "tween still running halfway")
            Test.Eq(firedAfter, nil, "delayed call not yet")
        elseif steps == 32 then
            Test.Eq(text.text, "105", "DONumber ends at start + end")
            Test.Check(not count:IsActive(), "DONumber's tween ended")
        elseif steps == 61 then
            Test.Eq(v, 60, "number tween ends at its end value")
            Test.Eq(mover.position.x, 60, "DOMove ends at its end value")
            Test.Check(not tw:IsActive() and tw:IsComplete(), "tween complete")
        end
    end, function()
        Test.Check(first ~= nil, "the tweens moved")
        -- The callbacks ran during the tween step that follows the update of `steps`.
        Test.Eq(firedAfter, 30, "delayed call of 0.51 s after 31 steps")
        Test.List(log, { "after a at 15", "sequence end at 30", "tween done" }, "sequence and completion order")
        Test.Eq(TweenManager.TotalActiveTweens(), 0, "no tween left running")
        Test.Finish()
    end)
end
