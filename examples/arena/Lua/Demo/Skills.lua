-- Act: skills. The hero casts "Hero/slash" at three enemies in turn: a bound spark on its
-- Point_Head, a turn toward the target (LookAtTarget), a dash with its renderers hidden
-- (HideRenderer), two after-images (BakeMesh ghosts) and a spark with a hit sound on the
-- target, with camera shake and focus requests. The skill file is read once for all casts.
-- The act reports the finish and class-wide finish counts, the peak and final live-effect
-- counts and the ghosts made and destroyed, and removes its objects when every ghost is gone.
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
        done(result)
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
