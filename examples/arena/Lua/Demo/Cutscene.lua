-- Act: cutscene. A run-time bound cutscene from the "cutscenes" bundle: its store makes a copy
-- of the battle's hero (through CreateCGOjbect below), a camera rig with a lens under its
-- mount and a caption canvas, binds them to the timeline ArenaIntro_01_p and plays it: the rig
-- flies a path looking at the hero, the hero walks, music fades in and out, a hit sounds at the
-- hero, the game slows to half speed for a second, three captions show in the caption canvas
-- (found by the binder track), and an end event stops the director at 6 s. Captions come
-- from Data/CGString/ArenaIntro01.txt. Space (or the skip button) skips it.
local Cutscene = { title = "Cutscene" }

local PREFAB = "Assets/Cutscenes/ArenaIntro.prefab"
local CAPTION_KEYS = { "Intro1", "Intro2", "Intro3" }
-- A cutscene that has not ended by then will not: report it rather than hang the run.
local GIVE_UP_SECONDS = 20
-- How many frames after the start a Space press is suggested for trying the skip.
local SKIP_HINT_FRAMES = 120

-- The scripts' main character for cutscenes: a fresh copy of the battle's hero, since the
-- cutscene destroys what it was given when it ends.
function CreateCGOjbect(kind)
    local hero = GameObject.Find("BattleHero")
    local copy = hero and Object.Instantiate(hero) or GameObject.New("CutsceneHero")
    copy.name = "CutsceneHero"
    print(string.format("[Cutscene] CreateCGOjbect(%s): %s", tostring(kind), hero and "a copy of BattleHero" or "a new object"))
    return copy
end

-- The skip button the controller looks for: "Canvas(Clone)/SkipButton(Clone)".
local function makeSkipButton()
    local canvasGO = GameObject.New("Canvas(Clone)")
    canvasGO:AddComponent(RectTransform)
    local canvas = canvasGO:AddComponent(Canvas)
    canvas.renderMode = RenderMode.ScreenSpaceOverlay
    canvas.sortingOrder = 60
    local buttonGO = GameObject.New("SkipButton(Clone)")
    buttonGO:AddComponent(RectTransform)
    buttonGO.transform:SetParent(canvasGO.transform, false)
    buttonGO.transform.sizeDelta = Vector2.New(120, 40)
    buttonGO.transform.anchoredPosition = Vector2.New(300, 200)
    buttonGO:AddComponent(Image)
    buttonGO:AddComponent(Button)
    return canvasGO, buttonGO
end

function Cutscene.Run(report, done)
    local rh = ResourceHelper.GetInstance()
    local skipCanvas, skipButton = makeSkipButton()
    local startFrame = Time.frameCount
    local root = rh:LoadSceneObject(PREFAB, nil)
    if not root then
        Object.Destroy(skipCanvas)
        report("%s did not load; act skipped", PREFAB)
        done("skipped: no cutscene")
        return
    end
    local director = root:GetComponent(PlayableDirector)
    local store = root:GetComponent(TimelineStore)
    local ctl = root:GetComponent(TimelineController)
    local duration = director.duration  -- replaced by the time it ends at when it plays through
    local read = 0
    for _, key in ipairs(CAPTION_KEYS) do
        if store:GetCGString(key) ~= "" then read = read + 1 end
    end
    report("captions read: %d of %d keys (Data/CGString/ArenaIntro01.txt)", read, #CAPTION_KEYS)
    local captionsShown = 0
    report("%s (%s): %.1f s, director %s; skip button at (%.0f, %.0f)", root.name,
        director.playableAsset and director.playableAsset.name or "no timeline", director.duration,
        director.state == PlayState.Playing and "playing" or "not playing",
        skipButton.transform.anchoredPosition.x, skipButton.transform.anchoredPosition.y)
    report("press Space to skip: ./run.sh --keys %d:Space; or click the skip button: ./run.sh --clicks %d:%d,%d",
        startFrame + SKIP_HINT_FRAMES, startFrame + SKIP_HINT_FRAMES, math.floor(Screen.width / 2), math.floor(Screen.height / 2))

    local gm = GameManager.GetInstance()
    local started, skippedAt, finishedFrame = Time.time, nil, nil
    local rig = GameObject.Find("CutsceneCamera(Clone)")
    local captionGO = GameObject.Find("CaptionCanvas(Clone)/Caption")
    local captionText = captionGO and captionGO:GetComponent(Text)
    local shown = ""
    local lastSecond, lastScale = -1, Time.timeScale
    -- The director's time at its last evaluation: a stopped director reads its start again.
    local playedTo = 0
    local watch
    local hero = GameObject.Find("CutsceneHero")
    local skillEnds = 0
    local previousSkillHook = Skill.anySkillFinishCall
    Skill.anySkillFinishCall = function(source, id)
        if hero and source == hero.transform then
            skillEnds = skillEnds + 1
            report("anySkillFinishCall for the hero copy at %.2f s (skill clip 1.50-3.00 s)", playedTo)
        end
    end
    ctl.skipCall = function()
        skippedAt = playedTo
        report("skipCall at frame %d, %.2f s into the cutscene", Time.frameCount, skippedAt)
    end
    ctl.finishCall = function()
        finishedFrame = Time.frameCount
        report("finishCall at frame %d", finishedFrame)
    end
    watch = function()
        -- What the cutscene made goes at the end of the frame after the root.
        if finishedFrame and Time.frameCount >= finishedFrame + 2 then
            gm:RemoveUpdateDelegate(watch)
            Skill.anySkillFinishCall = previousSkillHook
            Object.Destroy(skipCanvas)
            local time = skippedAt and string.format("skipped at %.1f s", skippedAt) or "played to the end"
            -- The end event stops the director: the cutscene lasted as long as it played.
            duration = skippedAt and duration or playedTo
            report("after %.2f s of game time; objects made by the cutscene left: %s", Time.time - started,
                tostring(GameObject.Find("CutsceneHero") ~= nil or GameObject.Find("CutsceneCamera(Clone)") ~= nil))
            done(string.format("cutscene %.1f s, %d captions, %s", duration, captionsShown, time))
            return
        end
        if finishedFrame then return end
        if director.state == PlayState.Playing then playedTo = director.time end
        if Input.GetKeyDown("space") and not skippedAt then
            report("Space at frame %d", Time.frameCount)
            ctl:Skip()
        end
        if Time.timeScale ~= lastScale then
            report("time scale %.2f at %.2f s", Time.timeScale, director.time)
            lastScale = Time.timeScale
        end
        -- The caption track writes the text during the director's stage: seen the next frame.
        if captionText and captionText.text ~= shown then
            shown = captionText.text
            if shown ~= "" then captionsShown = captionsShown + 1 end
            report("caption at %.2f s: \"%s\"", playedTo, shown)
        end
        local second = math.floor(director.time)
        if rig and director.state == PlayState.Playing and second > lastSecond then
            lastSecond = second
            local p = rig.transform.position
            report("%d s: rig at (%.1f, %.1f, %.1f)", second, p.x, p.y, p.z)
        end
        if Time.time - started > GIVE_UP_SECONDS then
            gm:RemoveUpdateDelegate(watch)
            Skill.anySkillFinishCall = previousSkillHook
            report("still running after %d s; act ended", GIVE_UP_SECONDS)
            done("cutscene did not end")
        end
    end
    gm:AddUpdateDelegate(watch)
end

return Cutscene
