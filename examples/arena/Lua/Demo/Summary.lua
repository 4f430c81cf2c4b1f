-- Act: a results panel on the screen canvas, one line per act with what that act measured,
-- and a counter of the frames run so far. The panel slides in from the left; the act ends
-- when the slide has completed, so the last frame (and a --snapshot of it) shows it in place.
local Summary = { title = "Summary" }

local SLIDE_SECONDS = 0.5
local COUNT_SECONDS = 0.4
-- A slide that has not ended by then will not end: report it rather than hang the run.
local GIVE_UP_SECONDS = 5

-- The left column of the picture's lower band; the roster and the combat log stand beside it.
local PANEL_WIDTH = 400
local MARGIN = 8
local PADDING = 12
local TITLE_SIZE, TITLE_BAR = 22, 40
local LINE_SIZE, LINE_GAP = 12, 2
local COUNTER_SIZE = 20

local function uiObject(name, parent)
    local go = GameObject.New(name)
    go:AddComponent(RectTransform)
    go.transform:SetParent(parent, false)
    return go
end

-- A rectangle hanging from its parent's top edge, stretched across it inside the padding.
local function placeRow(rt, top, height, inset)
    inset = inset or 0
    rt.anchorMin = Vector2.New(0, 1)
    rt.anchorMax = Vector2.New(1, 1)
    rt.pivot = Vector2.New(0.5, 1)
    rt.offsetMin = Vector2.New(inset, -top - height)
    rt.offsetMax = Vector2.New(-inset, -top)
end

local function addText(name, parent, text, size, color, alignment)
    local label = uiObject(name, parent):AddComponent(Text)
    label.text = text
    label.fontSize = size
    label.color = color
    label.alignment = alignment or TextAnchor.UpperLeft
    label.horizontalOverflow = HorizontalWrapMode.Wrap
    label.verticalOverflow = VerticalWrapMode.Truncate
    return label
end

-- The start scene's "UI/Canvas" when it is still there; the arena scene replaces the start
-- scene and brings no interface, so otherwise the panel gets a screen canvas of its own.
local function screenCanvas(report)
    local go = GameObject.Find("UI/Canvas")
    local where
    if go then
        where = "UI/Canvas"
    else
        go = GameObject.New("SummaryCanvas")
        where = "a new SummaryCanvas (UI/Canvas went with the start scene)"
    end
    if not go:GetComponent(RectTransform) then go:AddComponent(RectTransform) end
    local canvas = go:GetComponent(Canvas) or go:AddComponent(Canvas)
    canvas.renderMode = RenderMode.ScreenSpaceOverlay
    canvas.sortingOrder = 100
    report("panel canvas: %s, %.0fx%.0f canvas units", where, go.transform.rect.width, go.transform.rect.height)
    return go.transform
end

-- Roughly how many rows a wrapped line takes; the panel's height follows from it.
local function rowsFor(text, size, width)
    local perRow = math.max(1, math.floor(width / (size * 0.75)))
    return math.max(1, math.ceil(#text / perRow))
end

-- The frame's stages and their mean cost so far, fixed-step stages on a line of their own.
local function stageLines()
    local frame, fixed = {}, {}
    for _, stage in ipairs(FrameSchedule.Stages()) do
        if stage.runs > 0 then
            local into = stage.fixed and fixed or frame
            into[#into + 1] = string.format("%s %.3f", stage.name, stage.meanMs)
        end
    end
    local lines = {}
    if #frame > 0 then lines[#lines + 1] = "frame stages, ms per frame: " .. table.concat(frame, ", ") end
    if #fixed > 0 then lines[#lines + 1] = "fixed-step stages, ms per step: " .. table.concat(fixed, ", ") end
    return lines
end

local function resultLine(record)
    local result = record.result or record.lines[#record.lines] or "reported nothing"
    return string.format("%s: %s", record.title, result)
end

function Summary.Run(report, done, results)
    results = results or {}
    local canvas = screenCanvas(report)
    local inner = PANEL_WIDTH - 2 * PADDING

    local panelGo = uiObject("SummaryPanel", canvas)
    local panel = panelGo.transform
    local background = panelGo:AddComponent(Image)
    background.color = Color.New(0.07, 0.11, 0.2, 0.94)

    local bar = uiObject("TitleBar", panel):AddComponent(Image)
    bar.color = Color.New(0.85, 0.62, 0.18, 1)
    placeRow(bar.rectTransform, 0, TITLE_BAR)
    local title = addText("Title", bar.rectTransform, "ARENA RUN SUMMARY", TITLE_SIZE, Color.New(0.08, 0.06, 0.02, 1),
        TextAnchor.MiddleCenter)
    placeRow(title.rectTransform, 0, TITLE_BAR, PADDING)

    local textLines = 1
    local y = TITLE_BAR + PADDING
    for i, record in ipairs(results) do
        local line = resultLine(record)
        local rows = rowsFor(line, LINE_SIZE, inner)
        local height = rows * LINE_SIZE + (rows - 1) * LINE_SIZE * 0.25
        local label = addText("Line" .. i, panel, line, LINE_SIZE,
            record.result and Color.New(0.93, 0.95, 1, 1) or Color.New(1, 0.6, 0.55, 1))
        placeRow(label.rectTransform, y, height, PADDING)
        y = y + height + LINE_GAP
        textLines = textLines + 1
    end

    -- What each stage of the frame has cost so far.
    for i, line in ipairs(stageLines()) do
        local rows = rowsFor(line, LINE_SIZE, inner)
        local height = rows * LINE_SIZE + (rows - 1) * LINE_SIZE * 0.25
        local label = addText("Stages" .. i, panel, line, LINE_SIZE, Color.New(0.75, 0.85, 0.7, 1))
        placeRow(label.rectTransform, y, height, PADDING)
        y = y + height + LINE_GAP
        textLines = textLines + 1
        report("%s", line)
    end

    -- The counter: frames run before this act, counted up while the panel slides in.
    y = y + PADDING - LINE_GAP
    local frames = Time.frameCount
    local caption = addText("CounterLabel", panel, "frames run", COUNTER_SIZE, Color.New(0.65, 0.8, 1, 1),
        TextAnchor.MiddleLeft)
    placeRow(caption.rectTransform, y, COUNTER_SIZE + 8, PADDING)
    local counter = addText("Counter", panel, "", COUNTER_SIZE, Color.New(0.5, 1, 0.6, 1), TextAnchor.MiddleRight)
    placeRow(counter.rectTransform, y, COUNTER_SIZE + 8, PADDING)
    textLines = textLines + 1  -- caption and counter share a row
    y = y + COUNTER_SIZE + 8 + PADDING

    -- At the bottom-left corner of the canvas, starting just beyond its left edge.
    panel.anchorMin = Vector2.New(0, 0)
    panel.anchorMax = Vector2.New(0, 0)
    panel.pivot = Vector2.New(0, 0)
    panel.sizeDelta = Vector2.New(PANEL_WIDTH, y)
    local away = -PANEL_WIDTH - MARGIN
    panel.anchoredPosition = Vector2.New(away, MARGIN)

    local count = GameHelper.DONumber(counter, 0, frames, COUNT_SECONDS)
    local startFrame = Time.frameCount
    local finished = false
    local watchdog
    local function finish(result)
        if finished then return end
        finished = true
        if watchdog then watchdog:Kill() end
        done(result)
    end

    local slide = panel:DOAnchorPos(Vector2.New(MARGIN, MARGIN), SLIDE_SECONDS):SetEase(Ease.OutCubic)
    slide:OnComplete(function()
        local at = panel.anchoredPosition
        -- The tween's own clock; the frames are counted from the frame that built the panel.
        local took = slide:Elapsed()
        report("panel with %d lines, slid in over %.2f s (%d frames) from x %.0f to (%.0f, %.0f), %.0fx%.0f",
            textLines, took, Time.frameCount - startFrame, away, at.x, at.y, panel.rect.width, panel.rect.height)
        report("counter shows %s of %d frames%s", counter.text, frames,
            count and count:IsActive() and " (still counting)" or "")
        finish(string.format("%d lines, slid in over %.2f s", textLines, took))
    end)
    slide:OnKill(function()
        if not slide:IsComplete() then
            report("the slide was stopped before it ended; panel at x %.0f", panel.anchoredPosition.x)
            finish("slide stopped")
        end
    end)
    watchdog = TweenManager.DelayedCall(GIVE_UP_SECONDS, function()
        watchdog = nil
        report("the slide did not end within %d s; panel at x %.0f", GIVE_UP_SECONDS, panel.anchoredPosition.x)
        finish("slide did not end")
    end)
end

return Summary
