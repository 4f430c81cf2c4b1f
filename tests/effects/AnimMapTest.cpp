// Baked vertex-animation maps: a 3-vertex two-bone rig baked by the baker, every texel against
// positions computed by hand; the clip picking rules and the messages of missing parts.
#include <memory>

#include "effects/AnimMapBaker.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimationTypes.h"
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Vector3;

namespace {

// y of bone B1 goes 0 -> 2 over the clip; B0 stays. Linear keys.
std::unique_ptr<engine::AnimationClip> Clip(const std::string& name, float length, float fps, bool legacy) {
    // The caller owns the clip, and the Animation component is handed a bare pointer, so each test
    // keeps its clips in locals until baking is done.
    auto c = std::make_unique<engine::AnimationClip>();
    c->SetName(name);
    c->length = length;
    c->frameRate = fps;
    c->legacy = legacy;
    // Both keys use the slope of the straight line between them as tangent, which keeps the curve
    // linear: a 0.5 s clip rises 2 units at slope 4 and is at height 1 after 0.25 s.
    const float slope = 2.0f / length;
    c->SetCurve("B1", "localPosition.y", engine::AnimationCurve({{0, 0, slope, slope}, {length, 2, slope, slope}}));
    return c;
}

// Holds the rig the baker samples: a root with two bones and a skin object as children. The
// Animation sits on the root because the clip's curve addresses its bone by the path "B1" from
// there.
class AnimMapTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        engine::RegisterAnimationTypes();
        root = engine::GameObject::Create("Grunt");
        b0 = engine::GameObject::Create("B0", root->transform());
        b1 = engine::GameObject::Create("B1", root->transform());
        skinGO = engine::GameObject::Create("Skin", root->transform());
        mesh = std::make_unique<engine::Mesh>();
        // v0 on B0, v1 on B1, v2 half and half; the bones at the origin at bind time.
        ASSERT_TRUE(mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}}));
        // Each vertex's weights add up to 1. The even split of v2 makes it rise half as far as v1,
        // so a baker that ignored the second bone would be noticed.
        engine::BoneWeight w0, w1, w2;
        w0.boneIndex0 = 0, w0.weight0 = 1;
        w1.boneIndex0 = 1, w1.weight0 = 1;
        w2.boneIndex0 = 0, w2.weight0 = 0.5f, w2.boneIndex1 = 1, w2.weight1 = 0.5f;
        ASSERT_TRUE(mesh->SetBoneWeights({w0, w1, w2}));
        // Identity bind poses match bones that rest at the origin. A vertex's baked position is
        // then its rest position plus the weighted movement of its bones, which keeps the expected
        // values easy to work out.
        mesh->SetBindposes({engine::Matrix4x4::identity(), engine::Matrix4x4::identity()});
        auto* smr = skinGO->AddComponent<engine::SkinnedMeshRenderer>();
        smr->sharedMesh = engine::Ref<engine::Mesh>(mesh.get());
        smr->bones = {engine::Ref<engine::Transform>(b0->transform()), engine::Ref<engine::Transform>(b1->transform())};
        anim = root->AddComponent<engine::Animation>();
        // Without automatic play the bones move only when something samples a clip.
        anim->playAutomatically = false;
    }
    engine::Ref<engine::GameObject> root, b0, b1, skinGO;
    std::unique_ptr<engine::Mesh> mesh;
    engine::Animation* anim = nullptr;
};

}  // namespace

TEST_F(AnimMapTest, ARigBakesIntoRowsOfVertexPositions) {
    auto walk = Clip("walk_fast", 1.0f, 4, true);   // 4 frames, under "walk"
    auto idle = Clip("idle", 0.5f, 4, true);        // 2 frames
    auto dance = Clip("dance", 1.0f, 4, true);      // no bake name: not baked
    auto oldStyle = Clip("attack1", 1.0f, 4, false);  // not legacy: refused
    auto blink = Clip("fly_blink", 0.1f, 4, true);  // under one frame: one
    // The rows expected below follow this adding order with the unbaked clips left out: walk,
    // idle, fly.
    for (auto* c : {walk.get(), idle.get(), dance.get(), oldStyle.get(), blink.get()}) anim->AddClip(c, c->name());
    AnimMapBakerOneTex baker;
    baker.SetAnimData(root.get());
    ASSERT_TRUE(baker.animData);
    EXPECT_EQ(baker.animData->vertexCount, 3);
    // Three vertices need three columns; the width expected is the next power of two.
    EXPECT_EQ(baker.animData->mapWidth, 4);
    EXPECT_EQ(baker.animData->name, "Grunt");
    std::unique_ptr<engine::Texture2D> map;
    const std::vector<BakedDataOneTex> baked = baker.Bake(map);
    ASSERT_EQ(baked.size(), 3u);
    EXPECT_EQ(baked[0].name, "walk");
    EXPECT_EQ(baked[0].startFrame, 0);
    EXPECT_EQ(baked[0].animFrameCount, 4);
    // Time between rows is the clip's length over its frames: 1.0 s / 4 = 0.25 s.
    EXPECT_EQ(baked[0].perFrameTime, 0.25f);
    EXPECT_EQ(baked[1].name, "idle");
    // Clips are stacked without gaps, each starting where the one before ends: walk fills rows 0
    // to 3, idle 4 and 5, fly row 6.
    EXPECT_EQ(baked[1].startFrame, 4);
    EXPECT_EQ(baked[2].name, "fly");
    // 0.1 s at 4 frames a second is 0.4 of a frame, which is raised to 1 so that the clip still
    // owns a row.
    EXPECT_EQ(baked[2].animFrameCount, 1);
    EXPECT_EQ(baked[2].startFrame, 6);
    // Only the non-legacy clip is an error. The clip without a bake name is passed over with no
    // error logged.
    ASSERT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(log->errors[0], "attack1 is not legacy!!");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->name(), "Grunt_animMap");
    EXPECT_EQ(map->format(), engine::TextureFormat::RGBAHalf);
    EXPECT_EQ(map->width(), 4);
    EXPECT_EQ(map->height(), 8) << "7 rows in use";
    // By hand: B1 at height 2t, so v1 = (1, 2t, 0) and v2 = (0.5, t, 0); v0 stays at the origin.
    struct Row {
        int row;
        float t;  // seconds into the clip
        float length;
    };
    // A row is the clip's start frame plus the frame within it, and t is that frame times the time
    // per frame. Row 5 is idle's second frame: 4 + 1, at 0.25 s.
    const Row rows[] = {{0, 0, 1}, {1, 0.25f, 1}, {2, 0.5f, 1}, {3, 0.75f, 1}, {4, 0, 0.5f}, {5, 0.25f, 0.5f}, {6, 0, 0.1f}};
    for (const Row& r : rows) {
        // Row 3 has t = 0.75 and length 1, so h = 1.5: v1 is expected at y 1.5 and v2 at 0.75. Row
        // 5 gives 2 * 0.25 / 0.5 = 1.
        const float h = 2.0f * r.t / r.length;
        // The column is the vertex index; red holds x and green holds y. The fourth column is
        // padding and is not checked.
        const engine::Color v0 = map->GetPixel(0, r.row), v1 = map->GetPixel(1, r.row), v2 = map->GetPixel(2, r.row);
        EXPECT_NEAR(v0.r, 0, 1e-3) << r.row;
        EXPECT_NEAR(v0.g, 0, 1e-3) << r.row;
        EXPECT_NEAR(v1.r, 1, 1e-3) << r.row;
        EXPECT_NEAR(v1.g, h, 2e-3) << r.row;
        EXPECT_NEAR(v2.r, 0.5f, 1e-3) << r.row;
        EXPECT_NEAR(v2.g, h / 2, 2e-3) << r.row;
        EXPECT_EQ(v1.a, 1.0f) << r.row;
    }
    const BakedData data("walk", baked[0].animTime, *map);
    EXPECT_EQ(data.animMapWidth, 4);
    EXPECT_EQ(data.animMapHeight, 8);
    // Four half-float channels of 2 bytes make 8 bytes a texel, so 4 x 8 texels give 256 bytes,
    // the padding row included.
    EXPECT_EQ(data.rawAnimMap.size(), 4u * 8u * 8u) << "8 bytes a texel";
    EXPECT_EQ(data.animMap, nullptr);
}

TEST_F(AnimMapTest, MissingPartsAreReportedAndNothingIsBaked) {
    AnimMapBakerOneTex baker;
    std::unique_ptr<engine::Texture2D> map;
    // The order of these calls fixes the order of the errors checked below: the null object first,
    // then the bake without data, then the object that has neither Animation nor skin.
    baker.SetAnimData(nullptr);
    EXPECT_TRUE(baker.Bake(map).empty());
    EXPECT_EQ(map, nullptr);
    engine::Ref<engine::GameObject> bare = engine::GameObject::Create("Bare");
    baker.SetAnimData(bare.get());
    ASSERT_EQ(log->errors.size(), 3u);
    EXPECT_EQ(log->errors[0], "go is null!!");
    EXPECT_EQ(log->errors[1], "bake data is null!!");
    EXPECT_EQ(log->errors[2], "anim or smr is null!!");

    auto dance = Clip("dance", 1.0f, 4, true);
    anim->AddClip(dance.get(), "dance");
    // The rig is complete this time and its single clip has no bake name. That is a warning, not
    // an error, and the map pointer stays null.
    baker.SetAnimData(root.get());
    EXPECT_TRUE(baker.Bake(map).empty()) << "nothing picked";
    EXPECT_EQ(map, nullptr);
    ASSERT_EQ(log->warnings.size(), 1u);

    // Built from valid parts and then stripped of them, so that the sampling method's own checks
    // are reached.
    AnimDataOneTex orphan(anim, skinGO->GetComponent<engine::SkinnedMeshRenderer>(), "x");
    orphan.animation = {};
    orphan.skin = {};
    engine::Mesh m;
    orphan.SampleAnimAndBakeMesh(&m);
    EXPECT_EQ(log->errors.back(), "skin is null!!");
    // Both messages come from the one call, the animation's first: a missing animation does not
    // keep the skin from being checked.
    EXPECT_EQ(log->errors[log->errors.size() - 2], "animation is null!!");
}

// The clip list a baked map ships with: the tool's own form is read back exactly; every fault
// is refused whole, with the file named in the error.
TEST(AnimDataListTest, TheToolsClipListIsReadStrictlyAndFaultsNameTheFile) {
    // The clip list is tested on plain text here, with no bundle or component. The file name
    // passed along serves to label errors.
    const std::string good = R"({"name": "Grunt", "animMapWidth": 4, "animMapHeight": 32, "animDataList": [
        {"name": "idle", "startFrame": 0, "frameCount": 8, "animLen": 1.0},
        {"name": "attack1", "startFrame": 8, "frameCount": 12, "animLen": 1.2}]})";
    std::string error;
    auto list = AnimMapController::ParseAnimDataList(good, "Grunt_animData.json", error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].name, "attack1");
    EXPECT_EQ((*list)[1].startFrame, 8);
    EXPECT_EQ((*list)[1].frameCount, 12);
    EXPECT_FLOAT_EQ((*list)[1].animLen, 1.2f);
    // An empty array is a valid list, so the result is set but holds nothing, unlike a refusal.
    // The name and map sizes can be left out as well.
    auto empty = AnimMapController::ParseAnimDataList(R"({"animDataList": []})", "e.json", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // One faulty text and a part of the message it must produce.
    struct Bad {
        const char* text;
        const char* says;
    };
    // Each text carries one fault, so the expected message can't be hidden by another. Zero is
    // allowed as a startFrame but not as a frameCount, and 5000000000 is a whole number too large
    // for a 32-bit int. For the repeated name, the message points at the second entry, index 1.
    const Bad bad[] = {
        {"", "not valid JSON"},
        {R"({"animDataList": [)", "not valid JSON"},
        {"[]", "expected an object"},
        {R"({"name": "Grunt"})", "\"animDataList\" must be an array"},
        {R"({"animDataList": {}})", "\"animDataList\" must be an array"},
        {R"({"animDataList": [3]})", "animDataList[0] must be an object"},
        {R"({"animDataList": [{"startFrame": 0, "frameCount": 1, "animLen": 1}]})", "animDataList[0].name"},
        {R"({"animDataList": [{"name": "", "startFrame": 0, "frameCount": 1, "animLen": 1}]})", "animDataList[0].name"},
        {R"({"animDataList": [{"name": 7, "startFrame": 0, "frameCount": 1, "animLen": 1}]})", "animDataList[0].name"},
        {R"({"animDataList": [{"name": "a", "startFrame": -1, "frameCount": 1, "animLen": 1}]})", ".startFrame"},
        {R"({"animDataList": [{"name": "a", "startFrame": 1.5, "frameCount": 1, "animLen": 1}]})", ".startFrame"},
        {R"({"animDataList": [{"name": "a", "startFrame": "0", "frameCount": 1, "animLen": 1}]})", ".startFrame"},
        {R"({"animDataList": [{"name": "a", "startFrame": 0, "frameCount": 0, "animLen": 1}]})", ".frameCount"},
        {R"({"animDataList": [{"name": "a", "startFrame": 0, "frameCount": 5000000000, "animLen": 1}]})", ".frameCount"},
        {R"({"animDataList": [{"name": "a", "startFrame": 0, "frameCount": 1}]})", ".animLen"},
        {R"({"animDataList": [{"name": "a", "startFrame": 0, "frameCount": 1, "animLen": -0.5}]})", ".animLen"},
        {R"({"animDataList": [{"name": "a", "startFrame": 0, "frameCount": 1, "animLen": 1},
                              {"name": "a", "startFrame": 1, "frameCount": 1, "animLen": 1}]})", "animDataList[1].name \"a\" is listed twice"},
    };
    for (const Bad& b : bad) {
        // Cleared each time so that a message left from the case before can't satisfy the checks.
        error.clear();
        EXPECT_FALSE(AnimMapController::ParseAnimDataList(b.text, "Bad_animData.json", error)) << b.text;
        // Finding the prefix at position 0 means the message begins with the file name, not merely
        // that it contains it.
        EXPECT_EQ(error.rfind("Bad_animData.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " -> " << error;
    }
}
