-- Input a script adds for the next frame (ScriptedInput) and drags from the command line
-- (--drags): a click presses a button; a button is no drag handler, so a pointer moved across
-- it clicks it when released over it and not when released beside it; a key press is down the
-- frame after the call.
-- Args: the frame and the start (pixels) of the command-line drag; the button is put there.
return function(Test, args)
    local dragAt = tonumber(args[1])
    local cx, cy = tonumber(args[2]), tonumber(args[3])
    local UIObject = Test.UIObject
    local root = UIObject("SiCanvas")
    root:AddComponent(Canvas).sortingOrder = 100
    local buttonGo = UIObject("SiButton", root.transform)
    buttonGo:AddComponent(Image)
    local button = buttonGo:AddComponent(Button)
    buttonGo.transform.sizeDelta = Vector2.New(200, 60)
    buttonGo.transform.anchoredPosition = Vector2.New(cx - Screen.width / 2, cy - Screen.height / 2)

    local clicked = {}
    button.onClick:AddListener(function() clicked[#clicked + 1] = Time.frameCount end)
    local ok, err = pcall(ScriptedInput.PressKey, "NoSuchKey")
    Test.Check(not ok and tostring(err):find("unknown key \"NoSuchKey\"", 1, true) ~= nil, "unknown key: " .. tostring(err))
    ok, err = pcall(ScriptedInput.Drag, 0, 0, 1, 1, 0)
    Test.Check(not ok and tostring(err):find("at least 1", 1, true) ~= nil, "zero-frame drag: " .. tostring(err))
    ok, err = pcall(ScriptedInput.Drag, 0, 0, 1, 1, 533333333)
    Test.Check(not ok and tostring(err):find("at most 10000", 1, true) ~= nil, "endless drag: " .. tostring(err))

    local start = Time.frameCount
    ScriptedInput.Click(cx, cy)
    ScriptedInput.PressKey("Space")
    local spaceDown
    Test.EachFrame(3, function(frame)
        if Input.GetKeyDown("Space") then spaceDown = frame end
    end)
    Test.AtFrame(start + 4, function()
        Test.List(clicked, { start + 2 }, "the scripted click: down next frame, up the one after")
        Test.Eq(spaceDown, start + 1, "the key goes down the next frame")
        -- From the button to beside it (its half width is 100): no click.
        ScriptedInput.Drag(cx, cy, cx + 150, cy, 4)
    end)
    Test.AtFrame(start + 12, function()
        Test.List(clicked, { start + 2 }, "the drag released beside the button clicked nothing")
    end)
    Test.AtFrame(dragAt + 15, function()
        Test.List(clicked, { start + 2, dragAt + 6 }, "the command-line drag, released on the button, clicked it")
        Test.Check(EventSystem.current:IsPointerOverGameObject(), "the drag ended over the button")
        Test.Finish()
    end)
end
