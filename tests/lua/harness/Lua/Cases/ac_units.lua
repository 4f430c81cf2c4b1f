-- Units from scripts: the position tree, units registered and stepped by the registry in the
-- fixed steps, side trees and their snapshots, the covered rectangle and argument errors.
return function(Test)
    Test.Eq(RotationType.Smooth, 2, "RotationType is global")
    Test.Eq(RotationState.Lock, 2, "RotationState is global")
    Test.Eq(BaseController.MoveState.KinematicMove, 6, "the unit's move states")

    local tree = KdTree.New()
    local a, b = GameObject.New("AcTreeA"), GameObject.New("AcTreeB")
    tree:Add(Vector2.New(3, 4), a.transform)
    tree:Add(Vector2.New(3, 4), b.transform)
    Test.Eq(tree.Count, 2, "both entries of one spot")
    Test.Eq(tree:Nearest(Vector2.New(0, 0), 5) == a.transform, true, "distance equal to the radius, the first added")
    Test.Eq(tree:Nearest(Vector2.New(0, 0), 4.9), nil, "nothing inside the radius")
    Test.Eq(tree:Nearest(Vector2.New(3, 4), -1), nil, "negative radius")
    local ok, err = pcall(tree.Add, tree, "x", a.transform)
    Test.Check(not ok and tostring(err):find("bad argument #1 to 'KdTree.Add' (Vector2 expected, got string)", 1, true),
        "strict arguments: " .. tostring(err))

    local reg = ControllerManager.GetInstance()
    local function unit(name, x, z, layer)
        local go = GameObject.New(name)
        go.layer = layer
        go.transform.position = Vector3.New(x, 0, z)
        local u = BaseController.New()
        u:SetSceneObject(go)
        reg:Add(name, u)
        return u
    end
    local hero = unit("AcHero", 0, 0, 12)
    local foe = unit("AcFoe", 4, 2, 13)
    Test.Eq(reg:Find("AcHero") == hero, true, "Find gives the script's unit back")
    Test.Eq(reg:Find("AcHero", true) == hero, true, "the agent flag is optional")
    Test.Eq(reg:Find("nobody"), nil, "unknown id")
    Test.Eq(reg:TransformToController(foe._transform) == foe, true, "unit behind a transform")
    Test.Eq(#reg.values, 2, "values in order")
    Test.Eq(reg.roleDict["AcFoe"] == foe, true, "roleDict by id")
    local r = reg:CalculateBounds()
    Test.List({ r.x, r.y, r.width, r.height }, { 0, 0, 4, 2 }, "ground rectangle")
    Test.Eq(reg:CalculateBoundsCenter().z, 1, "its centre")

    hero:MoveBy(Vector3.New(0, 0, 10), RotationType.None, 2)
    Test.Eq(hero.moveState, BaseController.MoveState.Direction, "moving")
    local held, frames = nil, 0
    Test.EachFrame(10, function()
        frames = frames + 1
        if frames == 3 then held = RVOManager.kdTreePlayer end
    end, function()
        Test.Check(hero:GetPosition().z > 0.1, "the registry stepped the unit in the fixed steps: z " .. hero:GetPosition().z)
        Test.Eq(RVOManager.SearchNearestAgent(Vector3.New(4, 0, 2), 100, 12) == hero._transform, true,
            "layer 12 finds the player's side")
        Test.Eq(RVOManager.SearchNearestAgent(Vector3.New(0, 0, 0), 100, 13) == foe._transform, true,
            "any other layer the enemy side")
        Test.Check(held ~= nil and held ~= RVOManager.kdTreePlayer, "a new tree each step")
        Test.Eq(held.Count, 1, "the held tree stays as it was")
        foe.selectable = false
        reg:FixedStep()
        Test.Eq(RVOManager.SearchNearestAgent(Vector3.New(4, 0, 2), 100, 13), nil, "not selectable: no target")
        reg:Remove("AcHero")
        reg:Remove("AcFoe")
        Test.Eq(#reg.values, 0, "removed")
        Test.Eq(reg:CalculateBounds().width, 0, "empty registry: zero rectangle")
        hero:Destroy(true)
        foe:Destroy(true)
        Test.Finish()
    end)
end
