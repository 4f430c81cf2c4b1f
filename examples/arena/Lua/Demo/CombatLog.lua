-- Act: a combat log in the right column of the picture's lower band, beside the roster. The log
-- is a UIExpand.MixText: the sword icon from the demo's icon sheet stands inline, and unit names
-- link to roster rows. A scripted click on the boss's link (placed by the block font's fixed
-- metric: at size s every character advances 6 * s / 8 units) jumps the roster to that row. The
-- boss's Chinese name gives its pinyin initials, and a UIParticleEmitter burst flies rewards to a
-- counter, counting the arrivals.
local CombatLog = { title = "CombatLog" }

local LEFT, MARGIN, PADDING = 594, 8, 6
local SIZE = 8                        -- one pixel a font dot: the column is narrow
local ICON = 12                       -- icons stand a little taller than the letters
local ADVANCE = 6 * SIZE / 8          -- every character, in canvas units
local ICONS = "Assets/UI/Common/icons.png"
local SWORD = string.format("<quad size=%d width=1 type=image index=1 len=1 />", ICON)
local HEART = string.format("<quad size=%d width=1 type=image index=0 len=1 />", ICON)
local BOSS_ROW, BOSS_NAME, BOSS_CN = 4711, "Stone Golem", "石头巨人"
local BURST = 12
local GIVE_UP_SECONDS = 5

local function uiObject(name, parent)
    local go = GameObject.New(name)
    go:AddComponent(RectTransform)
    go.transform:SetParent(parent, false)
    return go
end

local function fill(rt)
    rt.anchorMin = Vector2.New(0, 0)
    rt.anchorMax = Vector2.New(1, 1)
    rt.pivot = Vector2.New(0.5, 0.5)
    rt.sizeDelta = Vector2.New(0, 0)
end

local function after(seconds, fn) TweenManager.DelayedCall(seconds, fn) end

-- The result of an earlier act, or nil.
local function resultOf(results, title)
    for _, record in ipairs(results or {}) do
        if record.title == title then return record.result end
    end
end

function CombatLog.Run(report, done, results)
    local canvasGo = GameObject.New("CombatLogCanvas")
    canvasGo:AddComponent(RectTransform)
    local canvas = canvasGo:AddComponent(Canvas)
    canvas.renderMode = RenderMode.ScreenSpaceOverlay
    canvas.sortingOrder = 120
    local screen = canvasGo.transform
    local width = screen.rect.width - LEFT - MARGIN
    local height = screen.rect.height / 2 - 2 * MARGIN

    local panelGo = uiObject("CombatLog", screen)
    local panel = panelGo.transform
    panel.anchorMin = Vector2.New(0, 0)
    panel.anchorMax = Vector2.New(0, 0)
    panel.pivot = Vector2.New(0, 0)
    panel.sizeDelta = Vector2.New(width, height)
    panel.anchoredPosition = Vector2.New(LEFT, MARGIN)
    local back = panelGo:AddComponent(Image)
    back.color = Color.New(0.06, 0.05, 0.10, 0.96)
    back.raycastTarget = false

    -- The label inside the padding; its sprite graphic shares the rectangle, so the pictures'
    -- places in the label's space are theirs too.
    local labelGo = uiObject("Log", panel)
    local labelRt = labelGo.transform
    fill(labelRt)
    labelRt.sizeDelta = Vector2.New(-2 * PADDING, -2 * PADDING)
    local spritesGo = uiObject("Icons", labelRt)
    fill(spritesGo.transform)
    local sprites = spritesGo:AddComponent(UIExpand.SpriteGraphic)
    sprites.raycastTarget = false     -- clicks go to the label's links
    local sheet = ResourceHelper.GetInstance():LoadTexture(ICONS, nil)
    if sheet then sprites.tex = sheet else report("icon sheet %s not loaded: plain placeholders", ICONS) end
    sprites.spSize = Vector2.New(32, 32)
    local log = labelGo:AddComponent(UIExpand.MixText)
    log.fontSize = SIZE
    log.color = Color.New(0.85, 0.85, 0.85, 1)
    log.alignment = TextAnchor.UpperLeft
    log.horizontalOverflow = HorizontalWrapMode.Wrap
    log.verticalOverflow = VerticalWrapMode.Truncate

    local initials = ChineseConvertLetter.GetInstance():GetSpellCode(BOSS_CN)
    report("boss %s (%s): pinyin initials %s", BOSS_NAME, BOSS_CN, initials)

    -- The first line carries the link the script clicks; the rest report the earlier acts.
    -- The first blue unit still standing strikes the boss.
    local hero = "Hero"
    local registry = ControllerManager and ControllerManager.GetInstance()
    for i = 0, 999 do
        local name = string.format("Blue%03d", i)
        if registry and registry:Find(name) then
            hero = name
            break
        end
    end
    local lead = SWORD .. " "
    local lines = { string.format("%s<a href=row:%d>%s</a> (%s) hit by %s", lead, BOSS_ROW, BOSS_NAME, initials, hero) }
    for _, title in ipairs({ "Battle", "Skills", "Map" }) do
        local result = resultOf(results, title)
        if result then lines[#lines + 1] = string.format("%s %s: %s", SWORD, title, result) end
    end
    lines[#lines + 1] = string.format("%s <a href=row:0>row 0</a> leads the roster", HEART)
    local function show()
        log.text = table.concat(lines, "\n")
        log:SetVerticesDirtyMy()
    end
    show()

    local finished, clicked = false, nil
    local function finish()
        if finished then return end
        finished = true
        done(string.format("%d log lines, link %s clicked", #lines, clicked or "no"))
    end
    after(GIVE_UP_SECONDS, function()
        if not finished then
            report("the scripted click and burst did not finish within %d s", GIVE_UP_SECONDS)
            finish()
        end
    end)

    local roster = package.loaded["Demo.Roster"]
    log.onHrefClick:AddListener(function(target)
        clicked = target
        report("link clicked: %s", target)
        lines[#lines + 1] = "link clicked: " .. target
        show()
        local row = tonumber(target:match("^row:(%d+)$"))
        local view = roster and roster.view
        if row and view then
            view:StopMovement()
            view:SetPositionByIndex(row, 0)
            report("roster jumped to row %d: %s", row, view:CellAtIndex(row) and "shown" or "not shown")
        end
    end)

    -- Rewards fly from the log's lower left to a counter in its top-right corner.
    local counter = uiObject("Rewards", panel):AddComponent(Text)
    local crt = counter.transform
    crt.anchorMin = Vector2.New(1, 1)
    crt.anchorMax = Vector2.New(1, 1)
    crt.pivot = Vector2.New(1, 1)
    crt.sizeDelta = Vector2.New(11 * ADVANCE, SIZE)
    crt.anchoredPosition = Vector2.New(-PADDING, -height + PADDING + SIZE)
    counter.fontSize = SIZE
    counter.color = Color.New(1, 0.85, 0.3, 1)
    counter.alignment = TextAnchor.UpperRight
    counter.raycastTarget = false
    local arrived = 0
    local function count() counter.text = string.format("loot %d/%d", arrived, BURST) end
    count()
    local emitterGo = uiObject("Burst", panel)
    fill(emitterGo.transform)
    local emitter = emitterGo:AddComponent(UIParticleEmitter)
    emitter.raycastTarget = false
    emitter.size = Vector2.New(4, 4)
    emitter.startTimeGap, emitter.moveTime1, emitter.pauseTime, emitter.moveTime2 = 0.04, 0.3, 0.15, 0.35
    emitter.rotationMin = Vector3.New(-60, -40, 0)
    emitter.rotationMax = Vector3.New(60, 40, 0)
    local from = Vector3.New(-width / 4, -height / 2 + 30, 0)
    local to = Vector3.New(width / 2 - PADDING - 4 * ADVANCE, -height / 2 + PADDING + SIZE / 2, 0)

    -- The label lays out at the next rebuild; click once the frame has drawn it.
    after(0.1, function()
        local c = labelRt:GetWorldCorners()     -- bottom-left, top-left, top-right, bottom-right
        -- The link's third character on the first line: the sword's placeholder is ICON wide,
        -- then every character ADVANCE; the line is as high as the icon.
        local x = c[2].x + ICON + (#lead - #SWORD + 2) * ADVANCE + ADVANCE / 2
        local y = c[2].y - ICON / 2
        ScriptedInput.Click(x, y)
        after(0.1, function()
            if not clicked then report("the click at (%.0f, %.0f) reached no link", x, y) end
            emitter:Emitter(from, to, BURST, function()
                report("burst: %d of %d rewards arrived at the counter", arrived, BURST)
                lines[#lines + 1] = string.format("%s %d rewards looted", HEART, arrived)
                show()
                GameObject.Destroy(emitterGo)
                finish()
            end, function()
                arrived = arrived + 1
                count()
            end)
        end)
    end)
end

return CombatLog
