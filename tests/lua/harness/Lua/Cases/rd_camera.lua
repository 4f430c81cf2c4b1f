-- Cameras and rendering operations from scripts: the main camera by tag, projections and their
-- round trip, a ray through a pixel, a canvas seen through a camera hit where an overlay is,
-- RectTransformUtility's extra results, and GameHelper's colour and material operations.
return function(Test)
    local eye = GameObject.New("RdMainCamera")
    eye.tag = "MainCamera"
    local cam = eye:AddComponent(Camera)
    eye.transform.position = Vector3.New(0, 12, -9)
    eye.transform.eulerAngles = Vector3.New(50, 0, 0)
    Test.Check(Camera.main == cam, "Camera.main is the tagged camera")
    Test.Eq(cam.cullingMask, -1, "everything is culled in by default")
    Test.Near(cam.aspect, Screen.width / Screen.height, 1e-5, "aspect follows the screen")

    local unit = Vector3.New(1.5, 0, 2)
    local s = cam:WorldToScreenPoint(unit)
    local back = cam:ScreenToWorldPoint(s)
    Test.Near(back.x, unit.x, 1e-3, "round trip x")
    Test.Near(back.z, unit.z, 1e-3, "round trip z")
    local ray = cam:ScreenPointToRay(s)
    Test.Near(ray.direction.magnitude, 1, 1e-5, "the ray is a unit direction")
    local t = -ray.origin.y / ray.direction.y
    Test.Near(ray.origin.x + ray.direction.x * t, unit.x, 1e-3, "the ray meets the ground at the unit")
    local g = GameHelper.WorldToScreenPoint(cam, unit)
    Test.Near(g.y, s.y, 1e-4, "GameHelper.WorldToScreenPoint")

    local root = Test.UIObject("RdCanvas")
    local canvas = root:AddComponent(Canvas)
    canvas.sortingOrder = 200
    local box = Test.UIObject("RdBox", root.transform)
    box:AddComponent(Image)
    box.transform.sizeDelta = Vector2.New(120, 80)
    box.transform.anchoredPosition = Vector2.New(-100, 50)
    Canvas.ForceUpdateCanvases()
    local centre = Vector2.New(Screen.width / 2 - 100, Screen.height / 2 + 50)
    local overlayHits = #EventSystem.current:RaycastAll(centre)
    local ok, localPoint = RectTransformUtility.ScreenPointToLocalPointInRectangle(box.transform, centre, nil)
    Test.Eq(ok, true, "ScreenPointToLocalPointInRectangle gives ok first")
    Test.Near(localPoint.x, 0, 1e-3, "then the local point")

    local uiEye = GameObject.New("RdUICamera")
    local uiCam = uiEye:AddComponent(Camera)
    uiCam.orthographic = true
    uiEye.transform.position = Vector3.New(300, 0, 0)
    canvas.renderMode = RenderMode.ScreenSpaceCamera
    canvas.worldCamera = uiCam
    canvas.planeDistance = 20
    Canvas.ForceUpdateCanvases()
    Test.Check(canvas.worldCamera == uiCam, "Canvas.worldCamera")
    Test.Near(uiCam:WorldToScreenPoint(root.transform.position).z, 20, 1e-3, "the canvas is at its plane distance")
    Test.Eq(#EventSystem.current:RaycastAll(centre), overlayHits, "the box is hit where the overlay had it")
    Test.Check(RectTransformUtility.RectangleContainsScreenPoint(box.transform, centre, uiCam), "contains, through the camera")
    local boxScreen = RectTransformUtility.WorldToScreenPoint(uiCam, box.transform.position)
    Test.Near(boxScreen.x, centre.x, 1e-2, "a UI element's world position through the canvas camera")
    local ui = GameHelper.TranslatePointFromWorldToUI(uiCam, cam, root.transform, unit)
    Test.Near(ui.x, s.x - Screen.width / 2, 1e-2, "TranslatePointFromWorldToUI")

    local shared = Material.New(Shader.Find("UI/Default"))
    shared:SetColor("_Color", Color.New(1, 1, 1, 1))
    local a, b = GameObject.New("RdA"), GameObject.New("RdB")
    a:AddComponent(MeshRenderer).sharedMaterial = shared
    b:AddComponent(MeshRenderer).sharedMaterial = shared
    GameHelper.SetRendersColor(a, Color.New(1, 0, 0, 1), "_Color")
    GameHelper.SetRendersAlphaByID(a, 0.5, Shader.PropertyToID("_Color"))
    local ra = a:GetComponent(MeshRenderer)
    Test.Near(ra.material:GetColor("_Color").a, 0.5, 1e-6, "alpha on the renderer's own copy")
    Test.Near(ra.material:GetColor("_Color").r, 1, 1e-6, "colour kept")
    Test.Near(shared:GetColor("_Color").a, 1, 1e-6, "the asset keeps its white")
    Test.Check(b:GetComponent(MeshRenderer).sharedMaterial == shared, "the other object keeps the asset")
    local shadow = Material.New(shared)
    shared:SetFloat("_PerFrameTime", 0.04)
    GameHelper.AddShadowMaterial(b, shadow)
    local mats = b:GetComponent(MeshRenderer).sharedMaterials
    Test.Eq(#mats, 2, "AddShadowMaterial adds a second material")
    Test.Near(mats[2]:GetFloat("_PerFrameTime"), 0.04, 1e-6, "with the baked frame time")
    GameHelper.RemoveExMaterial(b)
    Test.Eq(#b:GetComponent(MeshRenderer).sharedMaterials, 1, "RemoveExMaterial")
    GameHelper.SetLayerSortingOrder(a, 5, 7)
    Test.Eq(ra.sortingOrder, 7, "SetLayerSortingOrder")
    Test.Eq(a.layer, 5, "and the layer")
    for _, go in ipairs({ eye, root, uiEye, a, b }) do GameObject.Destroy(go) end

    -- Debug shapes live for the frame they are drawn in.
    DebugDraw.Line(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Color.New(1, 0, 0, 1))
    DebugDraw.WireBox(Vector3.New(0, 0, 0), Vector3.New(1, 1, 1))
    DebugDraw.Circle(Vector3.New(0, 0, 0), 2, nil, nil, 8)
    Test.Eq(DebugDraw.segmentCount, 1 + 12 + 8, "a line, a box's edges, a circle's chords")
    local ok, err = pcall(DebugDraw.Line, Vector3.New(0, 0, 0), "east")
    Test.Check(not ok and tostring(err):find("DebugDraw.Line", 1, true) ~= nil, "a bad argument names the call: " .. tostring(err))
    local drawnAt = Time.frameCount
    Test.AtFrame(drawnAt + 1, function()
        Test.Eq(DebugDraw.segmentCount, 0, "the next frame starts without them")
        Test.Finish()
    end)
end
