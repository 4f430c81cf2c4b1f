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
-- The walker starts this far before the gate's centre: off the 0.1 grid of its per-frame steps, so
-- no frame puts its sphere exactly on the box's face.
local START_BEFORE = 4.05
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
    walker.transform.position = Vector3.New(gate.x, 0, gate.z - START_BEFORE)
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
        walker.transform.position = Vector3.New(gate.x, 0, gate.z - START_BEFORE + (Time.time - began) * SPEED)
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

-- Effects on the map: 10 coins fly from a crate in the world to a counter on the screen (the
-- emitter's front-canvas route; each coin instantiated from its bundle, scattered, then flown
-- and destroyed on arrival, the act counting the landings), and an 8 x 8 placement grid with 4
-- hidden cells on the ground, which stays for the picture. The crate and the counter go.
local COIN = "Assets/Effects/Coin.prefab"
local COINS = 10
local COIN_GIVE_UP_SECONDS = 5

-- The screen canvases the emitter looks for, made (and later removed) only if the scene has none.
local function ensureCanvases()
    local made = {}
    local ui = GameObject.Find("UI")
    if not ui then
        ui = GameObject.New("UI")
        made[#made + 1] = ui
    end
    for _, name in ipairs({ "Canvas", "CanvasForward" }) do
        if not GameObject.Find("UI/" .. name) then
            local go = GameObject.New(name)
            go:AddComponent(RectTransform)
            go.transform:SetParent(ui.transform, false)
            go:AddComponent(Canvas).renderMode = RenderMode.ScreenSpaceOverlay
            made[#made + 1] = go
        end
    end
    return made
end

local function buildGrid()
    local plot = GameObject.New("GridPlot")
    plot.transform.position = Vector3.New(-20, 0, -18)
    local go = GameObject.New("Grid")
    go.transform:SetParent(plot.transform, false)
    local cells = {}
    for i = 1, 64 do cells[i] = Vector2Int.New(0, 0) end
    local grid = GridMeshRenderer.Create(go, Vector3.New(8, 0, 8), Vector3.New(1, 0.02, 1), cells)
    for _, i in ipairs({ 9, 18, 27, 36 }) do grid:SetProperty(i, 0, -2) end
    grid:CreateMesh()
    local mesh = go:GetComponent(MeshFilter).sharedMesh
    local clear = 0
    for _, c in ipairs(mesh.colors) do
        if c.a == 0 then clear = clear + 1 end
    end
    return string.format("%d cells, %d vertices, %d hidden", grid.countX * grid.countZ, mesh.vertexCount, clear / 4)
end

function MapAct.Effects(report, finish)
    local gridLine = buildGrid()
    report("grid: %s", gridLine)

    local made = ensureCanvases()
    local rh = ResourceHelper.GetInstance()
    local crate = rh:LoadSceneObject("Assets/Prefabs/Props/Crate.prefab", Vector3.New(12, 0, -6), Quaternion.New(0, 0, 0, 1), nil)
    crate.name = "CoinCrate"
    local counter = GameObject.New("CoinCounter")
    counter:AddComponent(RectTransform)
    counter.transform:SetParent(GameObject.Find("UI/Canvas").transform, false)
    counter.transform.localPosition = Vector3.New(300, 200, 0)

    local emitter = MoveSpriteEmitter.GetInstance()
    local before = { launched = emitter.launchedCount, landed = emitter.landedCount }
    local out = AnimationCurve.Linear(0, 0, 1, 1)
    local fly = AnimationCurve.New({ Keyframe.New(0, 0, 0, 0), Keyframe.New(1, 1, 2, 0) })
    local group = emitter:EmitterW2UIInUI(crate.transform, true, counter.transform, COIN, COINS, "", out, fly,
        0.3, 0.6, 30, 60, false, 0, 0)
    emitter:Release()

    local gm = GameManager.GetInstance()
    local began = Time.time
    local watch
    watch = function()
        if MoveSpriteEmitter.instance ~= nil and Time.time - began <= COIN_GIVE_UP_SECONDS then return end
        gm:RemoveUpdateDelegate(watch)
        GameObject.Destroy(crate)
        GameObject.Destroy(counter)
        for _, go in ipairs(made) do GameObject.Destroy(go) end
        local launched = emitter.launchedCount - before.launched
        local landed = emitter.landedCount - before.landed
        local line
        if group == 0 then
            line = "the burst was refused"
        else
            line = string.format("%d launched, %d landed", launched, landed)
        end
        report("coins: %d from the crate to the counter: %s", COINS, line)
        finish(string.format("coins %s; grid %s", line, gridLine))
    end
    gm:AddUpdateDelegate(watch)
end

-- The effects follow the map's own part of the act.
local runMap = MapAct.Run
function MapAct.Run(report, done)
    runMap(report, function(summary)
        MapAct.Effects(report, function(line) done(summary .. "; " .. line) end)
    end)
end

return MapAct
