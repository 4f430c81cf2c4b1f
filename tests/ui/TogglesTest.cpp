// Toggles and their groups, and the game's tab controls over them: sprites and objects by the
// value, indices from object names, group routing, TurnOnToggle, and the misnamed text tab.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "ui/ToggleEx.h"
#include "ui/UIBindings.h"
#include "ui/UIModule.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Toggle;

// Each test gets its own engine through the member below, so objects and groups do not carry over
// from one test to the next.
class TogglesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUIExpandTypes(); }
    // Builds one tab that is off and whose name serves as its index. It is put together while
    // inactive and switched on last, so that image, toggle and tab control are all present when it
    // becomes active. The plain pointer stays usable after the local Ref is gone because the
    // engine keeps the object.
    GameObject* Tab(const std::string& name, engine::Transform* parent) {
        Ref<GameObject> go = GameObject::Create(name, parent, &engine::RectTransform::StaticType());
        go->SetActive(false);
        go->AddComponent<engine::Image>();
        go->AddComponent<Toggle>()->SetIsOnWithoutNotify(false);
        go->AddComponent<ToggleEx>();
        go->SetActive(true);
        return go.get();
    }
    engine::ScopedEngine engine_;
};

TEST_F(TogglesTest, AGroupKeepsOneOn) {
    Ref<GameObject> root = GameObject::Create("Tabs", nullptr, &engine::RectTransform::StaticType());
    auto* group = root->AddComponent<engine::ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        Ref<GameObject> go = GameObject::Create("T" + std::to_string(i), root->transform());
        Toggle* t = go->AddComponent<Toggle>();
        // The state is set before the toggle joins, so the group starts with exactly one toggle on
        // and has nothing to correct.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(Ref<engine::ToggleGroup>(group));
        toggles.push_back(t);
    }
    std::vector<std::pair<int, bool>> changes;
    // Subscribed only after the setup, so the list holds just the changes made below. The index is
    // captured by value because the loop variable is gone when a handler runs.
    for (int i = 0; i < 3; ++i)
        toggles[i]->onValueChanged().Add([&changes, i](bool on) { changes.emplace_back(i, on); }, engine::CallbackKey::Unique());
    toggles[2]->SetIsOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
    // The old toggle is switched off before the new one reports, so a listener never hears of two
    // being on at once.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));
    toggles[2]->SetIsOn(false);
    EXPECT_TRUE(toggles[2]->isOn()) << "the last one on stays on";
    // From here on the group accepts having no toggle on, and the same call that was refused above
    // goes through.
    group->SetAllowSwitchOff(true);
    toggles[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(TogglesTest, ToggleExSwapsSpritesAndObjectsAndReportsItsIndex) {
    // The name is the index: both callbacks are expected to receive 3.
    GameObject* tab = Tab("3", nullptr);
    auto* ex = tab->GetComponent<ToggleEx>();
    Ref<GameObject> on = GameObject::Create("On", tab->transform());
    Ref<GameObject> off = GameObject::Create("Off", tab->transform());
    // The first asset is for the on state, the second for off. Only the paths are compared below,
    // so the two images need not exist.
    ex->children.push_back({Ref<engine::Image>(tab->GetComponent<engine::Image>()), engine::AssetRef{"hi.png", {}},
                            engine::AssetRef{"lo.png", {}}});
    ex->childrenObj.push_back({on, off});
    std::vector<int> onCalls, offCalls;
    // The first callback is for switching on, the second for switching off.
    ex->Init(engine::Callback<int>([&](int i) { onCalls.push_back(i); }),
             engine::Callback<int>([&](int i) { offCalls.push_back(i); }));
    tab->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_EQ(tab->GetComponent<engine::Image>()->sprite().path, "hi.png");
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    tab->GetComponent<Toggle>()->SetIsOn(false);
    EXPECT_EQ(tab->GetComponent<engine::Image>()->sprite().path, "lo.png");
    EXPECT_EQ(onCalls, (std::vector<int>{3}));
    EXPECT_EQ(offCalls, (std::vector<int>{3}));
    // The same 0 as a tab really named 0, so a callback cannot tell the two apart.
    GameObject* named = Tab("Shop", nullptr);
    EXPECT_EQ(named->GetComponent<ToggleEx>()->Index(), 0) << "a name that is no number reports 0";
}

TEST_F(TogglesTest, ToggleGroupExRoutesItsTabsAndTurnsOneOn) {
    Ref<GameObject> root = GameObject::Create("Bar", nullptr, &engine::RectTransform::StaticType());
    auto* group = root->AddComponent<ToggleGroupEx>();
    // Set before Init, which hands it on to the tabs it collects.
    group->clickSound = "Assets/Audio/tab.wav";
    std::vector<GameObject*> tabs;
    for (int i = 0; i < 3; ++i) tabs.push_back(Tab(std::to_string(i), root->transform()));
    for (GameObject* t : tabs) t->GetComponent<Toggle>()->SetGroup(Ref<engine::ToggleGroup>(group));
    std::vector<int> selected, unselected;
    // Collects the tabs under the group into ListItem and routes their reports to these two
    // callbacks.
    group->Init(engine::Callback<int>([&](int i) { selected.push_back(i); }),
                engine::Callback<int>([&](int i) { unselected.push_back(i); }));
    ASSERT_EQ(group->ListItem.size(), 3u);
    EXPECT_EQ(group->ListItem[1]->clickSound, "Assets/Audio/tab.wav");
    group->TurnOnToggle(1);
    EXPECT_EQ(selected, (std::vector<int>{1}));
    group->TurnOnToggle(2);
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));
    // Turning on tab 2 made the group switch off tab 1, and that is reported through the second
    // callback.
    EXPECT_EQ(unselected, (std::vector<int>{1}));
    // A negative position turns every tab off, although a plain group would keep the last one on.
    group->TurnOnToggle(-1);
    for (GameObject* t : tabs) EXPECT_FALSE(t->GetComponent<Toggle>()->isOn());
    GameObject* extra = GameObject::Create("7", root->transform(), &engine::RectTransform::StaticType()).get();
    // Only a bare toggle: the new object has no tab control of its own, yet it must work as an
    // item once it is added.
    extra->AddComponent<Toggle>();
    group->AddItem(extra);
    EXPECT_EQ(group->ListItem.size(), 4u);
    EXPECT_FALSE(extra->GetComponent<Toggle>()->isOn());
    group->TurnOnToggle(3);
    // TurnOnToggle takes the position in the list, while the callback gets the index from the
    // name. The added object is at position 3 and is named 7, so 7 is reported.
    EXPECT_EQ(selected.back(), 7);
}

TEST_F(TogglesTest, AMisnamedTextTabIsAnErrorNamingIt) {
    // One name that is a number and one that is not go through the same steps, so only the
    // reporting may differ.
    for (const char* name : {"4", "Shop"}) {
        Ref<GameObject> go = GameObject::Create(name, nullptr, &engine::RectTransform::StaticType());
        go->SetActive(false);
        auto* t = go->AddComponent<Toggle>();
        t->SetIsOnWithoutNotify(false);
        auto* label = go->AddComponent<engine::Text>();
        auto* tx = go->AddComponent<ToggleTextEx>();
        tx->children.push_back({Ref<engine::Text>(label), engine::Color{1, 0, 0, 1}, engine::Color{0, 0, 1, 1}});
        go->SetActive(true);
        std::vector<int> calls;
        tx->Init(engine::Callback<int>([&](int i) { calls.push_back(i); }));
        // Opened after Init, so what it captures comes from switching the toggle on.
        engine::ScopedLogCapture log;
        t->SetIsOn(true);
        // The colour changes for both names; a bad name stops the callback but not the look of the
        // tab.
        EXPECT_EQ(label->color(), (engine::Color{1, 0, 0, 1}));
        if (std::string(name) == "4") {
            EXPECT_EQ(calls, (std::vector<int>{4}));
        } else {
            // Unlike ToggleEx, which reports 0 for such a name, the text tab does not call back at
            // all and logs one error with the name in it.
            EXPECT_TRUE(calls.empty());
            const auto errors = log->Texts(engine::LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("\"Shop\""), std::string::npos) << errors[0];
        }
    }
}

// The tab controls from script: Init with Lua handlers, TurnOnToggle, _Toggle and clickSound.
TEST_F(TogglesTest, ScriptsDriveTheTabs) {
    Ref<GameObject> root = GameObject::Create("Bar", nullptr, &engine::RectTransform::StaticType());
    auto* group = root->AddComponent<ToggleGroupEx>();
    // Created in the order of their names, so position and reported index agree here.
    for (int i = 0; i < 3; ++i) Tab(std::to_string(i), root->transform())->GetComponent<Toggle>()->SetGroup(Ref<engine::ToggleGroup>(group));
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindUIExpand(lua.L());
    script::Stack<ToggleGroupEx*>::Push(lua.L(), group);
    lua_setglobal(lua.L(), "bar");
    // The third child, named 2, is given to the script as well, so it can check a tab's own fields
    // next to the bar's.
    script::Stack<ToggleEx*>::Push(lua.L(), root->transform()->GetChild(2)->gameObject()->GetComponent<ToggleEx>());
    lua_setglobal(lua.L(), "tab2");
    // Turning on 2 and then 0 gives two picks and a single drop: nothing was on before the first
    // call, and the second one switches 2 off.
    lua.DoString(R"(
        picked, dropped = {}, {}
        bar.clickSound = "Assets/Audio/tab.wav"
        bar:Init(function(i) picked[#picked + 1] = i end, function(i) dropped[#dropped + 1] = i end)
        bar:TurnOnToggle(2)
        assert(tab2._Toggle.isOn, "the third tab is on")
        assert(tab2.clickSound == "Assets/Audio/tab.wav")
        bar:TurnOnToggle(0)
        assert(#picked == 2 and picked[1] == 2 and picked[2] == 0)
        assert(#dropped == 1 and dropped[1] == 2)
        assert(not tab2._Toggle.isOn)
    )");
    // Both callbacks hold Lua functions and the group outlives the local state, so they are
    // cleared before it closes.
    group->callBack = {};
    group->disAbleCallBack = {};
}

}  // namespace
