-- Act: a battle of simple units. Two sides of 250 units (layers 12 and 13) stand on the arena's
-- nav mesh; each is a crowd-simulator agent that steers to the next corner of its nav path to
-- the nearest enemy (found through the registry's side trees), moves by the simulated velocity
-- and attacks with "attack1" when close. The Collider walls become simulator edges, two box
-- obstacles stand in the field, a hero path-finds across and the camera follows it. The fight
-- keeps running after the act for the picture; the act reports its counts after its steps.
local Battle = { title = "Battle" }

local PER_SIDE = 250
local STEPS = 150            -- fixed steps the act watches (3 s at 0.02 s)
local RETARGET_EVERY = 10    -- each unit looks for a target and a path every 10 steps, staggered
local SEARCH_RADIUS = 80
local SPEED = 3
local REACH = 1.2
local HIT_EVERY = 25         -- steps between two hits of one attacker
local HP = 3
local WALKABLE = 1
local FAR = Vector2.New(1000, 1000)
-- The crowd unit's clips, baked at build time into a vertex-animation map beside its clip list.
local ANIM_MAP = "Assets/Anim/Grunt_animMap.rawtex"
local ANIM_DATA = "Assets/Anim/Grunt_animData.json"

local function flat(v) return Vector3.New(v.x, 0, v.z) end

function Battle.Run(report, done)
    if #NavMesh.CalculateTriangulation().areas == 0 then
        report("no active nav mesh (the Resources act loads the arena); act skipped")
        done("skipped: no nav mesh")
        return
    end
    local surface = GameObject.Find("NavMesh")
    if surface then
        -- The arena's one surface takes its data through the register as a level scene would.
        local reg = surface:AddComponent(NavmeshDataRegister)
        reg.navmeshAssetPath = "Assets/Scenes/Arena.navmesh"
    end

    local sim = RVOSimulator.GetInstance()
    local rvo = RVOManager.GetInstance()
    sim:Clear()
    sim:SetAgentDefaults(3, 8, 1, 2, 0.4, SPEED, Vector2.New(0, 0))
    sim:SetTimeStep(Time.fixedDeltaTime)
    rvo:BuildSceneCollider()
    local boxes = {}
    for i, at in ipairs({ Vector3.New(-12, 0, -24), Vector3.New(12, 0, -24) }) do
        local go = GameObject.New("BattleBox" .. i)
        go.transform.position = at
        local box = go:AddComponent(NavMeshBoxObstacle)
        box:Set(Vector3.New(3, 2, 3))
        rvo:AddRvoBounds(at, 3, 3)
        boxes[i] = box
    end
    report("arena: %d wall box(es) under Collider as crowd edges, 2 box obstacles carving the mesh", #rvo.colBounds)

    local rh = ResourceHelper.GetInstance()
    local map = rh:UseReleaseResource() and rh:LoadTexture(ANIM_MAP, nil) or nil
    -- One player reads the clip list; the units take copies of it, and it goes after them.
    local clipsGO, clips = nil, nil
    if map then
        clipsGO = GameObject.New("BattleClips")
        clips = clipsGO:AddComponent(AnimMapController)
        if not clips:LoadAnimDataList(ANIM_DATA) then clips = nil end
    end
    if clips then
        local names = {}
        for _, d in ipairs(clips.animDataList) do
            names[#names + 1] = string.format("%s %d rows %.2f s", d.name, d.frameCount, d.animLen)
        end
        report("unit animation map %s: %dx%d, clips: %s", ANIM_MAP, map.width, map.height, table.concat(names, ", "))
    else
        report("no baked unit animation map (%s); units play no clips", ANIM_MAP)
    end

    local registry = ControllerManager.GetInstance()
    local units, byName = {}, {}
    for side = 1, 2 do
        local layer = side == 1 and 12 or 13
        -- Two blocks of 18 x 14 facing each other across the gap between the walls.
        local x0 = side == 1 and -21.5 or 4.5
        for i = 0, PER_SIDE - 1 do
            local name = string.format("%s%03d", side == 1 and "Blue" or "Red", i)
            local go = GameObject.New(name)
            go.layer = layer
            go.transform.position = Vector3.New(x0 + (i % 18) * 1.0, 0, -7 + math.floor(i / 18) * 1.0)
            if clips then
                -- A renderer for the clip vector, then the player (it finds the renderer on Awake).
                go:AddComponent(MeshRenderer)
                local anim = go:AddComponent(AnimMapController)
                anim.animDataList = clips.animDataList
                anim:PlayAnimation("idle")
            end
            local u = BaseController.New()
            u:SetSceneObject(go)
            u:AddNavAgent()
            u:SetMoveSpeed(SPEED)
            registry:Add(name, u)
            local p = go.transform.position
            local rec = { name = name, unit = u, layer = layer, enemy = side == 1 and 13 or 12, hp = HP,
                id = sim:AddAgent(Vector2.New(p.x, p.z)), path = NavMeshPath.New(), wait = 0 }
            units[#units + 1] = rec
            byName[name] = rec
        end
    end
    if clipsGO then GameObject.Destroy(clipsGO) end
    report("units: %d blue on layer 12, %d red on layer 13, each a crowd agent (%d in the simulator)", PER_SIDE,
        PER_SIDE, sim:GetNumAgents())

    local hero = RoleController.New()
    local heroGO = GameObject.New("BattleHero")
    heroGO.layer = 12
    heroGO.transform.position = Vector3.New(-28, 0, 20)
    hero:SetSceneObject(heroGO)
    hero:AddNavAgent()
    hero:SetMoveSpeed(6)
    local heroGoes = hero:PathFinding(Vector3.New(28, 0, 20))
    local rig = CameraController.GetInstance()
    rig:Setup()
    rig:LookAtDefault(heroGO.transform)
    rig:DoAction(Vector3.New(0.3, 1, 0.5), 20, 0, 65)
    report("hero path-finds %s to (28, 20) over %d corners; the camera follows it", tostring(heroGoes),
        #(hero:GetNavAgentPathPoints() or {}))

    local gm = GameManager.GetInstance()
    local steps, queries, found, hits, kills, spent = 0, 0, 0, 0, 0, 0
    local played, playedLen = 0, 0
    local shaken = false
    local reported = false

    local function kill(rec)
        rec.dead = true
        kills = kills + 1
        registry:Remove(rec.name)
        rec.unit:Destroy(true)
        sim:SetAgentPosition(rec.id, FAR)
        sim:SetAgentPrefVelocity(rec.id, Vector2.New(0, 0))
        if not shaken then
            shaken = true
            rig:DoShake(Vector2.New(0.3, 0.3), 0.4, 1)
        end
    end

    local function step()
        local t0 = os.clock()
        steps = steps + 1
        hero:FixedStep()
        for i, rec in ipairs(units) do
            if not rec.dead then
                local u = rec.unit
                local p = u:GetPosition()
                sim:SetAgentPosition(rec.id, Vector2.New(p.x, p.z))
                if (steps + i) % RETARGET_EVERY == 0 or not rec.target then
                    queries = queries + 1
                    local t = RVOManager.SearchNearestAgent(p, SEARCH_RADIUS, rec.enemy)
                    rec.target = t and byName[t.gameObject.name] or nil
                    if rec.target then
                        found = found + 1
                        local goal = rec.target.unit:GetPosition()
                        if NavMesh.CalculatePath(p, goal, WALKABLE, rec.path) and #rec.path.corners >= 2 then
                            rec.corner = rec.path.corners[2]
                        else
                            rec.corner = goal
                        end
                    end
                end
                local tgt = rec.target
                if tgt and tgt.dead then tgt, rec.target = nil, nil end
                local pref = Vector2.New(0, 0)
                if tgt then
                    local gap = flat(tgt.unit:GetPosition() - p)
                    if gap.magnitude <= REACH then
                        rec.wait = rec.wait - 1
                        if rec.wait <= 0 then
                            rec.wait = HIT_EVERY
                            u:PlayAnimation("attack1", false)
                            if u.curAnimLen > 0 then
                                played = played + 1
                                playedLen = u.curAnimLen
                            end
                            hits = hits + 1
                            tgt.hp = tgt.hp - 1
                            if tgt.hp <= 0 then kill(tgt) end
                        end
                    else
                        local to = flat(rec.corner - p)
                        if to.magnitude < 0.5 then to = gap end
                        local d = to.normalized * SPEED
                        pref = Vector2.New(d.x, d.z)
                    end
                end
                sim:SetAgentPrefVelocity(rec.id, pref)
            end
        end
        sim:DoStep()
        for _, rec in ipairs(units) do
            if not rec.dead then
                local v = sim:GetAgentVelocity(rec.id)
                local speed = math.sqrt(v.x * v.x + v.y * v.y)
                if speed > 0.5 then
                    -- Half a second ahead at the simulated speed: the registry's next step moves
                    -- the unit one step of it.
                    rec.unit:MoveBy(Vector3.New(v.x, 0, v.y) * 0.5, RotationType.Immediate, speed)
                else
                    rec.unit:StopMove()
                end
            end
        end
        spent = spent + (os.clock() - t0)
        if steps == STEPS and not reported then
            reported = true
            local alive, blue, red, closest = {}, 0, 0, math.huge
            for _, rec in ipairs(units) do
                if not rec.dead then
                    alive[#alive + 1] = rec.unit:GetPosition()
                    if rec.layer == 12 then blue = blue + 1 else red = red + 1 end
                end
            end
            for a = 1, #alive do
                local pa = alive[a]
                for b = a + 1, #alive do
                    local dx, dz = pa.x - alive[b].x, pa.z - alive[b].z
                    local d = dx * dx + dz * dz
                    if d < closest then closest = d end
                end
            end
            closest = math.sqrt(closest)
            report("targets found: %d of %d nearest-enemy queries, %d hits, %d units down", found, queries, hits, kills)
            report("attacks played from the baked map: %d of %d hits (\"attack1\" %.2f s)", played, hits, playedLen)
            report("minimum spacing between live units: %.2f (crowd radius 0.4)", closest)
            report("%.2f ms per fixed step for the act's steering and the crowd step (%d steps)", spent * 1000 / steps,
                steps)
            report("survivors: %d blue, %d red; the hero at (%.1f, %.1f), camera mode %d", blue, red,
                hero:GetPosition().x, hero:GetPosition().z, rig.camaraMod)
            done(string.format("%d units, %d targets found, spacing %.2f, %.2f ms/step, %d+%d survive", 2 * PER_SIDE,
                found, closest, spent * 1000 / steps, blue, red))
        end
    end
    gm:AddFixedStepDelegate(step)
end

return Battle
