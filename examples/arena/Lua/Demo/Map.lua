-- Act: map. The arena's map and level files come from their bundle: the level checks as usable,
-- the broken one names its box, the map configuration reads back equal. The arena's
-- MapInformation covers the 60 x 60 ground; a fixed minimap (its layout from the UI bundle) in
-- the top view's right corner shows the battle's hero as main player and its units, the red
-- layer hidden. A walker with a kinematic body crosses the scene's gate (a TriggerArea): the
-- act reports the fixed step it entered at, the stays and the step it left at, then removes the
-- walker and its marker. The hut's BuildingLayer has put its renderers at its drawing order.
-- The minimap stays for the picture; its markers follow the units, and fallen units leave it.
local MapAct = { title = "Map" }

local GIVE_UP_SECONDS = 5
local SPEED = 6  -- world units per second along z
local MAPS = "Assets/Data/Maps/"
local MINIMAP = "Assets/UI/Map/Minimap.prefab"
local ICON = "Assets/UI/Map/MinimapIcon.prefab"
local ICONS = {
    hero = "Assets/UI/Map/hero.png",
    walker = "Assets/UI/Map/walker.png",
    [12] = "Assets/UI/Map/unit_blue.png",
    [13] = "Assets/UI/Map/unit_red.png",
}
local HIDDEN_LAYER = 13

local function fmtPoint(v) return string.format("(%.1f, %.1f)", v.x, v.y) end

-- The level and map files, read through a resource node that gives the bundle back when the
-- act removes it.
local function checkFiles(report, node)
    local function text(name)
        local asset = node:LoadObject(MAPS .. name)
        return asset and asset.text
    end
    local function level(name)
        local source = text(name)
        local loaded = source and LevelData.Load(source, name)
        if not loaded then return "not loaded" end
        local check = loaded:CheckError()
        return check == "" and string.format("no error (%d behaviours, %d events)", #loaded.m_behaviors,
            #loaded.m_events) or check
    end
    local arena = level("Arena.level.json")
    report("Arena.level.json: %s", arena)
    report("Broken.level.json: %s", level("Broken.level.json"))
    local source = text("Arena.map.json")
    local map = source and MapConfig.Load(source, "Arena.map.json")
    if not map then
        report("Arena.map.json: not loaded")
        return "map not loaded"
    end
    local back = MapConfig.Load(map:Save(), "Arena.map.json (saved)")
    report("Arena.map.json: %d spawn, %d trigger regions, first monsters %s; saved and read back %s",
        #map.mSpawnPoint_List, #map.mTriggerRegion_List, tostring(map.mSpawnPoint_List[1].monsterInfoList[1]),
        back and back:Save() == map:Save() and "equal" or "different")
    return arena
end

-- Fallen units leave the minimap for as long as it is shown.
local function keepMarkersLive(info)
    GameManager.GetInstance():AddUpdateDelegate(function()
        local gone = {}
        info:ForeachUnits(function(_, unit)
            if not unit.m_transform then gone[#gone + 1] = unit.m_id end
        end)
        for _, id in ipairs(gone) do info:RemoveUnit(id) end
    end)
end

-- The minimap under the scene's screen canvas, fed with the battle's hero and units.
local function buildMinimap(report)
    local rh = ResourceHelper.GetInstance()
    local info = MapInformation.Instance
    local canvas = GameObject.Find("UI/Canvas")
    if not info or not canvas then
        report("minimap: no %s in the scene", info and "UI/Canvas" or "MapInformation")
        return nil
    end
    local root = rh:LoadSceneObject(MINIMAP, nil)
    root.transform:SetParent(canvas.transform, false)
    local display = root:GetComponent(UIMapDisplay)
    display:SetUnitUITemplate(rh:LoadTemplate(ICON))
    display:RemoveUnitMask(HIDDEN_LAYER)
    keepMarkersLive(info)

    local counts = { [12] = 0, [13] = 0 }
    local hero = GameObject.Find("BattleHero")
    if hero then info:AddUnit("hero", hero.transform, ICONS.hero, true, -1) end
    for _, side in ipairs({ "Blue", "Red" }) do
        for i = 0, 999 do
            local go = GameObject.Find(string.format("%s%03d", side, i))
            if go and ICONS[go.layer] then
                info:AddUnit(go.name, go.transform, ICONS[go.layer], false, go.layer)
                counts[go.layer] = counts[go.layer] + 1
            end
        end
    end
    local size = root.transform:Find("MapParent").rect
    report("minimap: %.0f x %.0f world units on %.0f x %.0f, fixed; %d markers: hero %s, %d blue (layer 12), %d red (layer %d, hidden)",
        info.m_width, info.m_height, size.width, size.height, info.UnitCount, hero and "as main player" or "missing",
        counts[12], counts[13], HIDDEN_LAYER)
    local corner = display:WorldPointToMapPoint(Vector3.New(info.m_minPoint.x, 0, info.m_minPoint.y))
    local centre = display:WorldPointToMapPoint(Vector3.New(info.m_center.x, 0, info.m_center.y))
    local back = display:MapPointToWorldPoint(Vector2.New(30, -15))
    report("conversions: corner -> %s, centre -> %s, map (30, -15) -> world (%.1f, %.1f, %.1f)", fmtPoint(corner),
        fmtPoint(centre), back.x, back.y, back.z)
    return display, info
end

-- Markers shown and parked (a hidden layer's icons wait at farPos), and the hero's icon against
-- the map point of where the hero stood when the minimap last drew (`heroWas`: this delegate
-- runs just before the minimap's frame update; the nav mesh moves the hero later in the frame).
local function describeMarkers(display, info, heroWas)
    local shown, parked = 0, 0
    info:ForeachUnits(function(_, unit)
        local icon = display:GetUnitUI(unit.m_id)
        if icon then
            -- farPos is (-10000, -10000, -10000).
            if icon.transform.localPosition.x < -9999 then parked = parked + 1 else shown = shown + 1 end
        end
    end)
    local line = string.format("%d shown, %d parked at farPos", shown, parked)
    local icon = heroWas and display:GetUnitUI("hero")
    if icon then
        local at = display:WorldPointToMapPoint(heroWas)
        local l = icon.transform.localPosition
        local on = math.abs(l.x - at.x) < 0.01 and math.abs(l.y - at.y) < 0.01
        line = line .. string.format("; hero at world (%.1f, %.1f) -> map point %s, its icon %s (%.1f, %.1f)",
            heroWas.x, heroWas.z, fmtPoint(at), on and "there" or "elsewhere, at", l.x, l.y)
    end
    return line
end

local function hutLine()
    local hut = GameObject.Find("Hut")
    if not hut then return "no hut in the scene" end
    local layer = hut:GetComponent(BuildingLayer)
    local at = 0
    local renderers = hut:GetComponentsInChildren(LineRenderer)
    for _, r in ipairs(renderers) do
        if r.sortingOrder == layer.sortingOrder then at = at + 1 end
    end
    return string.format("%d of %d renderers at drawing order %d", at, #renderers, layer.sortingOrder)
end

function MapAct.Run(report, done)
    local holder = GameObject.New("MapActFiles")
    local filesLine = checkFiles(report, holder:AddComponent(ResourceNode))
    GameObject.Destroy(holder)

    local display, info = buildMinimap(report)
    report("hut: %s", hutLine())

    local gateObject = GameObject.Find("Gate")
    local area = gateObject and gateObject:GetComponent(TriggerArea)
    if not area then
        report("gate: no Gate with a TriggerArea in the scene")
        done(filesLine)
        return
    end
    area:SetTriggerBox(4, 2, 2)
    local gate = gateObject.transform.position
    local walker = GameObject.New("MapWalker")
    walker:AddComponent(SphereCollider).radius = 0.3
    walker:AddComponent(Rigidbody).isKinematic = true
    walker.transform.position = Vector3.New(gate.x, 0, gate.z - 4)
    if info then info:AddUnit("walker", walker.transform, ICONS.walker, false, -1) end
    local start = Time.fixedTime
    local function step() return math.floor((Time.fixedTime - start) / Time.fixedDeltaTime + 0.5) end
    local entered, left, stays = nil, nil, 0
    area.onEnterDelegate = function() entered = entered or step() end
    area.onStayDelegate = function() stays = stays + 1 end
    area.onExitDelegate = function() left = left or step() end

    local gm = GameManager.GetInstance()
    local began = Time.time
    local frames = 0
    local heroWas
    local watch
    watch = function()
        frames = frames + 1
        walker.transform.position = Vector3.New(gate.x, 0, gate.z - 4 + (Time.time - began) * SPEED)
        -- The minimap has drawn a frame: the hidden layer is parked, the rest on their map points.
        if frames == 3 and display then report("markers: %s", describeMarkers(display, info, heroWas)) end
        local hero = info and info:GetUnit("hero")
        heroWas = hero and hero.m_transform and hero.m_transform.position
        if (left and frames >= 3) or Time.time - began > GIVE_UP_SECONDS then
            gm:RemoveUpdateDelegate(watch)
            area.onEnterDelegate = nil
            area.onStayDelegate = nil
            area.onExitDelegate = nil
            if info then info:RemoveUnit("walker") end
            GameObject.Destroy(walker)
            local line
            if entered and left then
                line = string.format("entered at step %d, %d stays, left at step %d", entered, stays, left)
            else
                line = "the walker never crossed the gate"
            end
            report("gate: %s", line)
            if info then
                report("walker removed: %d markers on the minimap", info.UnitCount)
            end
            done(string.format("%s; %s", filesLine == "not loaded" and "level not loaded" or "levels checked", line))
        end
    end
    gm:AddUpdateDelegate(watch)
end

return MapAct
