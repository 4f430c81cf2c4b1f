-- Act: a roster of 10,000 rows in a UIExpand.TableView, in the picture's lower band beside the
-- summary panel; the battle's survivors come first. The view keeps only the cells that fit in its viewport alive and refills them
-- through cellCreateCall as rows scroll by. Scripted input pulls the list past its top (the
-- header report), flings it with inertia, then the act jumps to row 5000 and clicks the button
-- of row 5002. Each move reports the first visible row and the live cells, which stay constant.
local Roster = { title = "Roster" }

local ROWS = 10000
local CELL = "Assets/UI/Roster/RosterCell.prefab"
-- The lower band: summary panel on the left, this list, then the combat log's column.
local LEFT, WIDTH, MARGIN = 416, 170, 8
local ROW_GAP = 2
local GIVE_UP_SECONDS = 8

local CLASSES = { "Soldier", "Archer", "Sentinel", "Scout", "Medic" }

local function uiObject(name, parent)
    local go = GameObject.New(name)
    go:AddComponent(RectTransform)
    go.transform:SetParent(parent, false)
    return go
end

local function screenCanvas()
    local go = GameObject.New("RosterCanvas")
    go:AddComponent(RectTransform)
    local canvas = go:AddComponent(Canvas)
    canvas.renderMode = RenderMode.ScreenSpaceOverlay
    -- Above the summary panel's canvas.
    canvas.sortingOrder = 110
    return go.transform
end

-- The battle's units still in the registry (the Battle act removes those that fall), blue then
-- red, by name; none when the battle did not run.
local function survivors()
    local out = {}
    local registry = ControllerManager and ControllerManager.GetInstance()
    if not registry then return out end
    for _, side in ipairs({ "Blue", "Red" }) do
        for i = 0, 999 do
            local name = string.format("%s%03d", side, i)
            if registry:Find(name) then out[#out + 1] = name end
        end
    end
    return out
end

-- Calls fn after `frames` frames of the simulated 60 frames a second.
local function after(frames, fn) TweenManager.DelayedCall(frames / 60, fn) end

function Roster.Run(report, done)
    local canvas = screenCanvas()
    local bandHeight = canvas.rect.height / 2 - 2 * MARGIN

    local viewGo = uiObject("RosterView", canvas)
    local view = viewGo.transform
    view.anchorMin = Vector2.New(0, 0)
    view.anchorMax = Vector2.New(0, 0)
    view.pivot = Vector2.New(0, 0)
    view.sizeDelta = Vector2.New(WIDTH, bandHeight)
    view.anchoredPosition = Vector2.New(LEFT, MARGIN)
    local viewportGo = uiObject("Viewport", view)
    local viewport = viewportGo.transform
    viewport.anchorMin = Vector2.New(0, 0)
    viewport.anchorMax = Vector2.New(1, 1)
    viewport.sizeDelta = Vector2.New(0, 0)
    viewportGo:AddComponent(Image).color = Color.New(0.05, 0.08, 0.14, 0.96)
    viewportGo:AddComponent(RectMask2D)
    local content = uiObject("Content", viewport).transform
    content.sizeDelta = Vector2.New(WIDTH, bandHeight)

    local tv = viewGo:AddComponent(UIExpand.TableView)
    -- Kept for the combat log, whose links jump to rows.
    Roster.view = tv
    tv.viewport = viewport
    tv.content = content
    tv.horizontal = false
    tv.vertical = true
    tv.cellAssetPath = CELL
    tv.numOfCell = ROWS
    tv.padding = Vector2.New(0, ROW_GAP)

    local alive = survivors()
    report("first rows: %d battle survivors%s", #alive, #alive > 0 and string.format(" (%s ... %s)", alive[1], alive[#alive]) or "")
    local clicked
    tv.cellCreateCall = UIExpand.TableView.CellCall(function(_, cell)
        local i = cell:GetIndex()
        local label = cell.transform:Find("Label"):GetComponent(Text)
        label.text = string.format("%04d %s", i, alive[i + 1] or CLASSES[i % #CLASSES + 1])
        local button = cell:GetComponent(ButtonEx)
        button:AddClickEvent(function() clicked = cell:GetIndex() end)
    end)
    local headers = {}
    tv.headerRefreshing = UIExpand.TableView.OffsetCall(function(offsetY, needRefresh)
        if needRefresh then headers[#headers + 1] = offsetY end
    end)

    local finished = false
    local function finish(result)
        if finished then return end
        finished = true
        done(result)
    end
    TweenManager.DelayedCall(GIVE_UP_SECONDS, function()
        if not finished then
            report("the scripted moves did not finish within %d s", GIVE_UP_SECONDS)
            finish("did not finish")
        end
    end)

    local rowStep
    -- The first row with any part inside the viewport.
    local function firstVisible()
        local top = content.anchoredPosition.y - viewport.rect.height
        return math.max(0, math.min(ROWS - 1, math.floor(top / rowStep)))
    end
    local function live() return tv.liveCells end
    local function where(what)
        report("%s: first visible row %d, %d live cells, %d cells ever created", what, firstVisible(), live(),
            tv.cellsCreated)
    end
    -- A screen point inside the view, the event system's pixels (the canvas has scale 1).
    local corners = view:GetWorldCorners()
    local cx = (corners[1].x + corners[3].x) / 2
    local cy = (corners[1].y + corners[3].y) / 2

    -- The view subscribes to its scroll events when it starts, the next frame.
    after(1, function()
        tv:ReloadData()
        rowStep = tv:CellSize().y + ROW_GAP
        where("reloaded")
        local liveAtStart, createdAtStart
        -- Pull 240 pixels down past the top, then let go: the list springs back.
        ScriptedInput.Drag(cx, cy, cx, cy - 240, 8)
        after(40, function()
            report("pull past the top: header report at release %s, back at the top: %s",
                #headers > 0 and string.format("headerRefreshing(%.0f, true)", headers[#headers]) or "none",
                tostring(math.abs(content.anchoredPosition.y - viewport.rect.height) < 1))
            where("after the pull")
            -- A quick upward fling: the content keeps moving after the release.
            ScriptedInput.Drag(cx, cy - 200, cx, cy + 200, 4)
            local releasedAt
            after(6, function() releasedAt = firstVisible() end)
            after(70, function()
                report("fling: first visible row %d at the release, %d once the inertia ran out (velocity %.0f)",
                    releasedAt or -1, firstVisible(), tv.velocity.y)
                where("after the fling")
                -- Warmed up: from here on scrolling only moves and refills these cells.
                liveAtStart, createdAtStart = live(), tv.cellsCreated
                tv:StopMovement()
                tv:SetPositionByIndex(5000, 0)
                where("SetPositionByIndex(5000, 0)")
                local cell = tv:CellAtIndex(5002)
                if not cell then
                    report("row 5002 is not shown")
                    finish("row 5002 not shown")
                    return
                end
                local c = cell.transform:GetWorldCorners()
                ScriptedInput.Click((c[1].x + c[3].x) / 2, (c[1].y + c[3].y) / 2)
                after(4, function()
                    report("click on row 5002's button: %s", clicked and ("row " .. clicked .. " clicked") or "nothing clicked")
                    where("at the end")
                    report("since the fling: live cells %d -> %d, %d cells created", liveAtStart, live(),
                        tv.cellsCreated - createdAtStart)
                    finish(string.format("%d rows, %d live cells, %s", ROWS, live(),
                        clicked and ("row " .. clicked .. " clicked") or "no click"))
                end)
            end)
        end)
    end)
end

return Roster
