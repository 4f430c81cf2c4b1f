-- Act: cameras, rendering data and animation. The arena's "Main Camera" projects the Sentinel
-- to the screen and back; two crates on one material show renderer-own copies; the Sentinel's
-- Animator (Assets/Anim/Sentinel.controller) cross-fades from Idle to Run and the act reports
-- the state and its time as the animators stage moves them, frame by frame (60 frames a second);
-- a one-shot burst of 30 sparks is counted as the particles stage ages it, and a small looping
-- ember stays for the picture.
local Render = { title = "Render" }

local function v3(v) return string.format("(%.1f, %.1f, %.1f)", v.x, v.y, v.z) end

-- The unit's pixel through the main camera, back to the world at that depth, and the ray
-- through the pixel down to the ground.
local function reportCamera(report, unit)
    local cam = Camera.main
    if not cam then
        report("no camera tagged MainCamera in the scene")
        return
    end
    local p = unit.transform.position
    local s = cam:WorldToScreenPoint(p)
    local back = cam:ScreenToWorldPoint(s)
    local ray = cam:ScreenPointToRay(s)
    local ground = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y)
    report("%s (fov %.0f, aspect %.3f on %dx%d): %s at %s is screen (%.1f, %.1f) depth %.2f; back %s; ray to ground %s",
        cam.name, cam.fieldOfView, cam.aspect, Screen.width, Screen.height, unit.name, v3(p), s.x, s.y, s.z, v3(back),
        v3(ground))
end

-- Two crates on one material: colouring one through GameHelper gives it its own copy.
local function reportInstances(report)
    local shared = Material.New(Shader.Find("UI/Default"))
    shared.name = "CrateMat"
    shared:SetColor("_Color", Color.New(1, 1, 1, 1))
    local crates = {}
    for i, x in ipairs({ -4, 4 }) do
        local go = GameObject.New("RenderCrate" .. i)
        go.transform.position = Vector3.New(x, 0, 6)
        go:AddComponent(MeshRenderer).sharedMaterial = shared
        crates[i] = go
    end
    GameHelper.SetRendersColor(crates[1], Color.New(1, 0.2, 0.2, 1), "_Color")
    GameHelper.SetRendersAlpha(crates[1], 0.5, "_Color")
    local a, b = crates[1]:GetComponent(MeshRenderer), crates[2]:GetComponent(MeshRenderer)
    local ca = a.sharedMaterial:GetColor("_Color")
    report("material instances: %s has \"%s\" (%.1f, %.1f, %.1f, %.1f), %s keeps \"%s\" (alpha %.1f)",
        crates[1].name, a.sharedMaterial.name, ca.r, ca.g, ca.b, ca.a, crates[2].name, b.sharedMaterial.name,
        b.sharedMaterial:GetColor("_Color").a)
    for _, go in ipairs(crates) do GameObject.Destroy(go) end
end

-- 30 sparks at once from a sphere (seeded: the same every run), living 1 to 2 s.
local function startParticles(name, at)
    local go = GameObject.New(name)
    go.transform.position = at
    local ps = go:AddComponent(ParticleSystem)
    ps:Stop(true, ParticleSystemStopBehavior.StopEmittingAndClear)
    ps.useAutoRandomSeed = false
    ps.randomSeed = 12
    ps.shape.shapeType = ParticleSystemShapeType.Sphere
    ps.shape.radius = 0.5
    local main = ps.main
    main.startSpeed = 2
    main.startSize = 0.3
    return ps, main
end

local function stateName(info)
    for _, name in ipairs({ "Idle", "Run" }) do
        if info:IsName(name) then return name end
    end
    return string.format("#%d", info.shortNameHash)
end

local function describe(animator)
    local now = animator:GetCurrentAnimatorStateInfo(0)
    local line = string.format("%s at %.3f (length %.2f s)", stateName(now), now.normalizedTime, now.length)
    if animator:IsInTransition(0) then
        local nxt = animator:GetNextAnimatorStateInfo(0)
        line = line .. string.format(", fading into %s at %.3f", stateName(nxt), nxt.normalizedTime)
    end
    return line
end

-- Left for the picture: a hexagonal pad under the Sentinel (a mesh, seen from above) and a
-- ring around it redrawn every frame through DebugDraw (debug shapes last one frame).
local function leavePad(report, sentinel)
    local centre = sentinel.transform.position
    local vertices, triangles = { Vector3.New(centre.x, 0, centre.z) }, {}
    for i = 0, 5 do
        local a = i * math.pi / 3
        vertices[#vertices + 1] = Vector3.New(centre.x + 3 * math.cos(a), 0, centre.z + 3 * math.sin(a))
        local n = i + 1
        triangles[#triangles + 1], triangles[#triangles + 2], triangles[#triangles + 3] = 0, n, n % 6 + 1
    end
    local mesh = Mesh.New()
    mesh.name = "SentinelPad"
    mesh.vertices = vertices
    mesh.triangles = triangles
    local pad = GameObject.New("SentinelPad")
    pad:AddComponent(MeshFilter).sharedMesh = mesh
    pad:AddComponent(MeshRenderer)
    local ring = Color.New(1, 0.8, 0.2, 1)
    GameManager.GetInstance():AddUpdateDelegate(function()
        DebugDraw.Circle(sentinel.transform.position, 1.5, ring, nil, 24)
    end)
    report("pad mesh %s: %d vertices, %d triangles; a DebugDraw ring of 24 chords each frame",
        mesh.name, mesh.vertexCount, #mesh.triangles / 3)
end

function Render.Run(report, done)
    local sentinel = GameObject.Find("Sentinel")
    local animator = sentinel and sentinel:GetComponent(Animator)
    if not animator or not animator.runtimeAnimatorController then
        report("no Sentinel with an animator in the scene (the Resources act loads the arena); act skipped")
        done("skipped: no animator")
        return
    end
    local body = sentinel.transform:Find("Body")
    reportCamera(report, sentinel)
    reportInstances(report)
    leavePad(report, sentinel)
    report("Sentinel: %s, %d clips (Idle %.2f s, Run %.2f s)", describe(animator),
        #animator.runtimeAnimatorController.animationClips, GameHelper.GetAnimationLength(animator, "Idle"),
        GameHelper.GetAnimationLength(animator, 1))

    local burst, main = startParticles("RenderBurst", Vector3.New(0, 1, 6))
    main.loop = false
    main.duration = 1
    main.startLifetime = { mode = ParticleSystemCurveMode.TwoConstants, constantMin = 1, constantMax = 2 }
    main.startColor = Color.New(1, 0.8, 0.2, 1)
    burst.emission.rateOverTime = 0
    burst.emission:SetBursts({ { time = 0, count = 30 } })
    burst:Play()
    local embers, emberMain = startParticles("RenderEmbers", Vector3.New(6, 0.5, -6))
    emberMain.startLifetime = 1.5
    emberMain.startColor = Color.New(1, 0.35, 0.1, 1)
    embers.emission.rateOverTime = 8
    embers:Play()
    local started, sparks = Time.time, nil

    local gm = GameManager.GetInstance()
    local frames, watch, animLine = 0, nil, nil
    -- Speed keeps the controller's Run -> Idle transition (Speed < 0.5) from taking it back.
    animator:SetFloat("Speed", 1)
    animator:CrossFade("Run", 0.5)
    report("Speed %.1f, CrossFade(\"Run\", 0.5) asked: %s (it acts at the next update)", animator:GetFloat("Speed"),
        describe(animator))
    watch = function()
        frames = frames + 1
        -- The animators stage ran after the last frame's Update; this is its result.
        if frames == 2 or frames == 16 or frames == 40 then
            report("frame +%d: %s, body height %.3f", frames - 1, describe(animator), body.localPosition.y)
        end
        if frames == 2 then
            sparks = burst.particleCount
            report("burst: %d particles alive (one-shot of %.0f s, emitting %s)", sparks, main.duration,
                tostring(burst.isEmitting))
        end
        if frames == 40 then
            local now = animator:GetCurrentAnimatorStateInfo(0)
            animLine = string.format("animator %s at %.2f after CrossFade", stateName(now), now.normalizedTime)
        end
        -- The sparks live at most 2 s.
        if frames >= 40 and Time.time - started >= 2.1 then
            gm:RemoveUpdateDelegate(watch)
            report("burst: %d of %d particles alive after %.1f s (IsAlive %s); embers: %d live, looping for the picture",
                burst.particleCount, sparks, Time.time - started, tostring(burst:IsAlive()), embers.particleCount)
            GameObject.Destroy(burst.gameObject)
            done(string.format("%s; burst %d -> %d particles", animLine, sparks, burst.particleCount))
        end
    end
    gm:AddUpdateDelegate(watch)
end

return Render
