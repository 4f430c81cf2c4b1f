// The cutscene classes as scripts see them: the controller's callbacks and Skip, the store's
// captions, the enumerations and the object finder.
#include "CutsceneTestSupport.h"

#include "script/Bindings.h"
#include "script/LuaState.h"
#include "timeline/TimelineBindings.h"

namespace cutscenetest {
namespace {

TEST_F(CutsceneTest, ScriptsSetTheCallbacksSkipAndReadCaptions) {
    testsupport::TempDir dir;
    // The timeline made below is named Talk, which is why its captions are looked for in Talk.txt.
    testsupport::WriteFile(dir.path() / "Talk.txt", "Hi=Hello there|");
    Cutscene c = Make(OneClip(5.0, "Talk"), [&](Cutscene& c) { c.store->textAssetPath = dir.path().string() + "/"; });
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindTimelineFramework(lua.L());
    // Scripts reach the cutscene's root through the global cut.
    script::Stack<GameObject*>::Push(lua.L(), c.root.get());
    lua_setglobal(lua.L(), "cut");
    // Both callbacks note the frame they run in. kinds joins three enumeration values as text, so
    // 1, 2 and 6 read as 126. The finder first finds the root by its name; as a SceneObject it
    // must find nothing, because the root is not registered under that key.
    lua.DoString(R"(
        calls = {}
        local ctl = cut:GetComponent(TimelineController)
        ctl.skipCall = function() calls[#calls + 1] = "skip " .. Time.frameCount end
        ctl.finishCall = function() calls[#calls + 1] = "finish " .. Time.frameCount end
        local store = cut:GetComponent(TimelineStore)
        caption = store:GetCGString("Hi") .. "/" .. store:GetCGString("none") .. "/"
        kinds = TimelineStore.ReplaceObjectType.MainRole .. TimelineStore.RefereceValueType.TTransform ..
                ObjectBindType.Create
        local f = ObjectFinder.New()
        f.targetName = "Cutscene"
        found = f:Find() == cut
        f.finderType = ObjectBindType.SceneObject
        notRegistered = f:Find() == nil
        function Skip() ctl:Skip() end
    )");
    engine::FrameDriver::RunFrame();
    // Skip runs between frames, while the frame count is still 1, so skipCall notes frame 1. The
    // root goes in the following frame, where finishCall notes 2.
    lua.DoString("Skip()");
    engine::FrameDriver::RunFrame();
    lua.DoString(R"(
        result = table.concat(calls, ", ") .. " | " .. caption .. " | " .. kinds .. " | " ..
                 tostring(found) .. " " .. tostring(notRegistered)
    )");
    lua_getglobal(lua.L(), "result");
    // The caption part ends in two slashes because the unknown key gives an empty string between
    // them.
    EXPECT_STREQ(lua_tostring(lua.L(), -1), "skip 1, finish 2 | Hello there// | 126 | true true");
    lua_pop(lua.L(), 1);
    EXPECT_FALSE(c.root);
}

TEST_F(CutsceneTest, ScriptArgumentsAreChecked) {
    Cutscene c = Make(OneClip(5.0));
    script::LuaState lua;
    script::BindEngine(lua.L());
    BindTimelineFramework(lua.L());
    script::Stack<GameObject*>::Push(lua.L(), c.root.get());
    lua_setglobal(lua.L(), "cut");
    try {
        // The wrong type is refused at the assignment, and the script error reaches C++ as an
        // exception from DoString.
        lua.DoString("cut:GetComponent(TimelineController).finishCall = 5");
        FAIL() << "a number taken as a callback";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("function expected, got number"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace cutscenetest
