-- A button built from script is clicked by the pointer (--clicks): the press at the frame the
-- pointer goes down selects it and the listener runs in the frame it comes up.
-- Args: the frame and the screen position (pixels) of the click; the button is put there.
return function(Test, args)
    local at = tonumber(args[1])
    local spot = Vector2.New(tonumber(args[2]), tonumber(args[3]))
    local UIObject = Test.UIObject
    local root = UIObject("PtrCanvas")
    root:AddComponent(Canvas).sortingOrder = 100
    local buttonGo = UIObject("PtrButton", root.transform)
    buttonGo:AddComponent(Image)
    local button = buttonGo:AddComponent(Button)
    buttonGo.transform.sizeDelta = Vector2.New(200, 60)
    -- The root canvas is centred on the screen at scale 1: screen pixels are canvas units.
    buttonGo.transform.anchoredPosition = Vector2.New(spot.x - Screen.width / 2, spot.y - Screen.height / 2)
    local label = UIObject("PtrLabel", buttonGo.transform):AddComponent(Text)
    label.rectTransform.anchorMin = Vector2.zero
    label.rectTransform.anchorMax = Vector2.one
    label.rectTransform.sizeDelta = Vector2.zero
    label.text = "Go"

    local hits = EventSystem.current:RaycastAll(spot)
    Test.Check(#hits >= 2, "the label and the button are under the click")
    Test.Eq(hits[1].name, "PtrLabel", "the label is drawn over its button")
    Test.Eq(hits[2].name, "PtrButton", "then the button")
    Test.Eq(#EventSystem.current:RaycastAll(Vector2.New(spot.x + 101, spot.y)), #hits - 2,
        "nothing of the button beside it")

    local clicked = {}
    button.onClick:AddListener(function() clicked[#clicked + 1] = Time.frameCount end)
    Test.AtFrame(at, function()
        Test.Check(Input.GetMouseButtonDown(0), "the pointer went down")
        Test.Eq(Input.mousePosition.x, spot.x, "pointer x")
        Test.Eq(Input.mousePosition.y, spot.y, "pointer y")
    end)
    Test.AtFrame(at + 3, function()
        Test.List(clicked, { at + 1 }, "the listener ran once, when the pointer came up")
        local selected = EventSystem.current.currentSelectedGameObject
        Test.Check(selected ~= nil and selected.name == "PtrButton", "the pressed button is selected")
        Test.Finish()
    end)
end
