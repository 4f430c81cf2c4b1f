/*
 * Checks how Lua scripts see engine objects: their identity, destruction, properties, components
 * and cloning, and the static tables for logging, time, platform and screen. Many tests create an
 * object through a C++ Ref, publish it as a Lua global with SetGlobal, run a chunk, and read the
 * outcome back through Eval or the C++ object. Values pass from one chunk to the next in Lua
 * globals, because a local ends with its chunk. Application, Screen and Time settings live in the
 * engine and not in the Lua state, so the test that changes them also resets them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/time/Time.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using engine::ScopedLogCapture;
using engine::Transform;
using engine::Vector3;
using script::LuaState;
using script::Stack;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

class EngineObjects : public script::testing::EngineScriptTest {};

}  // namespace

TEST_F(EngineObjects, SameObjectIsTheSameValue) {
    Ref<GameObject> go = GameObject::Create("Hero");
    SetGlobal("a", go.get());
    SetGlobal("b", go.get());
    EXPECT_TRUE(Eval<bool>(lua, "a == b"));
    // rawequal skips any __eq metamethod, so this passes only if both pushes gave the very same
    // Lua value, not two wrappers that compare equal.
    EXPECT_TRUE(Eval<bool>(lua, "rawequal(a, b)"));
    EXPECT_TRUE(Eval<bool>(lua, "a.transform == b.transform"));
    // Going to the transform and back must reach the value already held in `a`, not a second
    // wrapper for the same object.
    EXPECT_TRUE(Eval<bool>(lua, "a.transform.gameObject == a"));
    Ref<GameObject> other = GameObject::Create("Other");
    SetGlobal("c", other.get());
    EXPECT_FALSE(Eval<bool>(lua, "a == c"));
    // Usable as table keys.
    EXPECT_EQ(Eval<int>(lua, "(function() local t = {[a] = 1} return t[b] end)()"), 1);
}

TEST_F(EngineObjects, DestroyedObjectsAreNilAndIsNull) {
    Ref<GameObject> go = GameObject::Create("Doomed");
    SetGlobal("kept", go.get());
    EXPECT_FALSE(Eval<bool>(lua, "IsNull(kept)"));
    EXPECT_TRUE(Eval<bool>(lua, "IsNull(nil)"));
    // IsNull is true for nil and for dead objects; a plain number is neither, and must not raise
    // an error.
    EXPECT_FALSE(Eval<bool>(lua, "IsNull(5)"));
    // The object dies at once, while `go` and the Lua global `kept` both remain as handles to it.
    // The checks below need these stale handles.
    engine::Object::DestroyImmediate(go.get());
    EXPECT_TRUE(Eval<bool>(lua, "IsNull(kept)"));
    // Pushing a dead handle gives nil.
    Stack<Ref<GameObject>>::Push(lua.L(), go);
    // A push after death gives real nil, unlike `kept`, which was pushed while the object lived
    // and stays a non-nil value.
    EXPECT_TRUE(lua_isnil(lua.L(), -1));
    lua_pop(lua.L(), 1);
    // A kept reference reads back as nullptr, and using it is a clear error.
    lua_getglobal(lua.L(), "kept");
    EXPECT_EQ(Stack<GameObject*>::Get(lua.L(), -1), nullptr);
    lua_pop(lua.L(), 1);
    // Method calls and property reads are both checked, since each must notice the dead object
    // before touching it.
    EXPECT_NE(ErrorOf(lua, "kept:SetActive(false)").find("destroyed"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "local n = kept.name").find("destroyed"), std::string::npos);
    EXPECT_EQ(Eval<std::string>(lua, "tostring(kept)"), "null");
}

TEST_F(EngineObjects, DestroyFromLuaTakesEffectAtEndOfFrame) {
    Ref<GameObject> go = GameObject::Create("Later");
    SetGlobal("obj", go.get());
    lua.DoString("Object.Destroy(obj)");
    // Destroy only schedules the work, so the object is still alive here and the Ref still tests
    // true until the end-of-frame step runs.
    EXPECT_TRUE(go);
    engine::Lifecycle::RunEndOfFrame();
    EXPECT_FALSE(go);
    EXPECT_TRUE(Eval<bool>(lua, "IsNull(obj)"));
    // GameObject answers Object's statics too.
    Ref<GameObject> now = GameObject::Create("Now");
    SetGlobal("obj2", now.get());
    lua.DoString("GameObject.DestroyImmediate(obj2)");
    EXPECT_FALSE(now);
}

TEST_F(EngineObjects, DescribedMembersAreProperties) {
    Ref<GameObject> go = GameObject::Create("Described");
    SetGlobal("go", go.get());
    lua.DoString("go.name = 'Renamed' go.tag = 'Player' go.layer = 12");
    EXPECT_EQ(go->name(), "Renamed");
    EXPECT_EQ(go->tag(), "Player");
    EXPECT_EQ(go->layer(), 12);
    EXPECT_TRUE(Eval<bool>(lua, "go.activeInHierarchy"));
    EXPECT_NE(ErrorOf(lua, "go.activeInHierarchy = false").find("read-only"), std::string::npos);
    // The message names the property, so a script author can see which assignment had the wrong
    // type.
    EXPECT_NE(ErrorOf(lua, "go.layer = 'high'").find("bad value for 'layer'"), std::string::npos);
}

TEST_F(EngineObjects, GameObjectAndTransformFromLua) {
    lua.DoString(R"(
        root = GameObject.New('Root')
        child = GameObject.New('Child')
        child.transform:SetParent(root.transform)
        root.transform.position = Vector3.New(1, 2, 3)
        child.transform.localPosition = Vector3.New(0, 0, 1)
    )");
    // Finding the child by its slash-separated path also proves that SetParent took effect on the
    // engine side.
    GameObject* child = GameObject::Find("Root/Child");
    ASSERT_NE(child, nullptr);
    // World position is the root's (1, 2, 3) plus the child's local (0, 0, 1), which gives (1, 2,
    // 4), as no rotation or scale was set.
    Vector3 p = child->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 4);
    EXPECT_EQ(Eval<int>(lua, "root.transform.childCount"), 1);
    // GetChild counts from 0 as the engine does, not from 1 as Lua sequences do.
    EXPECT_TRUE(Eval<bool>(lua, "root.transform:GetChild(0) == child.transform"));
    EXPECT_TRUE(Eval<bool>(lua, "root.transform:Find('Child') == child.transform"));
    EXPECT_TRUE(Eval<bool>(lua, "GameObject.Find('Child') == child"));
    EXPECT_TRUE(Eval<bool>(lua, "GameObject.Find('Nobody') == nil"));
    // The local point (1, 0, 0) is moved by the root's x of 1, hence 2.
    EXPECT_FLOAT_EQ(Eval<float>(lua, "root.transform:TransformPoint(Vector3.New(1, 0, 0)).x"), 2.0f);
    lua.DoString("root:SetActive(false)");
    // Only the root was switched off; the child turns inactive in the hierarchy through its
    // parent.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(Eval<bool>(lua, "child.activeInHierarchy"));
}

TEST_F(EngineObjects, ComponentsByTypeName) {
    lua.DoString("go = GameObject.New('Holder') t = go:GetComponent('Transform')");
    EXPECT_TRUE(Eval<bool>(lua, "t == go.transform"));
    EXPECT_TRUE(Eval<bool>(lua, "t.gameObject == go"));
    // The holder has no children, so the single result is its own Transform: the search includes
    // the object it starts from.
    EXPECT_EQ(Eval<int>(lua, "#go:GetComponentsInChildren('Transform', true)"), 1);
    ScopedLogCapture log;
    // An unknown type name gives nil and a warning instead of a Lua error, so the script keeps
    // running.
    EXPECT_TRUE(Eval<bool>(lua, "go:GetComponent('NoSuchType') == nil"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "[Lua] unknown component type: NoSuchType"));
}

TEST_F(EngineObjects, InstantiateCopies) {
    lua.DoString(R"(
        original = GameObject.New('Template')
        original.transform.position = Vector3.New(5, 0, 0)
        copy = Object.Instantiate(original)
        placed = Object.Instantiate(original, Vector3.New(0, 1, 0), Quaternion.identity)
    )");
    EXPECT_EQ(Eval<std::string>(lua, "copy.name"), "Template(Clone)");
    EXPECT_FALSE(Eval<bool>(lua, "copy == original"));
    // The plain copy keeps the template's position, x 5, while the overload with a position and
    // rotation replaces it, so `placed` has y 1.
    EXPECT_FLOAT_EQ(Eval<float>(lua, "copy.transform.position.x"), 5.0f);
    EXPECT_FLOAT_EQ(Eval<float>(lua, "placed.transform.position.y"), 1.0f);
}

TEST_F(EngineObjects, DebugLogsAnyValue) {
    ScopedLogCapture log;
    // Arguments need not be strings: 12 is logged as "12", and nil as "nil" instead of being
    // refused.
    lua.DoString("Debug.Log('hello') Debug.LogWarning(12) Debug.LogError(nil)");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "hello"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "12"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "nil"));
}

TEST_F(EngineObjects, TimeApplicationScreenAndInput) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath("/tmp/pennacrest-data");
    EXPECT_TRUE(Eval<bool>(lua, "Application.platform == RuntimePlatform.Android"));
    EXPECT_EQ(Eval<std::string>(lua, "Application.persistentDataPath"), "/tmp/pennacrest-data");
    // The opposite direction from the lines above: scripts write these settings and C++ reads them
    // back.
    lua.DoString("Application.targetFrameRate = 30 Time.timeScale = 0.5 Screen.SetResolution(800, 600, false)");
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(engine::Screen::width(), 800);
    EXPECT_EQ(Eval<int>(lua, "Screen.height"), 600);
    EXPECT_NE(ErrorOf(lua, "Time.deltaTime = 1").find("read-only"), std::string::npos);
    EXPECT_FALSE(Eval<bool>(lua, "Input.GetKeyDown('Escape')"));
    EXPECT_TRUE(Eval<bool>(lua, "Input.mousePosition.x ~= nil"));
    // Quit only records a request, which is why the test can go on and look at it.
    lua.DoString("Application.Quit()");
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    // These settings are static, so without the resets a later test in this process would start
    // with a quit request and half-speed time.
    engine::Application::Reset();
    engine::Screen::Reset();
    engine::Time::Reset();
}

// Hooks take and give engine objects: "CreateCGOjbect" returns the scene object to bind.
TEST_F(EngineObjects, HooksPassAndReturnObjects) {
    Ref<GameObject> role = GameObject::Create("MainRole");
    lua.DoString(R"(
        function CreateCGOjbect(name) return GameObject.Find(name) end
        function Touch(go, t) go.name = t.prefix .. go.name end
    )");
    GameObject* got = lua.GetFunction("CreateCGOjbect").Invoke<GameObject*>("MainRole");
    EXPECT_EQ(got, role.get());
    EXPECT_EQ(lua.GetFunction("CreateCGOjbect").Invoke<GameObject*>("Nobody"), nullptr);
    EXPECT_FALSE(lua.GetFunction("CreateCGOjbect").Invoke<Ref<GameObject>>("Nobody"));
    // A value of another type is not an object.
    lua.DoString("function Wrong() return 'MainRole' end");
    // The string equals the name of a live object, yet the conversion does no lookup by name and
    // gives nullptr.
    EXPECT_EQ(lua.GetFunction("Wrong").Invoke<GameObject*>(), nullptr);
    script::LuaTable options = script::LuaTable::New(lua.L());
    options.Set("prefix", "The");
    lua.GetFunction("Touch").Call(role, options);
    EXPECT_EQ(role->name(), "TheMainRole");
}

// A new object in a destroyed one's slot is a different value, and collected userdata
// are made afresh when the object is pushed again.
TEST_F(EngineObjects, IdentitySurvivesSlotReuseAndCollection) {
    Ref<GameObject> first = GameObject::Create("First");
    SetGlobal("old", first.get());
    engine::Object::DestroyImmediate(first.get());
    Ref<GameObject> second = GameObject::Create("Second");
    SetGlobal("new", second.get());
    EXPECT_TRUE(Eval<bool>(lua, "IsNull(old)"));
    EXPECT_FALSE(Eval<bool>(lua, "IsNull(new)"));
    // Equality must not rest on the slot alone, or the dead `old` would match an object that took
    // over its place.
    EXPECT_FALSE(Eval<bool>(lua, "old == new"));
    EXPECT_EQ(Eval<std::string>(lua, "new.name"), "Second");
    // Clearing the globals, `__result` included, lets the wrappers be collected. Lua frees a
    // userdata with a finalizer only in the cycle after the finalizer ran, hence two collections.
    lua.DoString("old = nil new = nil __result = nil collectgarbage() collectgarbage()");
    SetGlobal("again", second.get());
    EXPECT_EQ(Eval<std::string>(lua, "again.name"), "Second");
    // Many short-lived wrappers: the caches do not keep them.
    lua.DoString(R"(
        for i = 1, 2000 do local t = GameObject.New('tmp' .. i).transform end
        collectgarbage()
    )");
    // The baseline is taken after the first batch was collected, so the comparison is with a
    // settled heap.
    const int before = lua_gc(lua.L(), LUA_GCCOUNT, 0);
    lua.DoString("for i = 1, 2000 do local g = GameObject.Find('tmp' .. i) end collectgarbage() collectgarbage()");
    // The margin of 64 KB spread over 2000 wrappers is under 33 bytes each, so a cache that kept
    // them all would be expected to exceed it.
    EXPECT_LT(lua_gc(lua.L(), LUA_GCCOUNT, 0), before + 64);  // kilobytes
}
