// The demo's resources act, run against bundles that the content tool builds from the demo's
// own content: the scripts' face of the pipeline end to end.
#include "tests/resources/ResourceHelperTestSupport.h"

#include "core/CoreBindings.h"
#include "core/GameHelperUtilityBindings.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "engine/timeline/StandardTracks.h"
#include "engine/ui/UITypes.h"
#include "map/TriggerArea.h"
#include "resources/ResourcesBindings.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "timeline/TimelineModule.h"

namespace bundletest {
namespace {

// Swaps the small content used by the other tests for the demo's own, so asset paths, bundle names
// and counts in these tests depend on the files under examples/arena.
class ResourceHelperScriptTest : public BundleTest {
protected:
    // Registering the types here puts them in place before the copied content is turned into
    // bundles and loaded.
    void WriteContent(const fs::path& content) override {
        // The demo's content holds timelines and a director, clips, a controller and an
        // animator, a camera, a nav-mesh surface, wall colliders, canvases and the map's
        // components, and the cutscenes' tracks and components: the game registers their types.
        engine::RegisterTimelineTypes();
        RegisterTimelineFrameworkTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterNavTypes();
        engine::RegisterUITypes();
        RegisterMapTypes();
        const fs::path demo = fs::path(PENNACREST_SOURCE_DIR) / "examples/arena/Content";
        // The folder has to exist first, since neither copy below creates missing parent folders.
        // Working on a copy also keeps the test's output out of the source tree.
        fs::create_directories(content);
        // Without the recursive option only the files directly inside Assets would be copied, and
        // the nested folders that hold the prefabs, audio and data would be missing.
        fs::copy(demo / "Assets", content / "Assets", fs::copy_options::recursive);
        fs::copy_file(demo / "bundles.json", content / "bundles.json");
    }
};

TEST_F(ResourceHelperScriptTest, TheDemoActLoadsTheArenaFromItsBundles) {
    // The state outlives every frame pumped below, which it must, because the act's Lua callbacks
    // run during those frames.
    script::LuaState state;
    script::BindEngine(state.L());
    BindPathsAndPools(state.L());
    BindBundles(state.L());
    // Must come before the script runs: require turns Demo.Resources into Demo/Resources and looks
    // for it under this folder.
    state.AddSearchPath((fs::path(PENNACREST_SOURCE_DIR) / "examples/arena/Lua").string());
    // Run returns before its work is finished, so the script leaves its progress in globals that
    // C++ can read later. The first function formats and collects each output line; the second
    // sets finished to true and stores the result in outcome.
    state.DoString(R"(
        lines, finished = {}, false
        require("Demo.Resources").Run(function(fmt, ...) lines[#lines + 1] = string.format(fmt, ...) end,
                                      function(result) finished, outcome = true, result end)
    )");
    // Called again for each frame, so it pops the value it pushed; otherwise the Lua stack would
    // grow with every call. Until the act ends, finished is false and the wait goes on.
    auto finished = [&] {
        lua_getglobal(state.L(), "finished");
        bool done = lua_toboolean(state.L(), -1) != 0;
        lua_pop(state.L(), 1);
        return done;
    };
    ASSERT_TRUE(FramesUntil(finished));
    // The doubled backslash reaches Lua as its own newline escape, so the collected lines are
    // joined with one line break between them.
    state.DoString("text = table.concat(lines, '\\n')");
    lua_getglobal(state.L(), "text");
    // Lua owns the characters that lua_tostring points to, so they are copied into a std::string
    // before the value is popped.
    const std::string text = lua_tostring(state.L(), -1);
    lua_pop(state.L(), 1);
    // Each text is searched for from the start of the output, so the loop checks that it is
    // present, not the order. A failure prints the missing text and the full output.
    for (const char* expected : {
             "cache before loading: empty",
             "instantiated Soldier(Clone) and Crate(Clone)",
             "text table: arena \"The Old Quarry\", boss \"Stone Golem\"",
             "asynchronously instantiated Archer(Clone)",
             "asynchronously loaded the clip hit from audio/sfx: 0.25 s, 22050 Hz",
             "  RefCount:2|| prefabs/units",
             "scene Arena loaded from its bundle (Ground present)",
             "effects within 30 units of the centre: Torch_Near shown, Torch_Mid shown, Dust_Far hidden",
             "cache after the scene change (3 bundles):",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n--- got:\n" << text;
    // The act's one-line result, which the demo's summary panel shows.
    lua_getglobal(state.L(), "outcome");
    // The result is null if the act stored no text, and the fallback then gives a readable
    // mismatch. The pointer is used before the pop, while the value is still on the stack.
    const char* outcome = lua_tostring(state.L(), -1);
    EXPECT_STREQ(outcome ? outcome : "(none)", "5 assets from bundles, scene Arena loaded, 3 bundles cached");
    lua_pop(state.L(), 1);
    // After the change: the scene bundle, its dependency, and the material bundle held by both.
    EXPECT_EQ(ResourceCache::DumpCacheInfo(), "RefCount:2|| shared/materials\nRefCount:1|| prefabs/props\nRefCount:1|| scenes/arena\n");
}

// Follows the counts from the script side. The Soldier instance brings in prefabs/units and
// shared/materials with one reference each; the sprite adds ui/common, and RemoveAssetRef drops it
// again, which leaves the two entries that the count and the dump expect.
TEST_F(ResourceHelperScriptTest, ScriptsReachTheCacheNodesAndLookups) {
    script::LuaState state;
    script::BindEngine(state.L());
    BindCore(state.L());
    BindGameHelperUtility(state.L());
    // Bound after the utility functions because both add to GameHelper. The script's first
    // assertion calls GetMD5 to show that this step extends the table and does not replace it, and
    // a later line uses AddDestoryCall from the same table.
    BindBundles(state.L());
    // A failed Lua assert leaves DoString as a C++ exception, so the whole script counts as one
    // check and stops at its first failure. The pcall near the end is the exception: there an
    // error is expected, because an audio clip cannot be read as a text table.
    EXPECT_NO_THROW(state.DoString(R"(
        assert(GameHelper.GetMD5("") == "d41d8cd98f00b204e9800998ecf8427e", "the utility facade keeps its members")
        local rh = ResourceHelper.GetInstance()
        assert(rh:UseReleaseResource())
        assert(rh:ResPathToABName(nil) == nil)
        assert(rh:ResPathToABName("Arena") == "scenes/arena")
        assert(rh:CheckFilesExist("scenes/arena", nil))
        assert(rh:CheckFilesExist("scenes/arena", {"prefabs/props", "shared/materials"}))
        assert(rh:IsValidResource("Assets/Audio/hit.wav"))
        local go = rh:LoadSceneObject("Assets/Prefabs/Units/Soldier.prefab", nil)
        local node = go:GetComponent("ResourceNode")
        assert(node ~= nil, "the instance carries its node")
        local sprite = node:LoadSprite("Assets/UI/Common/icons.png")
        assert(sprite.name == "heart", sprite.name)
        assert(ResourceCache.GetBundle("ui/common").refCount == 1)
        node:RemoveAssetRef("Assets/UI/Common/icons.png")
        assert(ResourceCache.GetBundle("ui/common") == nil)
        assert(ResourceCache.GetCacheCount() == 2)
        assert(ResourceCache.GetDict()["prefabs/units"].refCount == 1)
        assert(ResourceCache.DumpCacheInfo() == "RefCount:1|| shared/materials\nRefCount:1|| prefabs/units\n")
        GameHelper.AddDestoryCall(go.transform, function() end)
        assert(node.onDestroyCall ~= nil)
        local t = rh:LoadTextAssetToDic("Assets/Data/Names.txt")
        assert(t.wave2 == "Shield wall")
        local ok, err = pcall(function() return rh:LoadTextAssetToDic("Assets/Audio/hit.wav") end)
        assert(not ok and err ~= nil)
    )"));
}

} // namespace
} // namespace bundletest
