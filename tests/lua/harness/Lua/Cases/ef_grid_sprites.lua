-- Effects from scripts: a placement grid built, hidden cells, a refused size; a line between two
-- objects following them; the flying-sprite emitter's refusals, conversions and release.
return function(Test)
    local go = GameObject.New("EfGrid")
    local cells = {}
    for i = 1, 6 do cells[i] = Vector2Int.New(0, 0) end
    local grid = GridMeshRenderer.Create(go, Vector3.New(3, 0, 2), Vector3.New(2, 0.1, 2), cells)
    Test.Eq(grid.countX * grid.countZ, 6, "3 x 2 cells")
    Test.Near(go.transform.localPosition.x, -3, 1e-4, "centred on its parent along x")
    Test.Near(go.transform.localPosition.y, 0.005, 1e-4, "lifted above it")
    local mesh = go:GetComponent(MeshFilter).sharedMesh
    Test.Eq(mesh.vertexCount, 24, "four vertices a cell")
    Test.Near(mesh.vertices[17].x, 2, 1e-4, "cell 4 starts at column 1")
    Test.Near(mesh.vertices[17].z, 2, 1e-4, "and row 1")
    grid:SetProperty(4, 1, -2)
    Test.Eq(mesh.colors[17].a, 1, "the mesh waits for CreateMesh")
    grid:CreateMesh()
    Test.Eq(mesh.colors[17].a, 0, "a hidden cell is transparent")
    local five = {}
    for i = 1, 5 do five[i] = Vector2Int.New(0, 0) end
    Test.Eq(GridMeshRenderer.Create(go, Vector3.New(3, 0, 2), Vector3.New(1, 0, 1), five), grid, "same component")
    Test.Eq(mesh.vertexCount, 24, "a refused size keeps the old mesh")

    local a, b = GameObject.New("EfA"), GameObject.New("EfB")
    a.transform.position = Vector3.New(1, 0, 1)
    local lineObject = GameObject.New("EfLine")
    local renderer = lineObject:AddComponent(LineRenderer)
    local line = lineObject:AddComponent(LineController)
    line.source = a.transform
    line.target = b.transform

    local emitter = MoveSpriteEmitter.GetInstance()
    local curve = AnimationCurve.Linear(0, 0, 1, 1)
    Test.Eq(emitter:EmitterUI2UI(a.transform, true, b.transform, "Assets/Coin.prefab", 0, "", curve, curve, 0.2, 0.5, 50,
        100, false, 0, 0), 0, "an empty burst starts nothing")
    Test.Eq(emitter:EmitterW2UIInWorld(a.transform, true, b.transform, "Assets/Coin.prefab", 4, "", curve, curve, 0.2, 0.5,
        50, 100, false, 0, 0), 0, "no canvases here: refused")
    Test.Eq(emitter.groupCount, 0, "no group")
    emitter:Release()
    Test.Check(emitter.waitForRelease, "release asked")
    Test.EachFrame(5, function()
        b.transform.position = Vector3.New(0, 0, 9)
    end, function()
        Test.Eq(renderer.positionCount, 2, "the line has two points")
        Test.Near(renderer:GetPosition(0).x, 1, 1e-4, "from the source")
        Test.Near(renderer:GetPosition(1).z, 9, 1e-4, "to where the target went")
        Test.Eq(MoveSpriteEmitter.instance, nil, "released with nothing in flight")
        Test.Check(MoveSpriteEmitter.GetInstance() ~= emitter, "the next use makes a new one")
        MoveSpriteEmitter.GetInstance():Release()
        Test.Finish()
    end)
end
