-- The battle camera from scripts: parameters shared by reference, the default view adjusted,
-- a camera action blended in and out in the after-update chain, a shake, the look-at target.
return function(Test)
    Test.Eq(CameraMod.FocusTarget, 2, "CameraMod is global")
    local p = CameraParameter.New()
    Test.Eq(p.distance, 28.5, "constructed distance")
    Test.Eq(p.topDown, true, "constructed top-down")
    local camGO = Camera.main and Camera.main.gameObject
    if not camGO then
        camGO = GameObject.New("AcCamera")
        camGO.tag = "MainCamera"
        camGO:AddComponent(Camera)
    end
    local rig = CameraController.GetInstance()
    rig:Setup()
    Test.Eq(rig.updateEnable, true, "Setup starts the update")
    Test.Eq(rig._cam == Camera.main, true, "bound to the main camera")
    rig:ChangeFov(100)
    Test.Eq(rig.defaultParam.fov, 65, "fov clamped")
    rig:ChangeFov(-33)
    rig:SetReplaceParamRef(p, true)
    Test.Eq(p.priority, 10, "a replacement view")
    Test.Eq(rig.animationTo == p, true, "the same parameter, by reference")
    p.distance = 12
    Test.Eq(rig.animationTo.distance, 12, "a kept parameter changes in use")
    rig:SetReplaceParamRef(p, false)

    local hero = GameObject.New("AcCamHero")
    hero.transform.position = Vector3.New(3, 0, 4)
    rig:LookAtDefault(hero.transform)
    Test.Eq(rig.defaultParam.lookAt == hero.transform, true, "default look-at")
    rig:DoAction(Vector3.New(0.1, 0.2, 0.1), 8, 0, 70)
    Test.Eq(rig.animationTo.priority, 20, "a camera action")
    Test.Eq(rig.animationTo.eulerAngle.x, 70, "xRotatoin sets the pitch")
    rig:DoShake(Vector2.New(0.5, 0.5), 0.2, 1)
    Test.Eq(rig.shakeInfo.power.x, 0.5, "shake amplitude at once")
    Test.EachFrame(40, nil, function()
        Test.Eq(rig.shakeInfo.power.x, 0, "shake over")
        Test.Eq(rig.animationTo == rig.defaultParam, true, "back at the default")
        Test.Near(rig.currentParam.distance, 28.5, 1e-3, "default distance")
        Test.Near((rig._lookPoint - Vector3.New(3, 1, 4)).magnitude, 0, 1e-3, "looking at the hero")
        Test.Near((Camera.main.transform.position - rig._lookPoint).magnitude, 28.5, 1e-2, "placed at the distance")
        rig:SetUpdateEnable(false)
        hero:Destroy()
        Test.Finish()
    end)
end
