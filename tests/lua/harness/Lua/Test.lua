-- The checks of the script-level tests. A failed check is an error line; Finish prints the verdict
-- that the test runner looks for and ends the run.
local Test = { failures = 0, name = "?" }

function Test.Check(cond, what)
    if not cond then
        Test.failures = Test.failures + 1
        Debug.LogError("CHECK FAILED: " .. what)
    end
    return cond
end

function Test.Eq(actual, expected, what)
    return Test.Check(actual == expected,
        string.format("%s: got %s, expected %s", what, tostring(actual), tostring(expected)))
end

function Test.Near(actual, expected, eps, what)
    return Test.Check(type(actual) == "number" and math.abs(actual - expected) <= eps,
        string.format("%s: got %s, expected %s (+/- %s)", what, tostring(actual), tostring(expected), tostring(eps)))
end

function Test.List(actual, expected, what)
    return Test.Eq(table.concat(actual, " "), table.concat(expected, " "), what)
end

-- Runs fn(frame) once per frame for n frames (the first call in the next frame's update chain),
-- then done().
function Test.EachFrame(n, fn, done)
    local gm = GameManager.GetInstance()
    local count = 0
    local tick
    tick = function()
        count = count + 1
        if fn then fn(Time.frameCount) end
        if count >= n then
            gm:RemoveUpdateDelegate(tick)
            if done then done() end
        end
    end
    gm:AddUpdateDelegate(tick)
end

-- Runs fn once Time.frameCount has reached frame.
function Test.AtFrame(frame, fn)
    local gm = GameManager.GetInstance()
    local tick
    tick = function()
        if Time.frameCount >= frame then
            gm:RemoveUpdateDelegate(tick)
            fn()
        end
    end
    gm:AddUpdateDelegate(tick)
end

-- A scene object with a RectTransform, under parent (a Transform) when one is given.
function Test.UIObject(name, parent)
    local go = GameObject.New(name)
    go:AddComponent(RectTransform)
    if parent then go.transform:SetParent(parent, false) end
    return go
end

function Test.Finish()
    if Test.failures == 0 then
        print("CASE PASSED " .. Test.name)
    else
        print(string.format("CASE FAILED %s (%d checks)", Test.name, Test.failures))
    end
    Application.Quit()
end

-- The quit hook of every case: shows in the log that the quit sequence reached the scripts.
LuaGame = LuaGame or {}
function LuaGame.OnApplicationQuit(s)
    print(string.format("LuaGame.OnApplicationQuit(%q)", s))
end

return Test
