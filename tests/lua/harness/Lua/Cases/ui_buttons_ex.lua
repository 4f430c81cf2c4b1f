-- ButtonEx, DragButtonEx, EventTriggerListener and GameHelper's interface operations from
-- script, driven by the scripted pointer through the real event system: a click on a throttled
-- button (one click event, the sound each time), a drag that starts on a drag button inside a
-- scroll view and moves the view, listeners added by RegCall and RegTriggerTypeCall, and the
-- pointer-over tests.
return function(Test)
    local UIObject = Test.UIObject
    local root = UIObject("BxCanvas")
    local canvas = root:AddComponent(Canvas)
    canvas.sortingOrder = 100
    local sw, sh = Screen.width, Screen.height
    local function place(go, x, y, w, h)
        local rt = go.transform
        rt.sizeDelta = Vector2.New(w, h)
        rt.anchoredPosition = Vector2.New(x - sw / 2, y - sh / 2)
    end

    -- A throttled button: two clicks 10 frames apart, one click event.
    local bGo = UIObject("BxButton", root.transform)
    bGo:AddComponent(Image)
    place(bGo, 100, 100, 120, 60)
    local b = bGo:AddComponent(ButtonEx)
    b.clickInterval = 0.5
    b.clickSound = "Sounds/none.wav"
    Test.Eq(b.tweenWhenClick, true, "squash on press by default")
    local clicks, downs = 0, 0
    b:AddClickEvent(function() clicks = clicks + 1 end)
    b:AddPointerDownUpEvent(function() downs = downs + 1 end, nil)

    -- Listeners by type on a plain image.
    local pGo = UIObject("BxPlain", root.transform)
    pGo:AddComponent(Image)
    place(pGo, 300, 100, 100, 60)
    local plainClicks, plainDowns, lastPos = 0, 0, nil
    local f = GameHelper.RegCall(pGo, function(data) plainClicks = plainClicks + 1; lastPos = data.position end)
    Test.Eq(type(f), "function", "RegCall gives the function back")
    GameHelper.RegTriggerTypeCall(pGo, EventTriggerType.PointerDown, function() plainDowns = plainDowns + 1 end)

    -- A scroll view holding a drag button: a drag that starts on the button moves the view.
    local viewGo = UIObject("BxView", root.transform)
    viewGo:AddComponent(Image)
    place(viewGo, 300, 300, 200, 200)
    local content = UIObject("BxContent", viewGo.transform).transform
    content.sizeDelta = Vector2.New(200, 600)
    local scroll = viewGo:AddComponent(ScrollRect)
    scroll.content = content
    scroll.horizontal = false
    scroll.inertia = false
    local dGo = UIObject("BxDrag", content)
    dGo:AddComponent(Image)
    dGo.transform.sizeDelta = Vector2.New(100, 60)
    local db = dGo:AddComponent(DragButtonEx)
    db.parentScrollRect = scroll
    local begun = 0
    db:AddDragEvent(function(data) begun = begun + 1; return true end, nil, nil)
    local dragClicks = 0
    db:AddClickEvent(function() dragClicks = dragClicks + 1 end)

    Test.Check(GameHelper.IsPointerOverUIObject(canvas, Vector2.New(100, 100)), "the canvas has a graphic at the button")
    Test.Check(not GameHelper.IsPointerOverUIObject(canvas, Vector2.New(sw - 5, sh - 5)), "nothing in the far corner")

    -- The interval counts from game time 0, so the first click comes after it.
    local start = Time.frameCount + 40
    Test.AtFrame(start, function() ScriptedInput.Click(100, 100) end)
    Test.AtFrame(start + 10, function() ScriptedInput.Click(100, 100) end)
    Test.AtFrame(start + 14, function()
        Test.Eq(clicks, 1, "the second click within the interval raised no click event")
        Test.Eq(downs, 2, "both presses ran the press action")
        ScriptedInput.Click(300, 100)
    end)
    Test.AtFrame(start + 18, function()
        Test.Eq(plainClicks, 1, "RegCall heard the click")
        Test.Eq(plainDowns, 1, "RegTriggerTypeCall heard the press")
        Test.Near(lastPos.x, 300, 1e-3, "the listener got the pointer data")
        local y0 = content.anchoredPosition.y
        ScriptedInput.Drag(300, 300, 300, 380, 8)
        Test.AtFrame(start + 34, function()
            Test.Eq(begun, 1, "the drag button's begin handler ran once")
            -- The drag begins at the first move (10 px, the threshold); the content follows from there.
            Test.Near(content.anchoredPosition.y - y0, 70, 1, "the drag moved the scroll view's content")
            Test.Eq(dragClicks, 0, "no click after a drag")
            GameHelper.SetRaycastTarget(root, false)
            Test.Check(not GameHelper.IsPointerOverUIObject(canvas, Vector2.New(100, 100)), "raycast targets off")
            Test.Finish()
        end)
    end)
end
