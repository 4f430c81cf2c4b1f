-- The arena demo: runs its acts in order, each reporting what the framework did, then quits.
-- An act is a module under Demo/ returning a table with Run(report, done): it reports lines
-- through report(...) and calls done() when finished (at once, or frames later).
-- To add an act, add its module name to the list below.
local acts = {
    "Demo.Boot",
    "Demo.Platform",
    "Demo.Update",
    "Demo.Resources",
    "Demo.Network",
    "Demo.Exit",
}

local function report(act)
    return function(fmt, ...)
        print(string.format("[%s] " .. fmt, act, ...))
    end
end

function Main()
    local i = 0
    local function nextAct()
        i = i + 1
        local name = acts[i]
        if not name then
            Application.Quit()
            return
        end
        local act = require(name)
        act.Run(report(act.title or name), nextAct)
    end
    nextAct()
end

function OnLevelWasLoaded(sceneName)
    print(string.format("[Scene] loaded %s", tostring(sceneName)))
end

LuaGame = LuaGame or {}

function LuaGame.OnEscapeReleased()
    print(string.format("[Input] back key at frame %d", Time.frameCount))
end

function LuaGame.OnApplicationQuit()
    print(string.format("[Exit] quit hook reached the scripts after %d frames, %.2f s", Time.frameCount,
        Time.unscaledTime))
end
