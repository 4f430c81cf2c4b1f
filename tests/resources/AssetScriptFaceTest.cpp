// What scripts can do with bundles and assets through the engine's own bundle API, on bundles
// that the content tool built: loads by name and type, the request objects, the asset types'
// members, and unloading.
#include "tests/resources/ResourceHelperTestSupport.h"

#include "resources/ResourcesBindings.h"
#include "script/Bindings.h"
#include "script/LuaState.h"

namespace bundletest {
namespace {

// Each test gets its own Lua state with the engine, path and bundle bindings in it. The scripts
// check themselves with Lua's assert, and the tests count on DoString turning a failed assert into
// a C++ exception, which EXPECT_NO_THROW then reports.
class AssetScriptFaceTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        script::BindEngine(state.L());
        BindPathsAndPools(state.L());
        BindBundles(state.L());
    }
    // Reads a global by Lua's truth rules: nil and false give false, anything else, even 0, gives
    // true. A misspelt or unset name therefore reads as false. The pop keeps the stack level,
    // which matters because the frame loops call this repeatedly.
    bool Global(const char* name) {
        lua_getglobal(state.L(), name);
        const bool value = lua_toboolean(state.L(), -1) != 0;
        lua_pop(state.L(), 1);
        return value;
    }
    // Lives until the fixture is deleted, so script globals still hold their objects while
    // TearDown runs, and it is destroyed before the BundleTest base.
    script::LuaState state;
};

// The expected numbers come from the built content, so they change with it. The sheet is 8x4 and
// holds two 4x4 sprites, with shield at x = 4; pivots are in pixels, so (2, 2) is the middle of
// sword. A clip of 0.5 s at 8000 Hz is 4000 samples. The arena bundle itself lists only units/a,
// while the manifest's full list adds shared, which is reached through units/a. The count of 18
// must follow any bundle added or removed.
TEST_F(AssetScriptFaceTest, SynchronousLoadsByNameAndTypeAndTheAssetMembers) {
    // Equality between assets checks identity: a sprite's texture and a material's texture must be
    // the same object that a direct load returned. Property names come back sorted, with those the
    // script has just set among the built ones. The unloads have to stay last, since Unload(true)
    // ends tex and first, which earlier asserts use. The Lua locals still hold a value after that,
    // hence IsNull rather than a comparison with nil.
    EXPECT_NO_THROW(state.DoString(R"(
        local ui = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("ui"))
        assert(ui ~= nil and ui.name == "ui", "the bundle and its name")
        assert(not ui.isStreamedSceneAssetBundle)
        local tex = ui:LoadAsset("Assets/UI/icons.png", "Texture2D")
        assert(tex ~= nil and tex.width == 8 and tex.height == 4, "texture size")
        assert(tex:GetPixel(7, 3) == Color.New(1, 0, 0, 1), tostring(tex:GetPixel(7, 3)))
        assert(#ui.dependencies == 0)
        -- With the sprite type the same asset answers its first sprite.
        local first = ui:LoadAsset("icons", "Sprite")
        assert(first ~= nil and first.name == "sword", tostring(first and first.name))
        local sprites = ui:LoadAllAssets("Sprite")
        assert(#sprites == 2 and sprites[1] == first and sprites[2].name == "shield")
        local shield = sprites[2]
        assert(shield.rect == Rect.New(4, 0, 4, 4), tostring(shield.rect))
        assert(shield.pivot == Vector2.New(0, 0) and first.pivot == Vector2.New(2, 2), tostring(first.pivot))
        assert(shield.texture == tex, "a sprite's texture is its sheet")
        assert(#ui:LoadAllAssets() == 3, "the texture and its two sprites")

        local data = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("data"))
        local crlf = data:LoadAsset("table_crlf", "TextAsset")
        assert(crlf.text == "a:1\r\nb:2\r\n" and crlf.bytes == crlf.text)
        assert(data:LoadAsset("table_crlf", "Texture2D") == nil, "a text is not a texture")

        local audio = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("audio"))
        local clip = audio:LoadAsset("hit", "AudioClip")
        assert(clip.channels == 1 and clip.frequency == 8000 and math.abs(clip.length - 0.5) < 1e-6, clip.length)

        local shared = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("shared"))
        local mat = shared:LoadAsset("stone", "Material")
        assert(mat.shader.name == "Standard" and mat:HasProperty("_Glossiness"))
        assert(mat:GetFloat("_Glossiness") == 0.25)
        local stone = shared:LoadAsset("Assets/Shared/stone.png", "Texture2D")
        assert(mat:GetTexture("_MainTex") == stone, "the material's texture reference")
        mat:SetInt("_Count", 7)
        mat:SetVector("_Offset", Vector4.New(1, 2, 3, 4))
        mat:SetColor("_Color", Color.New(1, 0, 0, 1))
        mat:SetTexture("_Detail", tex)
        assert(mat:GetInt("_Count") == 7 and mat:GetVector("_Offset") == Vector4.New(1, 2, 3, 4))
        assert(mat:GetColor("_Color") == Color.New(1, 0, 0, 1) and mat:GetTexture("_Detail") == tex)
        local names = table.concat(mat:GetPropertyNames(), ",")
        assert(names == "_Color,_Count,_Detail,_Glossiness,_MainTex,_Offset", names)
        mat.shader = Shader.Find("UI/Default")
        assert(mat.shader.name == "UI/Default")

        local arena = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("scenes/arena"))
        assert(table.concat(arena.dependencies, ",") == "units/a" and arena.isStreamedSceneAssetBundle)
        assert(arena:GetAllScenePaths()[1] == "Assets/Scenes/Arena.scene")
        local manifestBundle = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("AssetBundle"))
        local manifest = manifestBundle:LoadAsset("AssetBundleManifest", "AssetBundleManifest")
        local deps = table.concat(manifest:GetAllDependencies("scenes/arena"), ",")
        assert(deps == "units/a,shared", deps)
        assert(#manifest:GetDirectDependencies("shared") == 0)
        assert(#manifest:GetAllAssetBundles() == 18, #manifest:GetAllAssetBundles())

        -- Unloading with its objects: what came out of the bundle is gone for scripts too.
        ui:Unload(true)
        assert(IsNull(tex) and IsNull(first), "assets of an unloaded bundle are null")
        assert(AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("ui")) ~= nil, "loadable again once unloaded")
        -- Unloading without them leaves loaded assets alive.
        shared:Unload(false)
        assert(not IsNull(mat) and mat:GetFloat("_Glossiness") == 0.25)
    )"));
}

// A failed lookup is an ordinary result for a script, not an error: single loads and the
// asynchronous call give nil, and LoadAllAssets gives an empty table, so # still works on it. A
// second load of ui gives nil because the first is still loaded.
TEST_F(AssetScriptFaceTest, UnknownTypesAndNamesGiveNothing) {
    // Has to exist before the script runs, as the warnings checked below are logged during it.
    engine::ScopedLogCapture log;
    EXPECT_NO_THROW(state.DoString(R"(
        local ui = AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("ui"))
        assert(ui:LoadAsset("icons", "Sprit") == nil)
        assert(#ui:LoadAllAssets("Sprit") == 0)
        assert(ui:LoadAssetAsync("icons", "Sprit") == nil)
        assert(ui:LoadAsset("icons", "Image") == nil, "a component type is not an asset type")
        assert(ui:LoadAsset("no-such-asset") == nil)
        assert(AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("ui")) == nil, "already loaded")
        assert(AssetBundle.LoadFromFile(PathUtils.GetAssetBundlePath("missing")) == nil)
    )"));
    // Three calls use this type name, but the check asks only that the warning is there, not how
    // often.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "[Lua] unknown asset type: Sprit"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "[Lua] unknown asset type: Image"));
}

// Follows two requests for the same bundle, then two asset requests on the bundle that arrived.
// Each stage waits for frames to pass, because a request is not done when the call returns.
TEST_F(AssetScriptFaceTest, AsynchronousRequestsReportDoneProgressAndResult) {
    // These variables are globals on purpose: each DoString runs a separate chunk, and locals
    // would be lost before the later scripts read them. The new requests are checked before any
    // frame runs, so isDone is false, progress 0 and the bundle nil. Setting priority on one
    // leaves the other at its default of 0.
    state.DoString(R"(
        bundleRequest = AssetBundle.LoadFromFileAsync(PathUtils.GetAssetBundlePath("ui"))
        assert(not bundleRequest.isDone and bundleRequest.progress == 0 and bundleRequest.assetBundle == nil)
        again = AssetBundle.LoadFromFileAsync(PathUtils.GetAssetBundlePath("ui"))
        again.priority = 3
        assert(again.priority == 3 and bundleRequest.priority == 0)
        function BundleDone() return bundleRequest.isDone and again.isDone end
    )");
    // ASSERT rather than EXPECT, since the next script needs finished requests.
    ASSERT_TRUE(FramesUntil([&] {
        // The answer travels through the global ok, which Global then reads back as a bool.
        state.DoString("ok = BundleDone()");
        return Global("ok");
    }));
    // isDone does not mean success: again is done as well, but its bundle is nil. The request made
    // first gets the bundle, although the second had the higher priority of 3.
    EXPECT_NO_THROW(state.DoString(R"(
        assert(bundleRequest.progress == 1)
        local ui = bundleRequest.assetBundle
        assert(ui ~= nil and ui.name == "ui")
        local loaded = AssetBundle.GetAllLoadedAssetBundles()
        assert(#loaded == 1 and loaded[1] == ui)
        -- Only one of two reads of one bundle gets it, as the engines behave.
        assert(again.assetBundle == nil)
        assetRequest = ui:LoadAssetAsync("icons", "Sprite")
        allRequest = ui:LoadAssetAsync("icons")
        assert(not assetRequest.isDone and assetRequest.asset == nil)
    )"));
    // Waits for both requests, so the last script may read either result.
    ASSERT_TRUE(FramesUntil([&] {
        state.DoString("ok = assetRequest.isDone and allRequest.isDone");
        return Global("ok");
    }));
    // An untyped request for icons has one entry in allAssets, the texture alone, whereas
    // LoadAllAssets on the same bundle gives three.
    EXPECT_NO_THROW(state.DoString(R"(
        assert(assetRequest.asset.name == "sword", "typed: the first sprite")
        assert(allRequest.asset.width == 8, "untyped: the main asset, the texture")
        local all = allRequest.allAssets
        assert(#all == 1 and all[1] == allRequest.asset, #all)
    )"));
}

} // namespace
} // namespace bundletest
