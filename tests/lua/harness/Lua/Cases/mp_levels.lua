-- Maps and levels from scripts: a level built, saved, loaded and checked; a broken file
-- refused; a walker crossing a trigger area frame by frame (Enter once, Stay between, Exit once).
return function(Test)
    local level = LevelData.New()
    local b = BehaviorData.New()
    local box = EditorBoxData.New()
    box.m_name = "B1"
    b.m_editorBoxData = box
    b.m_type = LevelBehaviorType.CreateMonster
    b.m_behaviorTag = level:GetNewBehaviorTag()
    level.m_behaviors = {b}
    Test.Eq(level:CheckError(), "B1:单位资源ID错误", "the level check names the box")
    local back = LevelData.Load(level:Save(), "script.level.json")
    Test.Eq(back ~= nil and back.behaviorIDCount, 1, "a saved level loads back")
    Test.Eq(LevelData.Load("{\"m_events\": [{\"m_triggerType\": 2}]}", "broken.level.json"), nil, "a bad enumeration is refused")
    local map = MapConfig.New()
    local spawn = Map_SpawnPoint.New(0)
    spawn.monsterInfoList = {Vector2Int.New(1001, 3)}
    map.mSpawnPoint_List = {spawn}
    local again = MapConfig.Load(map:Save(), "script.map.json")
    Test.Eq(again.mSpawnPoint_List[1].monsterInfoList[1], Vector2Int.New(1001, 3), "integer pairs round trip")

    local gate = GameObject.New("MpGate")
    local area = gate:AddComponent(TriggerArea)
    area:SetTriggerBox(4, 2, 2)
    local counts = {enter = 0, stay = 0, exit = 0}
    area.onEnterDelegate = function(o) counts.enter = counts.enter + 1 end
    area.onStayDelegate = function(o) counts.stay = counts.stay + 1 end
    area.onExitDelegate = function(o) counts.exit = counts.exit + 1 end
    local walker = GameObject.New("MpWalker")
    walker:AddComponent(SphereCollider).radius = 0.25
    walker:AddComponent(Rigidbody).isKinematic = true
    local z = -5
    walker.transform.position = Vector3.New(0, 0, z)
    Test.EachFrame(60, function()
        z = z + 0.25
        walker.transform.position = Vector3.New(0, 0, z)
    end, function()
        Test.Eq(counts.enter, 1, "entered once")
        Test.Eq(counts.exit, 1, "left once")
        Test.Check(counts.stay > 3, "stayed while inside: " .. counts.stay)
        Test.Finish()
    end)
end
