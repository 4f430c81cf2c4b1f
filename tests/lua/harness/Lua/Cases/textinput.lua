-- A text field of the start scene's event system: while it has the focus, typed keys go into
-- it and CustomKeyEvent.OnCustomKeyDown stays quiet; after Return the relay hears keys again.
-- The scripted keys: 12:H, 13:I, 14:F3, 15:Return, 17:Q.
return function(Test)
    local events = EventSystem.current
    Test.Check(events ~= nil, "the start scene's EventSystem object carries an EventSystem")
    if events then Test.Eq(events.gameObject.name, "EventSystem", "the current event system's object") end

    local go = GameObject.New("NameField")
    go:AddComponent(RectTransform)
    go.transform:SetParent(GameObject.Find("UI/Canvas").transform, false)
    local field = go:AddComponent(InputField)
    local ended = {}
    field.onEndEdit:AddListener(function(s) ended[#ended + 1] = s end)

    local seen = {}
    CustomKeyEvent.OnCustomKeyDown = function(key) seen[#seen + 1] = Time.frameCount .. ":" .. key end
    local relay = CustomKeyEvent.GetInstance()
    local function each() relay:OnUpdate() end
    GameManager.GetInstance():AddUpdateDelegate(each)

    Test.AtFrame(10, function()
        field:ActivateInputField()
        Test.Check(field.isFocused, "the field has the focus")
        if events then Test.Check(events.currentSelectedGameObject == go, "activating selects the field") end
    end)
    Test.AtFrame(18, function()
        GameManager.GetInstance():RemoveUpdateDelegate(each)
        Test.Eq(field.text, "hi", "typed text")
        Test.Check(not field.isFocused, "Return ended the edit")
        Test.List(ended, { "hi" }, "onEndEdit")
        Test.List(seen, { "17:Q" }, "keys heard by the relay")
        Test.Finish()
    end)
end
