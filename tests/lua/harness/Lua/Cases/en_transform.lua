-- Transforms as scripts see them: Euler angles read back as the script set them, world scale
-- of a turned child under a non-uniformly scaled parent, looking straight up.
return function(Test)
    local parent = GameObject.New("EnParent")
    local child = GameObject.New("EnChild")
    local t = child.transform
    t:SetParent(parent.transform, false)

    t.localEulerAngles = Vector3.New(-10, 370, 0)
    local e = t.localEulerAngles
    Test.Eq(e.x, -10, "localEulerAngles.x as set")
    Test.Eq(e.y, 370, "localEulerAngles.y as set")
    t:Rotate(0, 5, 0, Space.World)
    e = t.localEulerAngles
    Test.Near(e.x, 350, 1e-3, "after Rotate the rotation's own x")
    Test.Near(e.y, 15, 1e-3, "after Rotate the rotation's own y")

    parent.transform.localScale = Vector3.New(2, 1, 3)
    t.localEulerAngles = Vector3.New(0, 0, 90)
    local s = t.lossyScale
    Test.Near(s.x, 1, 1e-4, "lossyScale.x follows the child's x axis along the parent's y")
    Test.Near(s.y, 2, 1e-4, "lossyScale.y")
    Test.Near(s.z, 3, 1e-4, "lossyScale.z")

    parent.transform.localScale = Vector3.New(1, 1, 1)
    t.localEulerAngles = Vector3.New(0, 0, 0)
    t:LookAt(t.position + Vector3.New(0, 5, 0))
    e = t.eulerAngles
    Test.Near(e.x, 270, 1e-3, "looking straight up pitches by -90")
    Test.Near(e.y, 0, 1e-3, "without turning")
    Test.Near(e.z, 0, 1e-3, "or rolling")
    Test.Finish()
end
