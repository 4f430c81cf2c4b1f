-- The arena demo: runs its acts in order, each reporting what the framework did, then quits.
-- An act is a module under Demo/ returning a table with Run(report, done, results): it reports
-- lines through report(...) and calls done(result) when finished (at once, or frames later);
-- result is an optional one-line summary of what the act measured. results lists the acts run
-- so far, in order, as { title = ..., lines = { every reported line }, result = ... }.
-- To add an act, add its module name to the list below.
local acts = {
    "Demo.Boot",
    "Demo.Platform",
    "Demo.Sdk",
    "Demo.Update",
    "Demo.Resources",
    "Demo.Audio",
    "Demo.World",
    "Demo.Render",
    "Demo.Timeline",
    "Demo.Network",
    "Demo.Battle",
    "Demo.Skills",
    "Demo.Map",
    "Demo.Cutscene",
    "Demo.Roster",
    "Demo.CombatLog",
    "Demo.Summary",
    "Demo.Exit",
}

local results = {}

local function report(record)
    return function(fmt, ...)
        local line = string.format(fmt, ...)
        record.lines[#record.lines + 1] = line
        print(string.format("[%s] %s", record.title, line))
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
        local record = { title = act.title or name, lines = {} }
        local finished = false
        local function done(result)
            -- A second call would run the remaining acts twice.
            if finished then return end
            finished = true
            if result ~= nil then record.result = tostring(result) end
            results[#results + 1] = record
            nextAct()
        end
        act.Run(report(record), done, results)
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
