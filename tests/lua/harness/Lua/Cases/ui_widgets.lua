-- A small interface built from script: a root canvas, a panel with margins, an icon, and a
-- button with a label. The button is clicked through its event and through Press, and the
-- rectangles are read back in canvas and in world (screen) units.
return function(Test)
    local UIObject = Test.UIObject

    local root = UIObject("WidgetsCanvas")
    local canvas = root:AddComponent(Canvas)
    canvas.sortingOrder = 10
    local sw, sh = Screen.width, Screen.height
    Test.Eq(root.transform.rect.width, sw, "the root canvas is as wide as the screen")
    Test.Eq(root.transform.rect.height, sh, "the root canvas is as high as the screen")
    Test.Check(canvas.isRootCanvas, "a canvas without a canvas above is a root")

    local panel = UIObject("Panel", root.transform).transform
    panel.anchorMin = Vector2.New(0, 0)
    panel.anchorMax = Vector2.New(1, 1)
    panel.offsetMin = Vector2.New(20, 20)
    panel.offsetMax = Vector2.New(-20, -20)
    Test.Eq(panel.rect.width, sw - 40, "stretched panel inside its margins")
    Test.Eq(panel.sizeDelta, Vector2.New(-40, -40), "the margins are in sizeDelta")

    local icon = UIObject("Icon", panel):AddComponent(Image)
    icon.color = Color.New(1, 0.5, 0, 1)
    icon.imageType = Image.Type.Filled
    icon.fillAmount = 0.5
    local iconRect = icon.rectTransform
    iconRect:SetInsetAndSizeFromParentEdge(RectTransform.Edge.Top, 10, 64)
    iconRect:SetInsetAndSizeFromParentEdge(RectTransform.Edge.Left, 10, 64)
    Test.Eq(iconRect.rect.width, 64, "icon width")
    Test.Eq(iconRect.rect.height, 64, "icon height")
    local corners = iconRect:GetWorldCorners()
    Test.Eq(#corners, 4, "four corners")
    Test.Near(corners[1].x, 30, 1e-3, "icon's left edge: margin 20 plus inset 10")
    Test.Near(corners[2].y, sh - 30, 1e-3, "icon's top edge")
    Test.Near(corners[3].x - corners[1].x, 64, 1e-3, "icon's width on the screen")
    Test.Eq(icon.imageType, Image.Type.Filled, "image type")
    Test.Eq(icon.fillAmount, 0.5, "fill amount")

    local buttonGo = UIObject("OkButton", panel)
    local background = buttonGo:AddComponent(Image)
    local button = buttonGo:AddComponent(Button)
    buttonGo.transform.sizeDelta = Vector2.New(200, 60)
    local label = UIObject("Label", buttonGo.transform):AddComponent(Text)
    local labelRect = label.rectTransform
    labelRect.anchorMin = Vector2.zero
    labelRect.anchorMax = Vector2.one
    labelRect.sizeDelta = Vector2.zero
    label.text = "OK"
    label.fontSize = 28
    label.alignment = TextAnchor.MiddleCenter
    Test.Eq(labelRect.rect.width, 200, "the label fills the button across")
    Test.Eq(labelRect.rect.height, 60, "the label fills the button down")
    local mid = buttonGo.transform.position
    Test.Near(mid.x, sw / 2, 1e-3, "the button sits in the middle of the screen")

    local clicks = 0
    local function onOk()
        clicks = clicks + 1
        label.text = "Clicked " .. clicks
    end
    button.onClick:AddListener(onOk)
    button.onClick:Invoke()
    Test.Eq(clicks, 1, "Invoke runs the listener")
    Test.Eq(label.text, "Clicked 1", "the listener changed the label")
    Test.Check(button:Press(), "Press clicks an interactable button")
    Test.Eq(clicks, 2, "Press runs the listener")
    button.interactable = false
    Test.Check(not button:Press(), "Press refuses a button that is not interactable")
    Test.Eq(clicks, 2, "no click while not interactable")
    button.interactable = true
    button.onClick:RemoveListener(onOk)
    button.onClick:Invoke()
    Test.Eq(clicks, 2, "a removed listener does not run")

    Test.Eq(buttonGo:GetComponent(Image), background, "GetComponent with a class table")
    Test.Eq(buttonGo:GetComponent(Graphic), background, "a base class finds its derived component")
    Test.Eq(panel.gameObject:GetComponentInChildren(Text), label, "the label below the panel")
    Test.Eq(label.canvas, canvas, "the label's canvas")
    Test.Eq(#root:GetComponentsInChildren(Graphic), 3, "icon, button background and label")

    -- The canvas keeps covering the screen over frames.
    Test.AtFrame(Time.frameCount + 2, function()
        Test.Eq(root.transform.rect.width, Screen.width, "canvas width after frames")
        Test.Near(iconRect:GetWorldCorners()[1].x, 30, 1e-3, "icon still in place")
        Test.Finish()
    end)
end
