-- Act: timeline. The arena scene's director plays Assets/Timeline/Beacons.timeline, an
-- activation track per beacon; the act reports each switch with the director's time (game
-- time since it started) and the end, when the director stops by itself.
local Timeline = { title = "Timeline" }

local BEACONS = { "Beacon_North", "Beacon_South" }
-- A director that has not stopped by then will not: report it rather than hang the run.
local GIVE_UP_SECONDS = 10

function Timeline.Run(report, done)
    local host = GameObject.Find("TimelineDirector")
    local director = host and host:GetComponent(PlayableDirector)
    if not director or not director.playableAsset then
        report("no director with a timeline in the scene (the Resources act loads the arena); act skipped")
        done("skipped: no director")
        return
    end
    local beacons, seen, switches = {}, {}, {}
    -- Inactive objects are not found by name: go through their (active) parent.
    local parent = GameObject.Find("Beacons")
    for _, name in ipairs(BEACONS) do
        local child = parent and parent.transform:Find(name)
        beacons[name] = child and child.gameObject
        seen[name] = beacons[name] and beacons[name].activeSelf
        switches[name] = {}
    end
    report("%s: %.2f s, %d tracks bound; playing", director.playableAsset.name, director.duration, #director.bindings)

    local gm = GameManager.GetInstance()
    local started = Time.time
    local watch
    local function finish(result)
        gm:RemoveUpdateDelegate(watch)
        done(result)
    end
    watch = function()
        -- The director evaluated after the last frame's Update; its time is that evaluation's.
        for _, name in ipairs(BEACONS) do
            local beacon = beacons[name]
            local on = beacon and beacon.activeSelf
            if on ~= seen[name] then
                seen[name] = on
                local line = string.format("%s %.2f s", on and "on" or "off", director.time)
                table.insert(switches[name], line)
                report("%s %s", name, line)
            end
        end
        if director.state ~= PlayState.Playing then
            report("stopped at the end after %.2f s of game time", Time.time - started)
            finish(string.format("%s %s; stopped at the end", BEACONS[1], table.concat(switches[BEACONS[1]], ", ")))
        elseif Time.time - started > GIVE_UP_SECONDS then
            report("still playing after %d s; act ended", GIVE_UP_SECONDS)
            finish("did not stop")
        end
    end
    director:Play()
    gm:AddUpdateDelegate(watch)
end

return Timeline
