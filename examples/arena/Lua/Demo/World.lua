-- Act: the world services. The arena's nav mesh (baked by the build from examples/arena/Level)
-- is active through the scene's NavMesh surface, and its Collider/Wall boxes stand on layer 16.
-- The act counts the mesh's triangles by area, finds a path across the arena and a ray that the
-- north wall blocks, walks 20 agents from the blue side to the red one, carves the middle gap
-- with an obstacle and shows the path going round, and queries the walls with an overlap and a
-- box sweep. It removes its agents and the obstacle at its end.
local World = { title = "World" }

local WALKABLE = 1
local WALLS = 65536 -- layer 16
local AGENTS = 20
-- Agents that have not arrived by then will not: report it rather than hang the run.
local GIVE_UP_SECONDS = 12

local AREA_NAMES = { [0] = "walkable", [1] = "not walkable", [2] = "jump", [3] = "wall" }

local function pathLength(corners)
    local length = 0
    for i = 2, #corners do length = length + Vector3.Distance(corners[i - 1], corners[i]) end
    return length
end

local function fmt(v) return string.format("(%.1f, %.1f)", v.x, v.z) end

local function cornerList(corners)
    local parts = {}
    for i, c in ipairs(corners) do parts[i] = fmt(c) end
    return table.concat(parts, " ")
end

function World.Run(report, done)
    local tri = NavMesh.CalculateTriangulation()
    if #tri.areas == 0 then
        report("no active nav mesh (the Resources act loads the arena); act skipped")
        done("skipped: no nav mesh")
        return
    end
    local byArea = {}
    for _, a in ipairs(tri.areas) do byArea[a] = (byArea[a] or 0) + 1 end
    local counts = {}
    for a = 0, 3 do
        if byArea[a] then counts[#counts + 1] = string.format("%s %d", AREA_NAMES[a], byArea[a]) end
    end
    report("nav mesh Assets/Scenes/Arena.navmesh: %d triangles (%s)", #tri.areas, table.concat(counts, ", "))

    local blue, red = Vector3.New(-20, 0, 0), Vector3.New(20, 0, 0)
    local path = NavMeshPath.New()
    NavMesh.CalculatePath(blue, red, WALKABLE, path)
    local direct = pathLength(path.corners)
    report("path blue -> red over walkable ground: %d corners %s, %.2f units (status %d)", #path.corners,
        cornerList(path.corners), direct, path.status)

    local blocked, hit = NavMesh.Raycast(Vector3.New(-10, 0, 11), Vector3.New(10, 0, 11), WALKABLE)
    report("ray (-10, 11) -> (10, 11): blocked %s at %s, mask %d (the north wall's area)", tostring(blocked),
        fmt(hit.position), hit.mask)
    local clear = GameHelper.RacastNavMesh(Vector3.New(-10, 0, 11), Vector3.New(10, 0, 11))
    local found, onMesh = GameHelper.SamplePosition(Vector3.New(0, 0, 11), 3)
    report("GameHelper: RacastNavMesh over all areas gives %s (clear: the first point); walkable SamplePosition " ..
        "by the wall: %s at %s", fmt(clear), tostring(found), fmt(onMesh))

    local near = Physics.OverlapSphere(Vector3.New(0, 1, 11), 2, WALLS)
    local names = {}
    for i, c in ipairs(near) do names[i] = c.name end
    report("OverlapSphere((0, 1, 11), 2, layer 16): %d collider(s) %s", #near, table.concat(names, ", "))
    local sweep = Physics.BoxCastAll(Vector3.New(-10, 1, 0), Vector3.New(0.5, 0.5, 14), Vector3.New(1, 0, 0),
        Quaternion.identity, 20, WALLS)
    local hits = {}
    for i, h in ipairs(sweep) do hits[i] = string.format("%s at %.2f", h.collider.name, h.distance) end
    report("BoxCastAll from (-10, 1, 0), half extents (0.5, 0.5, 14), along +x: %d hit(s) %s", #sweep,
        table.concat(hits, ", "))

    -- Twenty agents from the blue side to the red one, through the gap between the walls.
    local agents = {}
    for i = 1, AGENTS do
        local row, col = (i - 1) % 5, math.floor((i - 1) / 5)
        local go = GameObject.New("WorldAgent" .. i)
        go.transform.position = Vector3.New(-8 - col * 1.5, 0, -4 + row * 2)
        local agent = go:AddComponent(NavMeshAgent)
        agent.speed = 8
        agent.acceleration = 30
        agent.radius = 0.4
        agent.areaMask = WALKABLE
        agent.stoppingDistance = 0.3
        -- The front rank goes deepest, so no one parks in the way of those behind.
        agent:SetDestination(Vector3.New(21.5 - col * 1.5, 0, -4 + row * 2))
        agents[i] = agent
    end
    report("%d agents placed on the mesh (%d on it), walking to the red side", AGENTS,
        (function()
            local n = 0
            for _, a in ipairs(agents) do if a.isOnNavMesh then n = n + 1 end end
            return n
        end)())

    local gm = GameManager.GetInstance()
    local started = Time.time
    local phase = "walking"
    local obstacle, watch, arrivedAt, around
    local function finish(result)
        gm:RemoveUpdateDelegate(watch)
        for _, a in ipairs(agents) do Object.Destroy(a.gameObject) end
        if obstacle then Object.Destroy(obstacle) end
        done(result)
    end
    watch = function()
        local now = Time.time - started
        if phase == "walking" then
            local arrived = 0
            for _, a in ipairs(agents) do
                if a.remainingDistance <= 1 then arrived = arrived + 1 end
            end
            if arrived == AGENTS then
                arrivedAt = now
                report("all %d agents arrived after %.2f s", AGENTS, now)
                -- Close the gap: the carve takes effect from the next navigation step.
                obstacle = GameObject.New("WorldGapBlock")
                obstacle.transform.position = Vector3.New(0, 0, 0)
                local o = obstacle:AddComponent(NavMeshObstacle)
                o.shape = NavMeshObstacleShape.Box
                o.size = Vector3.New(3, 2, 9)
                o.carving = true
                phase = "carving"
            elseif now > GIVE_UP_SECONDS then
                report("%d of %d agents arrived in %d s; act ended", arrived, AGENTS, GIVE_UP_SECONDS)
                for _, a in ipairs(agents) do
                    if a.remainingDistance > 1 then
                        report("  %s at %s, %.2f units short of %s", a.gameObject.name, fmt(a.transform.position),
                            a.remainingDistance, fmt(a.destination))
                    end
                end
                finish(string.format("%d of %d agents arrived", arrived, AGENTS))
            end
        elseif phase == "carving" then
            local p = NavMeshPath.New()
            NavMesh.CalculatePath(blue, red, WALKABLE, p)
            around = pathLength(p.corners)
            report("an obstacle carves the gap: the path now has %d corners %s, %.2f units (was %.2f)", #p.corners,
                cornerList(p.corners), around, direct)
            finish(string.format("%d triangles, path %.1f -> %.1f with the gap carved, %d agents in %.1f s",
                #tri.areas, direct, around, AGENTS, arrivedAt))
        end
    end
    gm:AddUpdateDelegate(watch)
end

return World
