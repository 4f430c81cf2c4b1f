// The map's unit list: add, remove, change, clear with their callbacks and order; the instance
// found in the loaded scenes and dropped when destroyed; the script face.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "map/MapBindings.h"
#include "map/MapInformation.h"
#include "map/TriggerArea.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::Ref;

namespace {

// Exercises the map's unit list from C++ and from Lua. AddUnit, SetUnitType and RemoveUnit change
// the list and report through callbacks, and the tests write these into one log, so that both the
// order and the absence of a notice can be checked. Another test follows Instance, which looks the
// component up in the loaded scenes. Scenes are reset before and after each C++ test, because a
// map left over from another test would be found as the instance.
class MapInformationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Reset();
        RegisterMapTypes();
    }
    void TearDown() override { engine::SceneManager::Reset(); }
};

TEST_F(MapInformationTest, DefaultsAndMinPoint) {
    Ref<GameObject> go = GameObject::Create("map");
    // The object stays inactive while the fields are set, so that activation sees the final sizes.
    go->SetActive(false);
    auto* info = go->AddComponent<MapInformation>();
    EXPECT_EQ(info->m_widthUI, 978);
    EXPECT_EQ(info->m_heightUI, 622);
    EXPECT_EQ(info->m_expendSize, 20);
    // About 1.57; a division of whole numbers would give 1.
    EXPECT_FLOAT_EQ(info->WidthWithHeightRate(), 978.0f / 622.0f);
    info->m_width = 60;
    info->m_height = 40;
    info->m_center = {10, -5};
    go->SetActive(true);
    // The centre minus half the size: 10 - 60/2 = -20 and -5 - 40/2 = -25.
    EXPECT_EQ(info->m_minPoint, engine::Vector2(-20, -25));
}

// The callbacks append to one shared log that is compared only at the end, so an unwanted notice
// from any call in between would show up there too.
TEST_F(MapInformationTest, UnitsAndCallbacks) {
    Ref<GameObject> go = GameObject::Create("map");
    auto* info = go->AddComponent<MapInformation>();
    std::vector<std::string> log;
    info->onAddUnitCallback = [&](MapInformation::UnitPtr u) { log.push_back("add " + u->m_id); };
    info->onRemoveUnitCallback = [&](std::string id) { log.push_back("remove " + id); };
    info->onUnitChangedCallback = [&](MapInformation::UnitPtr u) { log.push_back("changed " + u->m_resPath); };
    Ref<GameObject> hero = GameObject::Create("hero");
    info->AddUnit("hero", hero->transform(), "Icons/hero", true, -1);
    info->AddUnit("a", hero->transform(), "Icons/a", false, 2);
    info->AddUnit("hero", nullptr, "other", false, 0);  // a taken id: nothing happens
    // A unit without a transform is accepted and counted.
    info->AddUnit("b", nullptr, "Icons/b", false, 3);
    EXPECT_EQ(info->UnitCount(), 3);
    EXPECT_EQ(info->GetUnit("hero")->m_resPath, "Icons/hero");
    EXPECT_TRUE(info->GetUnit("hero")->m_isMainPlayer);
    EXPECT_EQ(info->GetUnit("a")->m_mask, 2);
    EXPECT_FALSE(info->GetUnit("zzz"));
    info->SetUnitType("a", "Icons/a2");
    // An unknown id is ignored and gives no notice.
    info->SetUnitType("zzz", "x");
    info->SetUnitIsMainPlayer("a", true);  // no notice
    EXPECT_TRUE(info->GetUnit("a")->m_isMainPlayer);
    info->RemoveUnit("a");
    // The second removal finds nothing, so the log holds "remove a" only once.
    info->RemoveUnit("a");
    std::vector<std::string> order;
    // The number passed is the current place in the list, counted from 0: with "a" gone, "b" moves
    // from 2 to 1.
    info->ForeachUnits([&](int i, const MapInformation::UnitPtr& u) { order.push_back(std::to_string(i) + u->m_id); });
    EXPECT_EQ(order, (std::vector<std::string>{"0hero", "1b"}));
    // Clearing reports each remaining unit through the remove callback, in the order they were
    // added.
    info->ClearUnits();
    EXPECT_EQ(info->UnitCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"add hero", "add a", "add b", "changed Icons/a2", "remove a", "remove hero",
                                             "remove b"}));
}

TEST_F(MapInformationTest, InstanceIsFoundAndDroppedWhenDestroyed) {
    EXPECT_EQ(MapInformation::Instance(), nullptr);
    Ref<GameObject> root = GameObject::Create("level");
    // The map sits below another object, so the lookup has to go deeper than the scene's root
    // objects.
    Ref<GameObject> child = GameObject::Create("map", root->transform());
    auto* info = child->AddComponent<MapInformation>();
    EXPECT_EQ(MapInformation::Instance(), info);
    engine::Object::DestroyImmediate(child.get());
    // The child reference is still held here, yet a destroyed map must no longer be handed out.
    EXPECT_EQ(MapInformation::Instance(), nullptr);
    Ref<GameObject> again = GameObject::Create("map2");
    auto* second = again->AddComponent<MapInformation>();
    // The earlier null result must not stick: a map created later is found.
    EXPECT_EQ(MapInformation::Instance(), second);
}

// Adds the map types and their Lua bindings to the shared script fixture. The types are registered
// before the base SetUp, and the bindings are added after it.
class MapInformationScriptTest : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        RegisterMapTypes();
        EngineScriptTest::SetUp();
        BindMap(lua.L());
    }
};

TEST_F(MapInformationScriptTest, ScriptsOwnTheUnits) {
    Ref<GameObject> go = GameObject::Create("map");
    go->AddComponent<MapInformation>();
    Ref<GameObject> hero = GameObject::Create("hero");
    SetGlobal("hero", hero.get());
    // Locals vanish when the chunk ends, so results meant for the checks below go into globals:
    // log, order, rate, masked and hidden. A failed assert inside the chunk raises a Lua error.
    lua.DoString(R"(
        local m = MapInformation.Instance
        log = {}
        m.onAddUnitCallback = function(u) log[#log + 1] = "add " .. u.m_id end
        m.onRemoveUnitCallback = function(id) log[#log + 1] = "remove " .. id end
        m:AddUnit("hero", hero.transform, "Icons/hero", true, -1)
        m:AddUnit("coin", hero.transform, "Icons/coin", false, 4)
        assert(m.UnitCount == 2 and m:GetUnit("coin").m_mask == 4)
        assert(m:GetUnit("hero").m_transform == hero.transform)
        local seen = {}
        m:ForeachUnits(function(i, u) seen[#seen + 1] = i .. u.m_id end)
        order = table.concat(seen, " ")
        m:RemoveUnit("coin")
        rate = m.WidthWithHeightRate
        local mini = GameObject.New("Minimap"):AddComponent(UIMapDisplay)
        mini:AddUnitMask(3)
        masked = mini:ContainMask(3)
        mini:AddHidingUnit("hero")
        hidden = mini:ContainHidingUnit("hero")
    )",
                 "=test");
    // Scripts see the same numbering from 0 as C++ does, not Lua's usual start at 1. The string
    // was built before "coin" was removed.
    EXPECT_EQ(script::testing::Eval<std::string>(lua, "order"), "0hero 1coin");
    EXPECT_EQ(script::testing::Eval<std::string>(lua, "table.concat(log, ', ')"), "add hero, add coin, remove coin");
    EXPECT_FLOAT_EQ(script::testing::Eval<float>(lua, "rate"), 978.0f / 622.0f);
    EXPECT_TRUE(script::testing::Eval<bool>(lua, "masked and hidden"));
}

} // namespace
