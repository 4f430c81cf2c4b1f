-- Act: map. Level data built as the authoring tool would save it, loaded back and checked (the
-- arena's level has no error; a broken one names its box), the arena's map configuration
-- written and read, then a walker with a kinematic body crossing a gate's TriggerArea: the act
-- reports the fixed step it entered at, the stays and the step it left at, and removes the
-- gate and the walker.
local MapAct = { title = "Map" }

local GIVE_UP_SECONDS = 5
local SPEED = 6  -- world units per second along z

local function arenaLevel()
    local level = LevelData.New()
    local wave = BehaviorData.New()
    local box = EditorBoxData.New()
    box.m_name = "Wave1"
    wave.m_editorBoxData = box
    wave.m_type = LevelBehaviorType.CreateMonster
    wave.m_monsterTemplateID = 2001
    wave.m_behaviorTag = level:GetNewBehaviorTag()
    local gate = EventData.New()
    gate.m_type = LevelEventType.UnitEnterTrigger
    gate.m_triggerType = AreaType.Rect
    gate.m_eventTag = level:GetNewEventTag()
    gate:AddLinkBehavior(wave.m_behaviorTag)
    level.m_behaviors = { wave }
    level.m_events = { gate }
    return level
end

local function brokenLevel()
    local level = LevelData.New()
    local b = BehaviorData.New()
    local box = EditorBoxData.New()
    box.m_name = "B1"
    b.m_editorBoxData = box
    b.m_type = LevelBehaviorType.CreateMonster
    level.m_behaviors = { b }
    return level
end

function MapAct.Run(report, done)
    local arena = LevelData.Load(arenaLevel():Save(), "Arena.level.json")
    local check = arena and arena:CheckError() or "not loaded"
    report("Arena.level.json: %s", check == "" and "no error" or check)
    local broken = LevelData.Load(brokenLevel():Save(), "Broken.level.json")
    report("Broken.level.json: %s", broken and broken:CheckError() or "not loaded")

    local map = MapConfig.New()
    map.id = 1
    local spawn = Map_SpawnPoint.New(0)
    spawn.monsterInfoList = { Vector2Int.New(2001, 3) }
    map.mSpawnPoint_List = { spawn }
    local back = MapConfig.Load(map:Save(), "Arena.map.json")
    report("Arena.map.json: %d spawn point(s), first %s", back and #back.mSpawnPoint_List or 0,
        back and tostring(back.mSpawnPoint_List[1].monsterInfoList[1]) or "-")

    local gateObject = GameObject.New("MapGate")
    gateObject.transform.position = Vector3.New(-20, 0, 20)
    local area = gateObject:AddComponent(TriggerArea)
    area:SetTriggerBox(4, 2, 2)
    local walker = GameObject.New("MapWalker")
    walker:AddComponent(SphereCollider).radius = 0.3
    walker:AddComponent(Rigidbody).isKinematic = true
    walker.transform.position = Vector3.New(-20, 0, 16)
    local start = Time.fixedTime
    local function step() return math.floor((Time.fixedTime - start) / Time.fixedDeltaTime + 0.5) end
    local entered, left, stays = nil, nil, 0
    area.onEnterDelegate = function() entered = entered or step() end
    area.onStayDelegate = function() stays = stays + 1 end
    area.onExitDelegate = function() left = left or step() end

    local gm = GameManager.GetInstance()
    local began = Time.time
    local watch
    watch = function()
        local z = 16 + (Time.time - began) * SPEED
        walker.transform.position = Vector3.New(-20, 0, z)
        if left or Time.time - began > GIVE_UP_SECONDS then
            gm:RemoveUpdateDelegate(watch)
            GameObject.Destroy(walker)
            GameObject.Destroy(gateObject)
            local line
            if entered and left then
                line = string.format("entered at step %d, %d stays, left at step %d", entered, stays, left)
            else
                line = "the walker never crossed the gate"
            end
            report("gate: %s", line)
            done(string.format("levels checked; %s", line))
        end
    end
    gm:AddUpdateDelegate(watch)
end

return MapAct
