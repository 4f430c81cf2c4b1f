// The Lua face of the start-up and script host classes.
#include "core/CoreBindings.h"

#include "core/CustomKeyEvent.h"
#include "core/GameHelper.h"
#include "core/GameMain.h"
#include "core/GameManager.h"
#include "core/LuaClient.h"
#include "core/LuaClientForEditor.h"
#include "core/LuaConst.h"
#include "core/MainThreadActionQueue.h"
#include "core/SplashUI.h"
#include "engine/core/TypeInfo.h"
#include "script/Binding.h"

namespace {

// GameHelper.CallLuaFunction(name, ...) / InvokeLuaFunction(name, ...) from a script: the same
// path as from C++ (main state, dotted lookup, the binding layer's line for a missing name);
// a script error in the called function reaches the calling script as a Lua error.
int CallByName(lua_State* L, int results) {
    // The binding layer's argument error names the call ("bad argument #1 to
    // 'GameHelper.CallLuaFunction' (string expected, got nil)").
    const std::string_view funcName = script::Stack<std::string_view>::Check(L, 1);
    // The error text below prints this with %s, which needs a terminating zero; Lua strings have
    // one. The name stays at stack index 1 during the whole call, so Lua cannot collect it.
    const char* name = funcName.data();
    script::LuaState* state = GameHelper::MainStateFor(funcName);
    // Without a main state the call is quietly dropped: CallLuaFunction returns nothing and
    // InvokeLuaFunction returns nil. The comma expression pushes the nil and then yields 1, the
    // number of values returned.
    if (!state) return results == 0 ? 0 : (lua_pushnil(L), 1);
    // The function is fetched from the main state and pushed on L below. Values cannot pass
    // between separate Lua states, so L has to belong to the same one.
    if (script::LuaState::From(L) != state)
        return luaL_error(L, "GameHelper: %s called from a script state that is not the main one", name);
    script::LuaFunction fn = state->GetFunction(funcName);
    if (!fn) return results == 0 ? 0 : (lua_pushnil(L), 1);
    // The count leaves out the name. For CallLuaFunction("a.b", 5, 6) the top is 3 and nargs is 2.
    // Pushing the function gives name, 5, 6, fn, and the insert at index 2 turns that into name,
    // fn, 5, 6, the order lua_call expects.
    const int nargs = lua_gettop(L) - 1;
    fn.PushFunction(L);
    lua_insert(L, 2);
    lua_call(L, nargs, results);
    // lua_call removed the function and its arguments and left exactly this many values on top.
    // Lua takes those as the return values and discards the name beneath them.
    return results;
}

int LuaCallLuaFunction(lua_State* L) { return CallByName(L, 0); }
// Exactly one value comes back: nil if the called function returns none, and only the first if it
// returns several.
int LuaInvokeLuaFunction(lua_State* L) { return CallByName(L, 1); }

// gm:GetStartRecord() -> { {step = "PathUtils.Init", time = 0.016, detail = ""}, ... }
int LuaGetStartRecord(lua_State* L) {
    // Check raises a Lua error for an argument of the wrong type. The tables built below are a
    // snapshot, so steps recorded later do not appear in a table a script already holds.
    GameManager* gm = script::Stack<GameManager*>::Check(L, 1);
    const auto& record = gm->GetStartRecord();
    lua_createtable(L, static_cast<int>(record.size()), 0);
    int i = 1;
    for (const auto& r : record) {
        lua_createtable(L, 0, 3);
        // Pushing by length copies the text into Lua, so it needs no terminating zero and does not
        // depend on the record afterwards.
        lua_pushlstring(L, r.step.data(), r.step.size());
        lua_setfield(L, -2, "step");
        lua_pushnumber(L, r.time);
        lua_setfield(L, -2, "time");
        lua_pushlstring(L, r.detail.data(), r.detail.size());
        lua_setfield(L, -2, "detail");
        // Each setfield popped its value, so the entry is on top and the list is just below it at
        // -2. The call stores the entry and pops it, which leaves the stack level for the next
        // round. Indices start at 1, as Lua lists do.
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

} // namespace

void RegisterCoreTypes() {
    // The engine:: prefix is essential, because the bare name would call this function again
    // without end. The StaticType calls after it are made for their effect, and their results are
    // discarded.
    engine::RegisterCoreTypes();
    (void)GameMain::StaticType();
    (void)LuaClient::StaticType();
    (void)LuaClientForEditor::StaticType();
}

void BindCore(lua_State* L) {
    // GameMain's fields come from its type description.
    script::Class<GameMain>(L, "GameMain")
        .Base<engine::Behaviour>()
        .StaticMethod("Get", &GameMain::Get)
        .Method("InitGame", &GameMain::InitGame)
        .Method("OnDestory", &GameMain::OnDestory);

    // The four delegates can be reached both as fields and through their Add and Remove methods.
    // GetStartRecord is bound raw because it builds its result tables directly on the Lua stack.
    script::Class<GameManager>(L, "GameManager")
        .StaticMethod("GetInstance", &GameManager::GetInstance)
        .Method("Start", &GameManager::Start)
        .Method("SetResolution", &GameManager::SetResolution)
        .Method("CheckBaseResource", &GameManager::CheckBaseResource)
        .Method("DelayedCheckBaseResource", &GameManager::DelayedCheckBaseResource)
        .Method("ShowProgress", &GameManager::ShowProgress)
        .Method("OnDestory", &GameManager::OnDestory)
        .Method("OnUpdate", &GameManager::OnUpdate)
        .Method("OnAfterUpdate", &GameManager::OnAfterUpdate)
        .Method("OnFixedStep", &GameManager::OnFixedStep)
        .Method("AddUpdateDelegate", &GameManager::AddUpdateDelegate)
        .Method("RemoveUpdateDelegate", &GameManager::RemoveUpdateDelegate)
        .Method("AddAfterUpdateDelegate", &GameManager::AddAfterUpdateDelegate)
        .Method("RemoveAfterUpdateDelegate", &GameManager::RemoveAfterUpdateDelegate)
        .Method("AddFixedStepDelegate", &GameManager::AddFixedStepDelegate)
        .Method("RemoveFixedStepDelegate", &GameManager::RemoveFixedStepDelegate)
        .Method("AddAndroidHomeDelegate", &GameManager::AddAndroidHomeDelegate)
        .Method("RemoveAndroidHomeDelegate", &GameManager::RemoveAndroidHomeDelegate)
        .RawMethod("GetStartRecord", &LuaGetStartRecord)
        .Field("updateDelegate", &GameManager::updateDelegate)
        .Field("afterUpdateDelegate", &GameManager::afterUpdateDelegate)
        .Field("fixedStepDelegate", &GameManager::fixedStepDelegate)
        .Field("androidHomeDelegate", &GameManager::androidHomeDelegate)
        .StaticField("resourceCheck", &GameManager::resourceCheck)
        .StaticField("cameraScale", &GameManager::cameraScale)
        .StaticField("matchWidthOrHeight", &GameManager::matchWidthOrHeight)
        .StaticField("screenHeight", &GameManager::screenHeight)
        .StaticField("screenWidth", &GameManager::screenWidth);

    // These are bound by the address of the C++ statics, not by a copy of their values at binding
    // time.
    script::Class<LuaConst>(L, "LuaConst")
        .StaticField("osDir", &LuaConst::osDir)
        .StaticField("useReleaseResource", &LuaConst::useReleaseResource)
        .StaticField("useReleaseLua", &LuaConst::useReleaseLua)
        .StaticField("useReleaseConfig", &LuaConst::useReleaseConfig)
        .StaticField("luaDir", &LuaConst::luaDir)
        .StaticField("openLuaSocket", &LuaConst::openLuaSocket);

    // Scripts may queue work for the next pass too (it runs before the per-frame chain); an
    // action that raises ends that pass and is logged by the frame guard, the rest wait.
    script::Class<MainThreadActionQueue>(L, "MainThreadActionQueue")
        .StaticMethod("Add",
                      [](const Callback<>& action) {
                          // An empty callback is ignored without an error. The inner lambda copies
                          // the callback, so the queued work still has it after the script's call
                          // to Add has returned.
                          if (action) MainThreadActionQueue::Add([action] { action.Invoke(); });
                      })
        .StaticMethod("Count", &MainThreadActionQueue::Count);

    // The two call functions are raw because they take any number of arguments of any type and
    // pass them on untouched, which a fixed C++ signature could not express.
    script::Class<GameHelper>(L, "GameHelper")
        .RawStaticMethod("CallLuaFunction", &LuaCallLuaFunction)
        .RawStaticMethod("InvokeLuaFunction", &LuaInvokeLuaFunction)
        .StaticMethod("GameGC", &GameHelper::GameGC);

    script::Class<CustomKeyEvent>(L, "CustomKeyEvent")
        .StaticMethod("GetInstance", &CustomKeyEvent::GetInstance)
        .Method("OnUpdate", &CustomKeyEvent::OnUpdate);

    script::Class<SplashUI>(L, "SplashUI")
        .StaticMethod("GetInstance", &SplashUI::GetInstance)
        .Method("Open", &SplashUI::Open)
        .Method("Close", &SplashUI::Close);
}
