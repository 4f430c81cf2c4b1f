// A baked map's clip list read through the bundle pipeline: a good file fills the player's
// list; a bad or missing one logs an error naming it and leaves the list as it was.
#include "effects/AnimController.h"
#include "tests/resources/ResourceHelperTestSupport.h"

namespace bundletest {
namespace {

// Two clip lists go through a real bundle, so a path can fail in two ways here: its content is
// refused, or no bundle holds it.
class AnimDataLoadTest : public BundleTest {
protected:
    void WriteContent(const fs::path& content) override {
        WriteFile(content / "Assets/Anim/Grunt_animData.json",
                  R"({"name": "Grunt", "animMapWidth": 4, "animMapHeight": 32, "animDataList": [
                      {"name": "idle", "startFrame": 0, "frameCount": 8, "animLen": 1.0},
                      {"name": "attack1", "startFrame": 8, "frameCount": 12, "animLen": 1.2}]})");
        // The only entry has a name but no startFrame, so the text is valid JSON and the fault
        // lies in a single field, which the last check names.
        WriteFile(content / "Assets/Anim/Broken_animData.json", R"({"animDataList": [{"name": "idle"}]})");
        // The pattern takes in both files written above. Missing_animData.json matches it too but
        // is never written.
        WriteFile(content / "bundles.json", R"({"bundles": {"anim": ["Assets/Anim/*.json"]}})");
    }
};

TEST_F(AnimDataLoadTest, AGoodListFillsThePlayerAndFaultsLeaveItAsItWas) {
    RegisterEffectsTypes();
    auto go = engine::GameObject::Create("Unit");
    auto* anim = go->AddComponent<AnimMapController>();
    ASSERT_TRUE(anim->LoadAnimDataList("Assets/Anim/Grunt_animData.json"));
    ASSERT_EQ(anim->animDataList.size(), 2u);
    EXPECT_EQ(anim->animDataList[1].name, "attack1");
    EXPECT_EQ(anim->animDataList[1].startFrame, 8);
    // PlayAnimation answers with the clip's animLen, 1.2 seconds, which shows that the loaded list
    // is the one being played from.
    EXPECT_FLOAT_EQ(anim->PlayAnimation("attack1"), 1.2f);

    // The size stays 2 after each refusal: the player keeps the two Grunt clips loaded above
    // instead of an empty or half-read list.
    for (const char* path : {"Assets/Anim/Broken_animData.json", "Assets/Anim/Missing_animData.json"}) {
        engine::ScopedLogCapture log;
        EXPECT_FALSE(anim->LoadAnimDataList(path)) << path;
        EXPECT_TRUE(LogHas(*log, engine::LogLevel::Error, path)) << path;
        EXPECT_EQ(anim->animDataList.size(), 2u) << path;
    }
    engine::ScopedLogCapture log;
    anim->LoadAnimDataList("Assets/Anim/Broken_animData.json");
    EXPECT_TRUE(LogHas(*log, engine::LogLevel::Error, "animDataList[0].startFrame")) << "the fault itself is named";
    engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace bundletest
