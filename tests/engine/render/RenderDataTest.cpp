// Rendering data: half-float textures and their raw files, meshes and their checks, renderer
// material instances, skinning, lines, sorting layers, shaders and property blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Shader.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "tests/support/Shell.h"

using namespace engine;

namespace {

// The scene manager is reached through static calls, so it is reset on both sides of a test to
// keep scenes from leaking into the next one. The world member is built before SetUp and destroyed
// after TearDown, so both resets run while it exists. The tests mostly pair one accepted input
// with a table of refused ones and check the error text as well as the result.
class RenderData : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        SceneManager::Reset();
    }
    void TearDown() override { SceneManager::Reset(); }
    ScopedWorld world;
};

// numpy's float16 bits (little-endian bytes as hex) of each value, one line each.
std::vector<std::string> NumpyHalfBytes(const std::vector<float>& values) {
    // Hexadecimal floats carry the exact bits of a value, including the sign of -0.0, where
    // decimal text could round it before numpy does. Widening to double is exact too, so the only
    // rounding is the one under test.
    std::ostringstream list;
    for (float v : values) list << std::hexfloat << static_cast<double>(v) << ",";
    // The list ends with a comma, so the script drops the empty last piece of the split. The '<f2'
    // type fixes the byte order to little-endian whatever the machine.
    const std::string script =
        "import sys, numpy as np\n"
        "for t in sys.argv[1].split(',')[:-1]:\n"
        "    print(np.array([float.fromhex(t)], dtype='<f2').tobytes().hex())\n";
    int status = 0;
    const std::string out = testsupport::Shell("/usr/bin/python3 -c " + testsupport::Quote(script) + " " +
                                               testsupport::Quote(list.str()), &status);
    // A function that returns a value cannot use gtest's ASSERT macros, so a failed script is only
    // recorded here. The caller then asserts the number of lines before it indexes them.
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string s;
    // The bytes are read as unsigned char because a negative char would shift to a negative index
    // into the digits.
    for (unsigned char c : bytes) {
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

} // namespace

// Worked cases: 1.00048828125 lies midway between 1 and the next half and goes to the even 1,
// while 1.00146484375, also a tie, goes up to bits 3c02. 65504 is kept, but 65520 is midway to
// 65536 and becomes infinity. 2.9e-8 is less than half the smallest subnormal, so it becomes 0.
TEST_F(RenderData, HalfTexelsMatchNumpysFloat16Bytes) {
    // Ties to even, subnormals, overflow, negative zero, the largest half and values past it.
    const std::vector<float> values = {0.0f,     -0.0f,       1.0f,      0.1f,        -2.5f,    65504.0f,
                                       65520.0f, 1e6f,        6.1e-5f,   5.96e-8f,    2.9e-8f,  1.00048828125f,
                                       1.00146484375f, 3.14159f, -1e-7f, 0.33333334f};
    const std::vector<std::string> expected = NumpyHalfBytes(values);
    ASSERT_EQ(expected.size(), values.size());
    auto tex = Texture2D::Create(static_cast<int>(values.size()), 1, TextureFormat::RGBAHalf, false);
    ASSERT_TRUE(tex);
    // Red and green take the tested value and the last two channels stay fixed, so a channel
    // written in the wrong place is noticed.
    for (std::size_t i = 0; i < values.size(); ++i)
        tex->SetPixel(static_cast<int>(i), 0, Color{values[i], values[i], 0.5f, 1.0f});
    const std::string raw = tex->GetRawTextureData();
    ASSERT_EQ(raw.size(), values.size() * 8) << "8 bytes a texel";
    // Texel i starts at byte i * 8, with red in the first two bytes and green in the next two.
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(Hex(raw.substr(i * 8, 2)), expected[i]);
        EXPECT_EQ(Hex(raw.substr(i * 8 + 2, 2)), expected[i]);
        const std::uint16_t bits = FloatToHalf(values[i]);
        // A read goes through the stored half, so 0.1 comes back as the nearest half rather than
        // the float that was set.
        EXPECT_EQ(tex->GetPixel(static_cast<int>(i), 0).r, HalfToFloat(bits)) << "reads give the rounded value";
    }
    // Bytes 4 to 7 are blue and alpha of the first texel. 0.5 is 3800 and 1 is 3c00, and with the
    // low byte first they read 0038 and 003c.
    EXPECT_EQ(Hex(raw.substr(4, 4)), "0038003c") << "0.5 and 1 in the last two channels";
}

TEST_F(RenderData, RawTexturesRoundTripAndRefuseBadFiles) {
    auto tex = Texture2D::Create(3, 2, TextureFormat::RGBAHalf, false);
    // This is the last texel of the 3 by 2 image, so a swap of width and height would show. The
    // four values are exact in half precision, which allows plain equality after the round trip.
    tex->SetPixel(2, 1, Color{0.25f, -4, 1000, 1});
    std::string error;
    auto back = Texture2D::ParseRaw(tex->EncodeRaw(), "t.rawtex", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->format(), TextureFormat::RGBAHalf);
    EXPECT_EQ(back->GetPixel(2, 1).g, -4.0f);
    EXPECT_EQ(back->GetRawTextureData(), tex->GetRawTextureData());

    // Builds the 20 byte header: the four letters, then version, width, height and format as
    // 32-bit numbers, low byte first, whatever the byte order of the machine.
    auto header = [](std::uint32_t version, std::uint32_t w, std::uint32_t h, std::uint32_t format) {
        std::string s = "PTEX";
        for (std::uint32_t v : {version, w, h, format})
            for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return s;
    };
    // Each row spoils one thing and keeps the rest plausible: the 16385 wide file, for instance,
    // carries all its pixel bytes, so only the size can be the reason. By the expected lengths,
    // format 4 takes 4 bytes a texel and format 17 takes 8, so 2x2 needs 16 and 32. Extra bytes
    // are refused like missing ones, and the huge last size must fail before its byte count can
    // wrap.
    const struct {
        std::string bytes;
        std::string message;
    } bad[] = {
        {"", "no PTEX header"},
        {"PTEY" + header(1, 1, 1, 4).substr(4) + std::string(4, '\0'), "no PTEX header"},
        {header(2, 1, 1, 4) + std::string(4, '\0'), "version 2"},
        {header(1, 0, 1, 4), "bad size 0x1"},
        {header(1, 16385, 1, 4) + std::string(16385 * 4, '\0'), "bad size 16385x1"},
        {header(1, 1, 1, 5) + std::string(4, '\0'), "unknown texture format 5"},
        {header(1, 2, 2, 17) + std::string(31, '\0'), "31 bytes, expected 32"},
        {header(1, 2, 2, 4) + std::string(17, '\0'), "17 bytes, expected 16"},
        {header(1, 0xffffffffu, 0xffffffffu, 17), "bad size"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.message);
        // The text is emptied so that a message left by the row before cannot satisfy the checks.
        error.clear();
        EXPECT_FALSE(Texture2D::ParseRaw(c.bytes, "Assets/x.rawtex", error));
        EXPECT_NE(error.find("Assets/x.rawtex: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(RenderData, TextureSizesOutsideTheLimitsAreRefused) {
    ScopedLogCapture log;
    // The sizes sit just outside the limits on either axis: 0 and -1 below, 16385 above. Each
    // refusal logs one error, hence the 5, and 16384 itself is still allowed.
    const int sizes[][2] = {{0, 4}, {4, 0}, {-1, 4}, {16385, 1}, {1, 16385}};
    for (const auto& s : sizes) EXPECT_FALSE(Texture2D::Create(s[0], s[1])) << s[0] << "x" << s[1];
    EXPECT_EQ(log->Count(LogLevel::Error), 5u);
    EXPECT_TRUE(Texture2D::Create(16384, 1, TextureFormat::RGBA32));
}

// A setter checks its whole input before it changes anything. After the refused calls the mesh
// must therefore still be the first triangle, with its three texture coordinates and no colours.
TEST_F(RenderData, MeshSettersRefuseBadValuesAndKeepTheMesh) {
    Mesh m;
    // Vertices come first, because triangles and per-vertex lists are checked against the vertex
    // count.
    ASSERT_TRUE(m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
    ASSERT_TRUE(m.SetUV({{0, 0}, {1, 0}, {0, 1}}));
    std::string error;
    // The message gives the bad index and its place in the list: value 3 at position 2, while
    // three vertices allow 0 to 2.
    EXPECT_FALSE(m.SetTriangles({0, 1, 3}, &error));
    EXPECT_NE(error.find("index 3 at 2 is out of range (3 vertices)"), std::string::npos) << error;
    EXPECT_FALSE(m.SetTriangles({0, 1, -1}, &error));
    EXPECT_FALSE(m.SetTriangles({0, 1}, &error));
    EXPECT_NE(error.find("not a multiple of 3"), std::string::npos) << error;
    EXPECT_FALSE(m.SetUV({{0, 0}}, &error));
    EXPECT_NE(error.find("Mesh.uv: 1 values for 3 vertices"), std::string::npos) << error;
    EXPECT_FALSE(m.SetColors({Color::red(), Color::red()}, &error));
    EXPECT_FALSE(m.SetBoneWeights(std::vector<BoneWeight>(4), &error));
    // Shrinking is checked against the triangles already set, so vertices cannot be taken away
    // from under an index.
    EXPECT_FALSE(m.SetVertices({{0, 0, 0}}, &error)) << "the triangle names vertex 2";
    EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.uv().size(), 3u);
    EXPECT_EQ(m.vertexCount(), 3);
    EXPECT_TRUE(m.colors().empty());
    // Growing the vertices grows the other per-vertex lists.
    ASSERT_TRUE(m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(m.uv().size(), 4u);
    // Clear empties vertices and triangles together, so no index is left pointing at a vertex that
    // has gone.
    m.Clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_TRUE(m.triangles().empty());
}

TEST_F(RenderData, MeshFilesLoadAndRefuseWithTheirJsonPath) {
    std::string error;
    // The empty weight objects are accepted and keep the default values. There must still be one
    // entry for each of the four vertices, as for the texture coordinates.
    auto mesh = Mesh::Parse(R"({"name": "quad", "vertices": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],
        "uv": [[0,0],[1,0],[1,1],[0,1]], "triangles": [0,1,2, 0,2,3],
        "boneWeights": [{"boneIndex0": 1, "weight0": 1}, {}, {}, {}],
        "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]]})",
                            "Assets/quad.mesh", error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->name(), "quad");
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->boneWeights()[0].boneIndex0, 1);
    EXPECT_EQ(mesh->bindposes().size(), 1u);
    // Parsing the mesh's own output shows that ToJson writes the form the parser reads.
    auto again = Mesh::Parse(mesh->ToJson(), "x", error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->triangles(), mesh->triangles());
    EXPECT_EQ(again->uv().size(), 4u);

    // The second field is a part of the message to look for. Where a mesh setter refuses the data,
    // its own text follows the JSON path, as in $.triangles: Mesh.triangles: index 1, so the rules
    // live in the setters and the parser adds the place.
    const struct {
        const char* json;
        const char* where;
    } bad[] = {
        {"[1]", "$: expected an object"},
        {"{", "$: malformed JSON"},
        {R"({"vertices": [[0,0]]})", "$.vertices[0]: expected 3 finite numbers"},
        {R"({"vertices": [[0,0,"a"]]})", "$.vertices[0]"},
        {R"({"vertices": [[0,0,1e999]]})", "$"},
        {R"({"vertices": [[0,0,0]], "triangles": [0,0,1]})", "$.triangles: Mesh.triangles: index 1"},
        {R"({"vertices": [[0,0,0]], "triangles": [0.5]})", "$.triangles[0]: expected an integer"},
        {R"({"vertices": [[0,0,0]], "uv": [[0,0],[1,1]]})", "$.uv: Mesh.uv: 2 values for 1 vertices"},
        {R"({"vertices": [[0,0,0]], "boneWeights": [{"boneIndex0": -1}]})", "$.boneWeights[0].boneIndex0"},
        {R"({"vertices": [[0,0,0]], "bindposes": [[1,2,3]]})", "$.bindposes[0]: expected 16 finite numbers"},
        {R"({"name": 3})", "$.name: expected a string"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.json);
        error.clear();
        EXPECT_FALSE(Mesh::Parse(c.json, "Assets/bad.mesh", error));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file's path.
        EXPECT_EQ(error.rfind("Assets/bad.mesh: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

// The first call of material() puts a private copy in the renderer's slot and later calls return
// that same copy. SetSharedMaterial stores the given material without copying, so the other
// renderer keeps seeing the original.
TEST_F(RenderData, OwnMaterialCopiesSpareTheSharersAndDieWithTheRenderer) {
    // This material lives on the stack, so the references made from its address below do not own
    // it; they only follow it.
    Material shared("Custom/Unit");
    shared.SetName("Unit");
    shared.SetColor("_Color", Color::white());
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(&shared);
    rb->SetSharedMaterial(&shared);
    EXPECT_FALSE(ra->IsInstance(0));
    Material* own = ra->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &shared);
    EXPECT_EQ(own->name(), "Unit (Instance)");
    EXPECT_EQ(ra->material(), own) << "one copy, made on first use";
    EXPECT_EQ(ra->sharedMaterial(), own) << "the copy is now the renderer's material";
    // Changing the copy to red must leave the shared material white.
    own->SetColor("_Color", Color::red());
    EXPECT_EQ(shared.GetColor("_Color"), Color::white());
    EXPECT_EQ(rb->sharedMaterial(), &shared);
    EXPECT_EQ(own->shaderObject()->name(), "Custom/Unit") << "an unknown shader keeps a named stand-in";
    EXPECT_EQ(Shader::Find("Custom/Unit"), nullptr);

    Material shadow("Custom/Shadow");
    // Unlike SetSharedMaterials, this call copies each given material, so both slots become the
    // renderer's own.
    rb->SetMaterials({Ref<Material>(&shared), Ref<Material>(&shadow)});
    ASSERT_EQ(rb->sharedMaterials().size(), 2u);
    EXPECT_TRUE(rb->IsInstance(0));
    EXPECT_TRUE(rb->IsInstance(1));
    // Kept before the slot goes away. Setting a single shared material next leaves no second slot,
    // and this reference is then the way to see that the copy still exists.
    Ref<Material> second = rb->sharedMaterials()[1];
    rb->SetSharedMaterials({Ref<Material>(&shared)});
    EXPECT_TRUE(second) << "an own copy out of its slot stays until the renderer goes";

    // The reference turns false when its object is destroyed, whereas the raw pointer would dangle
    // and could not be tested.
    Ref<Material> ownRef(own);
    Object::DestroyImmediate(a.get());
    EXPECT_FALSE(ownRef) << "the copy dies with its renderer";
    Object::DestroyImmediate(b.get());
    EXPECT_FALSE(second);
}

TEST_F(RenderData, TwoBoneBakeMatchesHandSkinning) {
    // A bar of three vertices along x; bone 0 at the origin, bone 1 at x = 1 turned 90° about z.
    auto root = GameObject::Create("Rig");
    auto b0 = GameObject::Create("B0");
    auto b1 = GameObject::Create("B1");
    // The chain is rig, bone 0, bone 1, so the move and scale of the rig below reach both bones.
    b0->transform()->SetParent(root->transform(), false);
    b1->transform()->SetParent(b0->transform(), false);
    b1->transform()->SetLocalPosition({1, 0, 0});
    b1->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // The offset of 10 must not appear in the result, because the baked vertices are relative to
    // the renderer. The scale of 2 does appear.
    root->transform()->SetPosition({10, 0, 0});
    root->transform()->SetLocalScale({2, 2, 2});
    auto* r = root->AddComponent<SkinnedMeshRenderer>();
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    mesh.SetTriangles({0, 1, 2});
    BoneWeight w0, w1, w2;
    w0.boneIndex0 = 0, w0.weight0 = 1;
    // The middle vertex is shared half and half by the two bones, and the weights of each vertex
    // add up to 1.
    w1.boneIndex0 = 0, w1.weight0 = 0.5f, w1.boneIndex1 = 1, w1.weight1 = 0.5f;
    w2.boneIndex0 = 1, w2.weight0 = 1;
    mesh.SetBoneWeights({w0, w1, w2});
    // Bind poses: the inverse of each bone's rest pose in the mesh's space (bone 1 unrotated at x = 1).
    mesh.SetBindposes({Matrix4x4::identity(), Matrix4x4::Translate({-1, 0, 0})});
    r->sharedMesh = Ref<Mesh>(&mesh);
    // Position in this list is the bone index used by the weights, and the bind poses above follow
    // the same order.
    r->bones = {Ref<Transform>(b0->transform()), Ref<Transform>(b1->transform())};
    Mesh out;
    ASSERT_TRUE(r->BakeMesh(&out));
    // By hand, in the renderer's unscaled space (scale 2 stays in): vertex 0 at 0; vertex 2 is
    // bone 1's (1, 0) turned up: (1, 1) * 2 = (2, 2); vertex 1 is half of bone 0's (2, 0) and
    // half of bone 1's (2, 0): (2, 0).
    const Vector3 expected[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    ASSERT_EQ(out.vertexCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The quarter turn goes through sines and cosines in float, so the results are compared
        // with a small tolerance.
        EXPECT_NEAR(out.vertices()[i].x, expected[i].x, 1e-5);
        EXPECT_NEAR(out.vertices()[i].y, expected[i].y, 1e-5);
        EXPECT_NEAR(out.vertices()[i].z, expected[i].z, 1e-5);
    }
    EXPECT_EQ(out.triangles(), mesh.triangles());
    // The baked mesh is already posed; weights left on it would let it be skinned a second time.
    EXPECT_TRUE(out.boneWeights().empty());
    // With no mesh to bake the call returns false.
    r->sharedMesh = {};
    EXPECT_FALSE(r->BakeMesh(&out));
}

TEST_F(RenderData, LinePositionsGrowKeepingPointsAndBadIndicesChangeNothing) {
    auto go = GameObject::Create("Line");
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    ASSERT_TRUE(line->SetPosition(0, {1, 2, 3}));
    ASSERT_TRUE(line->SetPosition(1, {4, 5, 6}));
    // Growing from 2 to 4 keeps the points already set and fills the new ones with zero.
    line->SetPositionCount(4);
    EXPECT_EQ(line->GetPosition(1), (Vector3{4, 5, 6}));
    EXPECT_EQ(line->GetPosition(3), (Vector3{0, 0, 0}));
    ScopedLogCapture log;
    // The index 4 equals the count and is the first one past the end. Each refused call logs one
    // error and leaves the list as it was.
    for (int bad : {-1, 4, 100}) EXPECT_FALSE(line->SetPosition(bad, {9, 9, 9}));
    EXPECT_EQ(log->Count(LogLevel::Error), 3u);
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}, {0, 0, 0}}));
    // In local space the points pass through the object's transform, so (1, 2, 3) with the object
    // at x = 10 gives (11, 2, 3).
    line->useWorldSpace = false;
    go->transform()->SetPosition({10, 0, 0});
    EXPECT_EQ(line->WorldPositions()[0], (Vector3{11, 2, 3}));
}

// A layer has two numbers: its id, which is looked up by name, and its draw value, which is its
// place in the list. Default has id 0 but stands second here, so its value is 1.
TEST_F(RenderData, SortingLayersComeFromTheListWithDefaultAsZero) {
    std::vector<SortingLayer::Layer> layers;
    std::string error;
    ASSERT_TRUE(SortingLayer::Parse(R"({"layers": [{"name": "Background", "id": 7}, {"name": "Default", "id": 0},
        {"name": "Units", "id": 3}]})", "S.json", layers, error)) << error;
    // Parse only fills the vector; the names can be looked up once the list is set here.
    SortingLayer::SetLayers(layers);
    EXPECT_EQ(SortingLayer::NameToID("Units"), 3);
    EXPECT_EQ(SortingLayer::IDToName(7), "Background");
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(0), 1) << "draw order is the list's";
    ScopedLogCapture log;
    // An unknown name gives 0, the same as Default, so the warning is the only sign of the
    // mistake. The renderer's setter below behaves differently and keeps the layer it had.
    EXPECT_EQ(SortingLayer::NameToID("Sky"), 0);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "SortingLayer: unknown sorting layer \"Sky\""));
    auto go = GameObject::Create("S");
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSortingLayerName("Units");
    EXPECT_EQ(r->sortingLayerID(), 3);
    r->SetSortingLayerName("Nope");
    EXPECT_EQ(r->sortingLayerName(), "Units") << "an unknown name leaves the layer";

    // The rows cover missing, empty, repeated and negative values. The id 0 is reserved: a layer
    // with another name may not take it.
    const struct {
        const char* json;
        const char* where;
    } bad[] = {
        {R"([])", "$: expected a JSON object"},
        {R"({"layers": [{"name": "A"}]})", "$.layers[0].id"},
        {R"({"layers": [{"name": "", "id": 1}]})", "$.layers[0].name"},
        {R"({"layers": [{"name": "A", "id": 1}, {"name": "A", "id": 2}]})", "$.layers[1].name: duplicate"},
        {R"({"layers": [{"name": "A", "id": 1}, {"name": "B", "id": 1}]})", "$.layers[1].id: duplicate"},
        {R"({"layers": [{"name": "A", "id": 0}]})", "$.layers[0]: id 0 is the \"Default\" layer"},
        {R"({"layers": [{"name": "A", "id": -2}]})", "$.layers[0].id"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.json);
        EXPECT_FALSE(SortingLayer::Parse(c.json, "Settings/SortingLayers.json", layers, error));
        EXPECT_NE(error.find(std::string("Settings/SortingLayers.json: ") + c.where), std::string::npos) << error;
    }
}

TEST_F(RenderData, ShadersIdsGlobalsAndPropertyBlocks) {
    ASSERT_NE(Shader::Find("UI/Default"), nullptr);
    EXPECT_EQ(Shader::Find("Nope"), nullptr);
    std::string error;
    auto loaded = Shader::Parse(R"({"name": "Custom/Unit"})", "u.shader", error);
    ASSERT_TRUE(loaded) << error;
    // The library keeps the shader findable but does not own it: once the test's own pointer is
    // reset, Find returns null instead of a dead shader.
    World::Current().Get<ShaderLibrary>().Add(loaded.get());
    EXPECT_EQ(Shader::Find("Custom/Unit"), loaded.get());
    loaded.reset();
    EXPECT_EQ(Shader::Find("Custom/Unit"), nullptr) << "a destroyed shader is forgotten";
    EXPECT_FALSE(Shader::Parse(R"({"name": ""})", "bad.shader", error));
    EXPECT_EQ(error, "bad.shader: $.name: expected a non-empty string");

    // An id is a positive number that stays the same for a name, so it can be looked up once and
    // kept. Names and ids reach the same value, as the float set by id and read by name shows.
    const int color = Shader::PropertyToID("_Color");
    EXPECT_GT(color, 0);
    EXPECT_EQ(Shader::PropertyToID("_Color"), color);
    EXPECT_NE(Shader::PropertyToID("_Alpha"), color);
    EXPECT_EQ(Shader::IDToName(color), "_Color");
    Shader::SetGlobalFloat(color, 0.5f);
    EXPECT_EQ(Shader::GetGlobalFloat("_Color"), 0.5f);
    EXPECT_EQ(Shader::GetGlobalFloat("_Unset"), 0.0f);

    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::red());
    block.SetFloat(Shader::PropertyToID("_Cut"), 0.25f);
    EXPECT_EQ(block.GetColor(color), Color::red());
    EXPECT_EQ(block.GetVector("_Color"), (Vector4{1, 0, 0, 1}));
    EXPECT_EQ(block.GetFloat("_Cut"), 0.25f);
    // A value keeps its kind. A colour can also be read as a vector, but asking for it as a float
    // gives 0, as an unset name would.
    EXPECT_EQ(block.GetFloat("_Color"), 0.0f) << "a colour is not a float";
    auto go = GameObject::Create("R");
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetPropertyBlock(&block);
    MaterialPropertyBlock read;
    // Reading copies the renderer's values into the given block. Passing null to the setter takes
    // the block off the renderer again.
    r->GetPropertyBlock(read);
    EXPECT_EQ(read.GetFloat("_Cut"), 0.25f);
    r->SetPropertyBlock(nullptr);
    EXPECT_FALSE(r->HasPropertyBlock());

    Material m("UI/Default");
    // Offset and scale are set separately: setting one leaves the other as it was, and the scale
    // starts at (1, 1).
    m.SetMainTextureOffset({0.5f, 0.25f});
    EXPECT_EQ(m.mainTextureScale(), (Vector2{1, 1}));
    m.SetMainTextureScale({2, 3});
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{0.5f, 0.25f}));
    EXPECT_EQ(m.shaderObject(), Shader::Find("UI/Default"));
}

namespace {

// Blocks keep their first values inline and the rest on the heap: nothing may be lost or
// shared between copies on either side of that line.
TEST(PropertyBlock, EveryValueSurvivesCopiesPastTheInlineOnes) {
    // The plain numbers 1 to 9 serve as ids here, so the test needs no names, renderer or world.
    // Nine values are enough to spill from the inline part to the heap.
    MaterialPropertyBlock block;
    for (int id = 1; id <= 9; ++id) block.SetVector(id, Vector4{float(id), 0, 0, 1});
    block.SetFloat(3, 0.5f);  // an inline one changes kind
    block.SetColor(8, Color{0, 1, 0, 1});  // a heap one too
    MaterialPropertyBlock copy = block;
    // The source is changed after the copy. The loop expects id 9 in the copy to be (9, 0, 0, 1)
    // still, which fails if both blocks share heap memory.
    block.SetVector(9, Vector4{});
    for (int id = 1; id <= 9; ++id) {
        EXPECT_TRUE(copy.Has(id)) << id;
        if (id == 3) EXPECT_EQ(copy.GetFloat(id), 0.5f);
        else if (id == 8) EXPECT_EQ(copy.GetColor(id), (Color{0, 1, 0, 1}));
        else EXPECT_EQ(copy.GetVector(id), (Vector4{float(id), 0, 0, 1})) << id;
    }
    // Setting a float under id 3 replaced the vector stored there, so the old vector is not kept
    // beside it.
    EXPECT_EQ(copy.GetVector(3), Vector4{}) << "a float is not a vector";
    EXPECT_FALSE(copy.Has(10));
    EXPECT_EQ(block.GetVector(9), Vector4{}) << "the copy was deep";
    MaterialPropertyBlock small;
    small.SetFloat(1, 2.0f);
    // Assigning over a block that already has heap values must replace them, not merge with them:
    // ids 2 to 9 go and id 1 becomes a float.
    copy = small;
    EXPECT_FALSE(copy.Has(9)) << "assigning a smaller block drops the heap values";
    EXPECT_EQ(copy.GetFloat(1), 2.0f);
    copy.Clear();
    EXPECT_TRUE(copy.isEmpty());
    // Id 7 is read after the move because it lies past the inline values, so it shows that the
    // heap part moved along.
    MaterialPropertyBlock moved = std::move(block);
    EXPECT_EQ(moved.GetVector(7), (Vector4{7, 0, 0, 1}));
}

} // namespace
