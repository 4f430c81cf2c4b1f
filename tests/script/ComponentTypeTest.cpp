// Scripts name a component type by its class table (go:GetComponent(Transform)) or by a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using engine::LogLevel;
using engine::ScopedLogCapture;
using script::LuaState;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// A component whose Lua name ("ScriptTestUI.ListView") differs from its type's name, as the
// interface widgets in UIExpand do.
class ListView : public engine::Behaviour {
    // The described name comes from StaticType, while the Lua name is given where the fixture
    // binds the class.
    ENGINE_OBJECT(ListView, engine::Behaviour)
    int numOfCell = 0;
};

// Bound to Lua but not a component: it gives the tests a genuine class table that component
// lookups must refuse.
struct PlainClass {
    int value = 0;
};

class ComponentTypes : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        // The inherited set-up goes first, since the bindings and the script below build on the
        // engine state.
        EngineScriptTest::SetUp();
        // Bound without a constructor or fields. Instances come from AddComponent, and numOfCell
        // is known only from the type description.
        script::Class<ListView>(lua.L(), "ScriptTestUI.ListView").Base<engine::Behaviour>();
        script::Class<PlainClass>(lua.L(), "ScriptTestPlain").Constructor<>();
        // root (Transform) -> child (ListView) -> hidden (ListView, inactive)
        lua.DoString(R"(
            root = GameObject.New('Root')
            child = GameObject.New('Child')
            child.transform:SetParent(root.transform)
            view = child:AddComponent(ScriptTestUI.ListView)
            hidden = GameObject.New('Hidden')
            hidden.transform:SetParent(child.transform)
            hiddenView = hidden:AddComponent('ScriptTestListView')
            hidden:SetActive(false)
        )");
    }
};

}  // namespace

const engine::TypeInfo& ListView::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<ListView, engine::Behaviour>("ScriptTestListView").Field("numOfCell", &ListView::numOfCell);
    return type;
}

TEST_F(ComponentTypes, AddComponentTakesTheClassTable) {
    auto* child = engine::GameObject::Find("Child");
    ASSERT_NE(child, nullptr);
    ListView* view = child->GetComponent<ListView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Eval<bool>(lua, "view ~= nil and view.gameObject == child"));
    lua.DoString("view.numOfCell = 7");
    // The write from Lua went through the described field to the object that C++ found on its own.
    EXPECT_EQ(view->numOfCell, 7);
    // By the type's name, too.
    EXPECT_TRUE(Eval<bool>(lua, "hiddenView ~= nil and hiddenView.gameObject == hidden"));
}

// Every lookup gives the same answer for the class table, the type's name and the class's
// dotted Lua name.
TEST_F(ComponentTypes, LookupsAcceptEveryForm) {
    struct Case {
        const char* expr;  // with T for the type
        const char* expected;
    };
    // Searches in children or parents start with the object itself. Inactive objects are skipped
    // unless the second argument is true: from root that means one ListView without the flag and
    // two with it. hidden is inactive, so even a search that starts on it gives nil until the flag
    // is set.
    const std::vector<Case> cases = {
        {"child:GetComponent(T) == view", "true"},
        {"root:GetComponent(T) == nil", "true"},
        {"view:GetComponent(T) == view", "true"},
        {"root:GetComponentInChildren(T) == view", "true"},
        {"hidden:GetComponentInChildren(T) == nil", "true"},
        {"hidden:GetComponentInChildren(T, true) == hiddenView", "true"},
        {"view:GetComponentInChildren(T) == view", "true"},
        {"#root:GetComponentsInChildren(T)", "1"},
        {"#root:GetComponentsInChildren(T, true)", "2"},
        {"#view:GetComponentsInChildren(T, true)", "2"},
        {"#child:GetComponents(T)", "1"},
        {"#view:GetComponents(T)", "1"},
        {"hiddenView:GetComponentInParent(T, true) == hiddenView", "true"},
        {"root.transform:GetComponentInParent(T) == nil", "true"},
    };
    for (const char* form : {"ScriptTestUI.ListView", "'ScriptTestListView'", "'ScriptTestUI.ListView'"}) {
        // Assigns the Lua global T. The first form evaluates to the class table and the other two
        // are strings, so the same fourteen expressions run three times, 42 checks in all.
        lua.DoString(std::string("T = ") + form);
        for (const Case& c : cases)
            EXPECT_EQ(Eval<std::string>(lua, "tostring(" + std::string(c.expr) + ")"), c.expected)
                << c.expr << " with T = " << form;
    }
}

TEST_F(ComponentTypes, EngineClassTablesAndBaseClasses) {
    EXPECT_TRUE(Eval<bool>(lua, "root:GetComponent(Transform) == root.transform"));
    EXPECT_TRUE(Eval<bool>(lua, "view:GetComponent(Transform) == child.transform"));
    // view is a ListView, found here by its base class.
    EXPECT_TRUE(Eval<bool>(lua, "child:GetComponent(Behaviour) == view"));
    // Three Transforms, on root, child and hidden, plus the two ListViews make five; the flag is
    // needed to count those on hidden.
    EXPECT_EQ(Eval<int>(lua, "#root:GetComponentsInChildren(Component, true)"), 5);
    EXPECT_TRUE(Eval<bool>(lua, "child.transform:GetComponentInParent(ScriptTestUI.ListView) == view"));
}

TEST_F(ComponentTypes, WhatIsNotAComponentTypeWarnsAndGivesNil) {
    struct Case {
        const char* type;
        const char* warning;
    };
    // The refusals differ in kind: bound classes that are not components, as a table or by name, a
    // table that is no class, nil from a missing field, and a name nothing is known by.
    const std::vector<Case> cases = {
        {"ScriptTestPlain", "[Lua] not a component type: ScriptTestPlain"},
        {"'ScriptTestPlain'", "[Lua] not a component type: ScriptTestPlain"},
        {"GameObject", "[Lua] not a component type: GameObject"},
        {"'Object'", "[Lua] not a component type: Object"},
        {"{}", "[Lua] not a component type: a table that is not a class"},
        {"ScriptTestPlain.New()", "[Lua] component class or type name expected"},
        {"ScriptTestUI.Missing", "[Lua] no component type given (nil): is the class bound?"},
        {"'NoSuchType'", "[Lua] unknown component type: NoSuchType"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a warning from an earlier one cannot satisfy the
        // check below.
        ScopedLogCapture log;
        const std::string type = c.type;
        if (type == "ScriptTestPlain.New()") {
            // A value that cannot name a type at all is the caller's mistake.
            EXPECT_NE(ErrorOf(lua, "child:GetComponent(" + type + ")").find("component class or type name expected"),
                      std::string::npos);
            continue;
        }
        EXPECT_TRUE(Eval<bool>(lua, "child:GetComponent(" + type + ") == nil")) << type;
        EXPECT_TRUE(Eval<bool>(lua, "child:AddComponent(" + type + ") == nil")) << type;
        // The plural lookup still gives a table, of length 0, where the single ones give nil, so a
        // script can loop over the result without a test.
        EXPECT_EQ(Eval<int>(lua, "#child:GetComponentsInChildren(" + type + ")"), 0) << type;
        EXPECT_TRUE(log->Contains(LogLevel::Warning, c.warning)) << type;
    }
    EXPECT_NE(ErrorOf(lua, "child:GetComponent(42)").find("component class or type name expected, got number"),
              std::string::npos);
    // Nothing was added by the refused calls.
    EXPECT_EQ(engine::GameObject::Find("Child")->GetComponents<engine::Component>().size(), 2u);
}
