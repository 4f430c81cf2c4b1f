-- The highlight mask and the small components from script: a mask over a button on a camera
-- canvas follows it across frames and reports touch tests; a gradient rewrites a mesh; grey
-- images, the colour bar, the text switch and a canvas renderer's mesh.
return function(Test)
    local UIObject = Test.UIObject
    local eye = GameObject.New("UIEye")
    local cam = eye:AddComponent(Camera)
    cam.orthographic = true
    local root = UIObject("SmallCanvas")
    local canvas = root:AddComponent(Canvas)
    canvas.renderMode = RenderMode.ScreenSpaceCamera
    canvas.worldCamera = cam

    local target = UIObject("Target", root.transform)
    target.transform.sizeDelta = Vector2.New(100, 50)
    target:AddComponent(Image)
    local maskGo = UIObject("Mask", root.transform)
    maskGo.transform.anchorMin = Vector2.New(0, 0)
    maskGo.transform.anchorMax = Vector2.New(1, 1)
    maskGo.transform.sizeDelta = Vector2.New(0, 0)
    local mask = maskGo:AddComponent(UIExpand.UIMask)
    mask.uiCamera = cam
    mask.targetRectTransform = target.transform
    local reports = {}
    mask.clickEventFun = UIExpand.UIMask.eventFun(function(inside) reports[#reports + 1] = inside end)

    -- Gradient over a mesh spanning y -10 .. 10.
    local g = UIObject("Grad", root.transform)
    g:AddComponent(Image)
    local gradient = g:AddComponent(UIExpand.Gradient)
    gradient.topColor = Color.New(1, 1, 1, 1)
    gradient.bottomColor = Color.New(0, 0, 0, 1)
    local vh = VertexHelper.New()
    vh:AddVert(Vector3.New(0, -10, 0), Color.New(1, 0, 0, 1), Vector2.New(0, 0))
    vh:AddVert(Vector3.New(0, 0, 0), Color.New(1, 0, 0, 1), Vector2.New(0, 0))
    vh:AddVert(Vector3.New(0, 10, 0), Color.New(1, 0, 0, 1), Vector2.New(0, 0))
    gradient:ModifyMesh(vh)
    local mid = UIVertex.New()
    vh:PopulateUIVertex(mid, 1)
    Test.Near(mid.color.g, 0.5, 0.01, "half way up: the half-way blend")

    local gray = UIObject("Gray", root.transform):AddComponent(UIExpand.GrayImage)
    Test.Eq(gray.material.shader.name, "UI/Default", "the grey material falls back to the default shader")
    gray:SetGray(true)
    Test.Eq(gray.color, Color.New(0, 0, 0, 1), "grey is black for the shader")
    gray:SetBrightness(0.5)
    Test.Near(gray.material:GetFloat("_Brightness"), 0.5, 1e-6, "brightness on the material")

    local barGo = UIObject("Bar", root.transform)
    local bar = barGo:AddComponent(UIExpand.SliderColor)
    local mat = Material.New(Shader.Find("UI/Default"))
    bar.mat = mat
    bar:SetColors({ Color.New(1, 0, 0, 1), Color.New(0, 1, 0, 1), Color.New(0, 0, 1, 1) })
    Test.Eq(mat:GetInt("_ColorCount"), 3, "three colours")
    Test.Eq(mat:GetVectorArray("_Colors")[3].z, 1, "the colours as a vector array")

    local label = UIObject("Switch", root.transform):AddComponent(Text)
    local switch = label.gameObject:AddComponent(UIExpand.TextSwitch)
    switch.text = label
    switch:StartSwitchText("one", "two", 5, 1)
    Test.Eq(label.text, "one", "the first text at once")
    Test.Eq(label.color.a, 1, "fully visible")

    local shape = Mesh.New()
    shape.vertices = { Vector3.New(0, 0, 0), Vector3.New(5, 0, 0), Vector3.New(0, 5, 0) }
    shape.triangles = { 0, 1, 2 }
    target:GetComponent(Image).canvasRenderer:SetMesh(shape)

    Test.EachFrame(3, nil, function()
        Test.Check(mask:IsRaycastLocationValid(Vector2.New(10, 10), cam), "the overlay takes a touch outside the hole")
        local cx, cy = Screen.width / 2, Screen.height / 2
        Test.Check(not mask:IsRaycastLocationValid(Vector2.New(cx, cy), cam), "the hole lets its centre through")
        Test.Eq(reports[#reports], true, "the last test was inside")
        target:SetActive(false)
        Test.EachFrame(1, nil, function()
            Test.Check(not mask:IsRaycastLocationValid(Vector2.New(10, 10), cam), "no target: the overlay takes nothing")
            Test.Eq(label.text, "one", "still the first text a few frames in")
            root:SetActive(false)
            Test.Finish()
        end)
    end)
end
