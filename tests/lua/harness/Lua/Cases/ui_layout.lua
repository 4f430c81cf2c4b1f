-- Layout from script: a column of labels under a fitter, rebuilt at once through GameHelper, a
-- grid with a fixed column count, and a change settled by the next frame.
return function(Test)
    local UIObject = Test.UIObject
    local root = UIObject("LayoutCanvas")
    root:AddComponent(Canvas)

    local column = UIObject("Column", root.transform)
    column.transform.sizeDelta = Vector2.New(200, 10)
    local group = column:AddComponent(VerticalLayoutGroup)
    group.padding = { left = 10, right = 10, top = 5, bottom = 5 }
    group.spacing = 4
    group.childForceExpandHeight = false
    group.childAlignment = TextAnchor.UpperCenter
    local fitter = column:AddComponent(ContentSizeFitter)
    fitter.verticalFit = ContentSizeFitter.FitMode.PreferredSize
    Test.Eq(group.padding.top, 5, "padding reads back")
    Test.Eq(fitter.horizontalFit, ContentSizeFitter.FitMode.Unconstrained, "fitters start unconstrained")

    local labels = {}
    for i, size in ipairs({ 16, 24 }) do
        local t = UIObject("Label" .. i, column.transform):AddComponent(Text)
        t.fontSize = size
        t.text = "abc"
        labels[i] = t
    end
    local spacer = UIObject("Spacer", column.transform)
    local element = spacer:AddComponent(LayoutElement)
    element.preferredHeight = 30
    Test.Eq(element.minWidth, -1, "a layout element starts with no say")

    GameHelper.ForceRebuildLayoutImmediate(column.transform)
    Test.Eq(column.transform.rect.height, 5 + 16 + 4 + 24 + 4 + 30 + 5, "the column fits its children at once")
    Test.Eq(labels[2].rectTransform.rect.height, 24, "a label is as high as its line")
    Test.Eq(LayoutUtility.GetPreferredHeight(column.transform), 88, "the group's preferred height")
    Test.Eq(LayoutUtility.GetPreferredWidth(labels[1].rectTransform), 34, "a label's preferred width")
    Test.Eq(group.preferredHeight, 88, "the group reports what it measured")

    local grid = UIObject("Grid", root.transform)
    local g = grid:AddComponent(GridLayoutGroup)
    g.cellSize = Vector2.New(20, 10)
    g.spacing = Vector2.New(2, 3)
    g.constraint = GridLayoutGroup.Constraint.FixedColumnCount
    g.constraintCount = 2
    g.startCorner = GridLayoutGroup.Corner.UpperLeft
    local gridFit = grid:AddComponent(ContentSizeFitter)
    gridFit.horizontalFit = ContentSizeFitter.FitMode.PreferredSize
    gridFit.verticalFit = ContentSizeFitter.FitMode.PreferredSize
    for i = 1, 5 do UIObject("Cell" .. i, grid.transform) end
    LayoutRebuilder.ForceRebuildLayoutImmediate(grid.transform)
    Test.Eq(grid.transform.rect.width, 42, "two columns of 20 and a gap of 2")
    Test.Eq(grid.transform.rect.height, 36, "three rows of 10 and two gaps of 3")

    -- A longer label is picked up without a call: the frame's layout stage rebuilds it.
    labels[1].text = "abcdefghij abcdefghij abcdefghij"
    Test.AtFrame(Time.frameCount + 2, function()
        Test.Eq(column.transform.rect.height, 5 + 48 + 4 + 24 + 4 + 30 + 5, "the label wrapped into three lines grew the column")
        root:SetActive(false)
        Test.Finish()
    end)
end
