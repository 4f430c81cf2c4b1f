-- Act: skills. The hero casts "Hero/slash" at three enemies in turn: a bound spark on its
-- Point_Head, a turn toward the target (LookAtTarget), a dash with its renderers hidden
-- (HideRenderer), two after-images (BakeMesh ghosts) and a spark with a hit sound on the
-- target, with camera shake and focus requests. The skill file is read once for all casts.
-- The act reports the finish and class-wide finish counts, the peak and final live-effect
-- counts and the ghosts made and destroyed, and removes its objects when every ghost is gone.
-- Then a duel: three blue casters (layer 12) and three red ones (layer 13) in the arena's
-- lower right cast data skills at each other (Duel/*): emitter volleys of bullets with Forward
-- and Slant lanes, OnHit sparks and OnDestroy splash circles; tracking arcs; ground warnings
-- filling before a circle lands; sectors; a chain line caster; a dash with a swept capsule.
-- It reports casts, elements and hits per kind and the bullets still flying (0), then leaves
-- a small tableau (a looping emitter, warnings, a ring and a line) running for the picture.
local SkillsAct = { title = "Skills" }

local SKILL = "Hero/slash"
local DASH_SECONDS = 0.3
local GIVE_UP_SECONDS = 8
local ENEMIES = { Vector3.New(6, 0, 3), Vector3.New(8, 0, -2), Vector3.New(3, 0, -6) }

local function body(name, parent)
    local go = GameObject.New(name)
    go.transform:SetParent(parent, false)
    local mesh = Mesh.New()
    mesh.vertices = { Vector3.New(-0.3, 0, 0), Vector3.New(0.3, 0, 0), Vector3.New(0, 1.6, 0) }
    mesh.triangles = { 0, 1, 2 }
    go:AddComponent(MeshFilter).sharedMesh = mesh
    go:AddComponent(MeshRenderer)
    return go
end

-- The duel's schedule: seconds after its start, skill, and the bullet features of the cast.
local FORWARD_SLANT = 16 + 256
local DUEL = {
    { 0.0, "Duel/volley", FORWARD_SLANT + 1 },
    { 0.4, "Duel/arc" },
    { 0.9, "Duel/slam" },
    { 1.3, "Duel/cleave" },
    { 1.8, "Duel/chain" },
    { 2.2, "Duel/dash" },
    { 2.6, "Duel/volley", FORWARD_SLANT },
}
local DUEL_ROWS = { -11, -15, -19 }
local DUEL_X = { 12, 27 }
-- Two red dummies in the path of the dash, for its swept capsule.
local DUMMIES = { { 15.5, -15 }, { 17.5, -14.6 } }
-- Kinds reported, as the skill manager tallies them.
local KINDS = {
    { "Bullet", "bullets" }, { "Collide/Circle", "circles" }, { "Collide/Sector", "sectors" },
    { "Collide/Collider", "capsules" }, { "LineRenderer", "lines" }, { "ElementEmitter", "emitters" },
    { "AreaDrawer", "warnings" }, { "Move", "moves" },
}

local function duel(report, done)
    local gm = GameManager.GetInstance()
    local sm = SkillManager.GetInstance()
    local registry = ControllerManager.GetInstance()
    local played0, hits0 = {}, {}
    for _, k in ipairs(KINDS) do
        played0[k[1]] = sm:PlayedCount(k[1])
        hits0[k[1]] = sm:HitCount(k[1])
    end
    local sides = { {}, {} }
    local units = {}
    for side = 1, 2 do
        for row, z in ipairs(DUEL_ROWS) do
            local name = string.format("Duel%s%d", side == 1 and "Blue" or "Red", row)
            local go = GameObject.New(name)
            go.layer = side == 1 and 12 or 13
            go.transform.position = Vector3.New(DUEL_X[side], 0, z)
            go.transform.rotation = Quaternion.Euler(0, side == 1 and 90 or -90, 0)
            go:AddComponent(SphereCollider).radius = 0.5
            local u = BaseController.New()
            u:SetSceneObject(go)
            registry:Add(name, u)
            sides[side][row] = go
            units[#units + 1] = name
        end
    end
    local dummies = {}
    for i, p in ipairs(DUMMIES) do
        local go = GameObject.New("DuelDummy" .. i)
        go.layer = 13
        go.transform.position = Vector3.New(p[1], 0, p[2])
        go:AddComponent(SphereCollider).radius = 0.4
        dummies[i] = go
    end
    local casts, hitsBySkill, castsBySkill = 0, {}, {}
    local function cast(name, from, to, features)
        local s = Skill.LoadFromName(name)
        if s == nil then return nil end
        s:SetSource(from.transform)
        s:SetTarget(to.transform)
        s.layer = from.layer
        s.bulletFeature = features or 0
        s.onHitCall = function() hitsBySkill[name] = (hitsBySkill[name] or 0) + 1 end
        s:Play()
        casts = casts + 1
        castsBySkill[name] = (castsBySkill[name] or 0) + 1
        return s
    end
    local started = Time.time
    local nextCast = 1
    local watch
    local missing = nil
    watch = function()
        local t = Time.time - started
        while nextCast <= #DUEL and t >= DUEL[nextCast][1] do
            local entry = DUEL[nextCast]
            nextCast = nextCast + 1
            for row = 1, #DUEL_ROWS do
                -- Each side at the other; the dash only from the middle row's blue caster.
                if entry[2] ~= "Duel/dash" or row == 2 then
                    if cast(entry[2], sides[1][row], sides[2][row], entry[3]) == nil then missing = entry[2] end
                    if entry[2] ~= "Duel/dash" then cast(entry[2], sides[2][row], sides[1][row], entry[3]) end
                end
            end
        end
        local settled = nextCast > #DUEL and sm:RunningCount() == 0 and sm:FlyingBulletCount() == 0
        if not settled and t < 10 then return end
        gm:RemoveUpdateDelegate(watch)
        local parts = {}
        for _, k in ipairs(KINDS) do
            local made = sm:PlayedCount(k[1]) - played0[k[1]]
            local hit = sm:HitCount(k[1]) - hits0[k[1]]
            if k[1] == "Bullet" or k[1]:sub(1, 7) == "Collide" then
                parts[#parts + 1] = string.format("%s %d, %d hits", k[2], made, hit)
            else
                parts[#parts + 1] = string.format("%s %d", k[2], made)
            end
        end
        report("duel: %d casts of %d data skills%s", casts, #DUEL - 1, missing and (" (missing " .. missing .. ")") or "")
        report("duel elements: %s", table.concat(parts, "; "))
        local names = {}
        for name, n in pairs(castsBySkill) do names[#names + 1] = string.format("%s %dx %d hits", name, n, hitsBySkill[name] or 0) end
        table.sort(names)
        report("duel hits by skill: %s", table.concat(names, ", "))
        report("duel over after %.2f s: %d skills running, %d bullets still flying", t, sm:RunningCount(),
            sm:FlyingBulletCount())
        local bullets = sm:PlayedCount("Bullet") - played0["Bullet"]
        local bulletHits = sm:HitCount("Bullet") - hits0["Bullet"]
        -- For the picture: the middle row keeps a looping emitter, two warnings, a ring and a
        -- line running; the other casters go.
        for _, d in ipairs(dummies) do Object.Destroy(d) end
        for side = 1, 2 do
            for row = 1, #DUEL_ROWS do
                if row ~= 2 then
                    registry:Remove(string.format("Duel%s%d", side == 1 and "Blue" or "Red", row))
                    Object.Destroy(sides[side][row])
                end
            end
        end
        local line = string.format("duel %d casts, %d bullets %d hits, %d flying at the end", casts, bullets,
            bulletHits, sm:FlyingBulletCount())
        local tableau = cast("Duel/tableau", sides[1][2], sides[2][2])
        report("left for the picture: %s, %d skill running", tableau and "Duel/tableau" or "nothing",
            sm:RunningCount())
        done(line)
    end
    gm:AddUpdateDelegate(watch)
end

function SkillsAct.Run(report, done)
    local gm = GameManager.GetInstance()
    local sm = SkillManager.GetInstance()
    -- The hit sounds are heard through a listener of the act's own.
    local ears = GameObject.New("SkillsActListener")
    ears:AddComponent(AudioListener)
    local hero = GameObject.New("SkillHero")
    hero.transform.position = Vector3.New(0, 0, 0)
    local head = GameObject.New("Point_Head")
    head.transform:SetParent(hero.transform, false)
    head.transform.localPosition = Vector3.New(0, 1.8, 0)
    local heroBody = body("Body", hero.transform)
    local enemies = {}
    for i, p in ipairs(ENEMIES) do
        local e = GameObject.New("SkillTarget" .. i)
        e.transform.position = p
        enemies[i] = e
    end

    local casts, finished, anyFinished, peak = 0, 0, 0, 0
    local hiddenSeen = false
    local madeBefore, goneBefore = Skill.ghostsMade, Skill.ghostsDestroyed
    Skill.anySkillFinishCall = function(source, id)
        if source == hero.transform then anyFinished = anyFinished + 1 end
    end
    local started = Time.unscaledTime
    local current, nextIndex = nil, 1
    local watch
    local function finish(result)
        gm:RemoveUpdateDelegate(watch)
        Skill.anySkillFinishCall = nil
        Object.Destroy(hero)
        Object.Destroy(ears)
        for _, e in ipairs(enemies) do Object.Destroy(e) end
        duel(report, function(duelResult) done(result .. "; " .. duelResult) end)
    end
    local function cast(i)
        local s = Skill.LoadFromName(SKILL)
        if s == nil then return nil end
        s:SetSource(hero.transform)
        s:SetTarget(enemies[i].transform)
        s.shakeEnable = true
        s.focusEnable = true
        s.gameDataID = i
        s.finishCallback = function() finished = finished + 1 end
        s:Play()
        casts = casts + 1
        -- The dash: toward the target, stopping short of it.
        local to = enemies[i].transform.position
        local from = hero.transform.position
        local dir = Vector3.New(to.x - from.x, 0, to.z - from.z)
        local len = math.sqrt(dir.x * dir.x + dir.z * dir.z)
        local stop = math.max(len - 1.5, 0) / math.max(len, 1e-6)
        hero.transform:DOMove(Vector3.New(from.x + dir.x * stop, 0, from.z + dir.z * stop), DASH_SECONDS)
        report("cast %d at %s: %s, %d running skill(s), %d live effect(s)", i, enemies[i].name, SKILL,
            sm:RunningCount(), SkillComponentEffect.curEffectCount)
        return s
    end

    current = cast(nextIndex)
    if current == nil then
        report("%s could not be read; act skipped", SKILL)
        finish("skipped: no skill data")
        return
    end
    report("skill data files read: %d (for every cast of %s)", Skill.DataFileReads(), SKILL)

    watch = function()
        peak = math.max(peak, SkillComponentEffect.curEffectCount)
        local mr = heroBody:GetComponent(MeshRenderer)
        if mr and not mr.enabled then hiddenSeen = true end
        if current.dead then
            nextIndex = nextIndex + 1
            if nextIndex <= #enemies then
                current = cast(nextIndex)
                return
            end
            current = nil
        end
        local made = Skill.ghostsMade - madeBefore
        local gone = Skill.ghostsDestroyed - goneBefore
        if current == nil and sm:RunningCount() == 0 and SkillComponentEffect.curEffectCount == 0 and gone == made then
            report("%d casts: %d finish callbacks, %d anySkillFinishCall; renderers hidden during the dash: %s",
                casts, finished, anyFinished, tostring(hiddenSeen))
            report("live effects: peak %d, final %d; ghosts made %d, destroyed %d", peak,
                SkillComponentEffect.curEffectCount, made, gone)
            finish(string.format("%d casts, peak %d effects, final %d, %d ghosts", casts, peak,
                SkillComponentEffect.curEffectCount, made))
        elseif Time.unscaledTime - started > GIVE_UP_SECONDS then
            report("gave up after %d s: %d running, %d live effects", GIVE_UP_SECONDS, sm:RunningCount(),
                SkillComponentEffect.curEffectCount)
            finish("gave up")
        end
    end
    gm:AddUpdateDelegate(watch)
end

return SkillsAct
