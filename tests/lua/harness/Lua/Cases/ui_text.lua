-- Text layout from script: the built-in font, a TextGenerator laying a string out with the
-- block metric (vertices, characters, lines, preferred sizes), a label's own generator and
-- settings, and meshes filled, read and rewritten through a VertexHelper and a Shadow.
return function(Test)
    local UIObject = Test.UIObject
    local root = UIObject("TextCanvas")
    root:AddComponent(Canvas)

    local label = UIObject("Label", root.transform):AddComponent(Text)
    Test.Eq(label.font, Font.builtin, "a label reads the built-in font")
    Test.Eq(label.font.name, "BlockFont", "the built-in font's name")
    Test.Eq(label.font.fontSize, 8, "a dot is one unit at size 8")
    Test.Eq(label.font:GetAdvance(16), 12, "6 dots of 2 at size 16")
    label.font = "Assets/Fonts/Title.ttf"
    Test.Eq(label.font, "Assets/Fonts/Title.ttf", "a font named by path reads back as written")
    label.font = nil
    Test.Eq(label.font, Font.builtin, "no font is the built-in one again")
    label.font = Font.builtin
    Test.Eq(label.font, Font.builtin, "the built-in font can be chosen")

    -- At size 16 a dot is 2: the glyph of "a" is 10 x 14, its top at the line's top.
    local settings = TextGenerationSettings.New()
    settings.fontSize = 16
    settings.generationExtents = Vector2.New(100, 50)
    settings.pivot = Vector2.New(0, 1)
    Test.Eq(settings.font, Font.builtin, "settings lay out with the built-in font")
    local gen = TextGenerator.New()
    Test.Check(gen:Populate("ab", settings), "Populate succeeds")
    Test.Eq(gen.vertexCount, 4 * 2 + 4, "four vertices a character plus four")
    local verts = gen.verts
    Test.Eq(#verts, 12, "the vertex list")
    Test.Eq(verts[1].position, Vector3.New(0, 0, 0), "top-left of a")
    Test.Eq(verts[2].position, Vector3.New(10, 0, 0), "top-right of a")
    Test.Eq(verts[4].position, Vector3.New(0, -14, 0), "bottom-left of a")
    Test.Eq(verts[5].position.x, 12, "b starts one advance on")
    Test.Eq(gen.characterCount, 3, "two characters and the end")
    Test.Eq(gen.characterCountVisible, 2, "both visible")
    Test.Eq(gen.characters[2].cursorPos.x, 12, "pen at b")
    Test.Eq(gen.characters[1].charWidth, 12, "a advances 12")
    Test.Eq(gen.lineCount, 1, "one line")
    Test.Eq(gen.lines[1].height, 16, "a line is 8 dots")
    Test.Eq(gen:GetPreferredWidth("ab", settings), 22, "11 dots of glyph extent")
    Test.Eq(gen:GetPreferredHeight("ab\ncd", settings), 32, "two lines")
    settings.generationExtents = Vector2.New(30, 50)
    gen:Populate("ab ab", settings)
    Test.Eq(gen.lineCount, 2, "wraps after the space at width 30")
    Test.Eq(gen.lines[2].startCharIdx, 3, "the second line starts at the second word")

    -- A label's own generator and settings.
    label.rectTransform.sizeDelta = Vector2.New(200, 40)
    label.fontSize = 16
    label.text = "hello"
    local own = label.cachedTextGenerator
    Test.Eq(own.vertexCount, 4 * 5 + 4, "the label's layout")
    Test.Eq(own.text, "hello", "what it laid out")
    local s = label:GetGenerationSettings(Vector2.New(200, 40))
    Test.Eq(s.fontSize, 16, "the label's settings")
    Test.Eq(s.generationExtents, Vector2.New(200, 40), "at the given extents")

    -- Its mesh through a VertexHelper: one quad a character, no closing four.
    local vh = VertexHelper.New()
    label:OnPopulateMesh(vh)
    Test.Eq(vh.currentVertCount, 20, "five quads")
    Test.Eq(vh.currentIndexCount, 30, "two triangles a quad")
    local v = UIVertex.New()
    vh:PopulateUIVertex(v, 0)
    Test.Eq(v.position, own.verts[1].position, "vertex 0 is the generator's first")
    v.color = Color.New(1, 0, 0, 1)
    vh:SetUIVertex(v, 0)
    local back = UIVertex.New()
    vh:PopulateUIVertex(back, 0)
    Test.Eq(back.color, Color.New(1, 0, 0, 1), "a vertex written back")
    local ok, err = pcall(vh.PopulateUIVertex, vh, back, 20)
    Test.Check(not ok and tostring(err):find("outside the 20 vertices", 1, true), "a vertex past the end: " .. tostring(err))
    ok, err = pcall(vh.AddTriangle, vh, 0, 1, 99)
    Test.Check(not ok and tostring(err):find("AddTriangle", 1, true), "a triangle past the end: " .. tostring(err))
    ok, err = pcall(vh.AddUIVertexQuad, vh, { v, v, v })
    Test.Check(not ok and tostring(err):find("4 vertices expected, got 3", 1, true), "a quad of three: " .. tostring(err))
    Test.Eq(#vh:GetUIVertexStream(), 30, "three vertices a triangle")
    local quadHelper = VertexHelper.New()
    quadHelper:AddUIVertexQuad({ v, v, v, v })
    quadHelper:AddVert(Vector3.New(1, 2, 0), Color.New(0, 1, 0, 1), Vector2.New(0, 1))
    Test.Eq(quadHelper.currentVertCount, 5, "a quad and a vertex")

    -- A shadow puts a moved copy of the mesh before the original.
    local shadow = label.gameObject:AddComponent(Shadow)
    shadow.effectDistance = Vector2.New(2, -3)
    Test.Eq(shadow.graphic, label, "the effect's graphic")
    local mesh = VertexHelper.New()
    label:OnPopulateMesh(mesh)
    local first = UIVertex.New()
    mesh:PopulateUIVertex(first, 0)
    shadow:ModifyMesh(mesh)
    Test.Eq(mesh.currentVertCount, 40, "copy and original")
    local moved = UIVertex.New()
    mesh:PopulateUIVertex(moved, 0)
    Test.Eq(moved.position, first.position + Vector3.New(2, -3, 0), "the copy is moved by the distance")
    Test.Near(moved.color.a, 0.5, 0.01, "in the shadow's colour")

    root:SetActive(false)
    Test.Finish()
end
