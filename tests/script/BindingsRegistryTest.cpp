/*
 * Covers two ways of exposing C++ to Lua: named binder functions kept in a registry, and
 * components that only describe their members through TypeInfo. The binder test has each function
 * append to one global list, so the order of calls, a failing binder included, is compared as a
 * single vector. The component test lets a Lua chunk create and change a component, then inspects
 * the same object from C++. Registry and scenes are process-wide, so each test clears the one it
 * uses before and after its work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using engine::LogLevel;
using engine::ScopedLogCapture;
using script::Bindings;
using script::LuaState;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

std::vector<std::string> gOrder;

void BindFirst(lua_State* L) {
    gOrder.push_back("first");
    // The engine is bound before any registered binder.
    lua_getglobal(L, "GameObject");
    if (!lua_isnil(L, -1)) gOrder.push_back("engine-present");
    lua_pop(L, 1);
}
void BindBroken(lua_State* L) {
    // Recorded before the error is raised, because luaL_error does not return. The entry proves
    // that the binder was reached.
    gOrder.push_back("broken");
    luaL_error(L, "cannot bind this");
}
void BindLast(lua_State*) { gOrder.push_back("last"); }
void BindLastAgain(lua_State*) { gOrder.push_back("last-replaced"); }

// A component with no binding code at all: its described members are all scripts need.
class Spinner : public engine::Behaviour {
    ENGINE_OBJECT(Spinner, engine::Behaviour)
    float speed = 1.0f;
    std::string label = "spin";
    engine::Vector3 axis{0, 1, 0};
    int turns() const { return turns_; }
    // Negative input is stored as 0. A script that assigns -4 and leaves 0 behind must therefore
    // have gone through this setter.
    void SetTurns(int t) { turns_ = t < 0 ? 0 : t; }

private:
    int turns_ = 0;
};

}  // namespace

const engine::TypeInfo& Spinner::StaticType() {
    // The function-local static makes Build run once, on the first call; later calls return the
    // same description.
    static const engine::TypeInfo& type = engine::TypeInfo::Build<Spinner, engine::Behaviour>("ScriptTestSpinner")
                                              .Field("speed", &Spinner::speed)
                                              .Field("label", &Spinner::label)
                                              .Field("axis", &Spinner::axis)
                                              .Property("turns", &Spinner::turns, &Spinner::SetTurns);
    return type;
}

TEST(Bindings, AppliedInRegistrationOrderAfterTheEngine) {
    Bindings::Clear();
    gOrder.clear();
    Bindings::Register("first", &BindFirst);
    Bindings::Register("broken", &BindBroken);
    Bindings::Register("last", &BindLast);
    Bindings::Register("last", &BindLastAgain);  // same name: replaced in place
    // Four calls but three names: the second "last" takes over the slot of the first, so BindLast
    // does not appear in the order below.
    EXPECT_EQ(Bindings::Count(), 3u);
    LuaState lua;
    ScopedLogCapture log;
    Bindings::ApplyAll(lua.L());
    EXPECT_EQ(gOrder, (std::vector<std::string>{"first", "engine-present", "broken", "last-replaced"}));
    // The error raised by "broken" is logged with the binder's name and does not stop the binders
    // after it.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[Lua] binder broken failed: cannot bind this"));
    Bindings::Clear();
    EXPECT_EQ(Bindings::Count(), 0u);
}

TEST(Bindings, DescribedComponentMembersAreScriptable) {
    engine::SceneManager::Reset();
    // Makes sure the description is built before ApplyAll runs and before the script names the
    // type.
    Spinner::StaticType();
    LuaState lua;
    Bindings::ApplyAll(lua.L());
    lua.DoString(R"(
        go = GameObject.New('Top')
        s = go:AddComponent('ScriptTestSpinner')
        s.speed = 2.5
        s.label = 'fast'
        s.axis = Vector3.New(1, 0, 0)
        s.turns = -4
        s.enabled = false
    )");
    auto* go = engine::GameObject::Find("Top");
    ASSERT_NE(go, nullptr);
    auto* s = go->GetComponent<Spinner>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->label, "fast");
    EXPECT_FLOAT_EQ(s->axis.x, 1.0f);
    EXPECT_EQ(s->turns(), 0);
    EXPECT_FALSE(s->enabled());
    EXPECT_TRUE(Eval<bool>(lua, "s.gameObject == go and s.transform == go.transform"));
    EXPECT_EQ(Eval<std::string>(lua, "s.name"), "Top");
    EXPECT_TRUE(Eval<bool>(lua, "go:GetComponent('ScriptTestSpinner') == s"));
    EXPECT_TRUE(Eval<bool>(lua, "go:GetComponent('Behaviour') == s"));
    // A wrong value type and an unknown member are reported as separate errors, each with the
    // type's described name.
    EXPECT_NE(ErrorOf(lua, "s.speed = 'quick'").find("bad value for 'speed' of ScriptTestSpinner"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "s.wheels = 1").find("no property 'wheels' in ScriptTestSpinner"), std::string::npos);
    engine::SceneManager::Reset();
}
