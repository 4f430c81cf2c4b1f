-- Component lookups in the booted game take the class table as well as the type's name.
return function(Test)
    local main = GameMain.Get()
    local host = main.gameObject
    Test.Eq(host:GetComponent(GameMain), main, "GetComponent(GameMain)")
    Test.Eq(host:GetComponent("GameMain"), main, "GetComponent('GameMain')")
    Test.Eq(main:GetComponent(Transform), host.transform, "component:GetComponent(Transform)")
    Test.Eq(host:GetComponent(Behaviour) ~= nil, true, "a base class finds a derived component")
    local ui = GameObject.Find("UI")
    local canvas = GameObject.Find("UI/Canvas")
    Test.Eq(ui:GetComponentInChildren(Transform), ui.transform, "GetComponentInChildren(Transform)")
    Test.Eq(canvas:GetComponentInParent(Transform), canvas.transform, "GetComponentInParent(Transform)")
    Test.Check(#ui:GetComponentsInChildren(Transform) >= 3, "GetComponentsInChildren(Transform)")
    Test.Eq(host:GetComponent(UIExpand and UIExpand.NoSuchView), nil, "a class that is not bound gives nil")
    Test.Eq(host:GetComponent(GameManager), nil, "a class that is not a component gives nil")
    Test.Finish()
end
