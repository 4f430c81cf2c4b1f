// Rendering data from scripts: material instances, property ids, textures, meshes, lines.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Material.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "script/engine/EngineBinders.h"
#include "tests/script/ScriptTest.h"

using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// Adds the render bindings to the engine state; each test creates the objects it needs inside the
// scoped world.
class RenderScripts : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        EngineScriptTest::SetUp();
        script::BindRender(lua.L());
    }
    engine::ScopedWorld world;
};

} // namespace

TEST_F(RenderScripts, ScriptsInstanceMaterialsAndUseIds) {
    // The renderer and a Lua global are both given the address of this local, so neither may use
    // it once the test body ends.
    engine::Material shared("Custom/Unit");
    shared.SetName("Unit");
    auto go = engine::GameObject::Create("Unit");
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(&shared);
    SetGlobal("r", r);
    SetGlobal("shared", &shared);
    // Reading `r.material` gives the renderer its own instance, so the colour set through the id
    // lands there and not on `shared`.
    lua.DoString(R"(
        local id = Shader.PropertyToID("_Color")
        r.material:SetColor(id, Color.New(1, 0, 0, 1))
        r.sortingOrder = 5
        r.sortingLayerName = "Default"
        made = Material.New(Shader.Find("UI/Default"))
        copy = Material.New(shared)
        block = MaterialPropertyBlock.New()
        block:SetFloat("_Cut", 0.5)
        r:SetPropertyBlock(block)
    )", "=t");
    EXPECT_EQ(r->material()->GetColor("_Color"), engine::Color::red());
    EXPECT_EQ(shared.GetColor("_Color"), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(r->sortingOrder(), 5);
    // Once the instance exists, sharedMaterial returns it as well; the original is reachable only
    // through `shared`.
    EXPECT_TRUE(Eval<bool>(lua, "r.sharedMaterial == r.material and r.material ~= shared"));
    EXPECT_EQ(Eval<std::string>(lua, "r.material.name"), "Unit (Instance)");
    EXPECT_EQ(Eval<std::string>(lua, "made.shader.name .. '|' .. copy.shader.name"), "UI/Default|Custom/Unit");
    // A fresh block is filled from the renderer, so the value read next cannot come from the
    // script's own `block`. 0.5 is exact in binary, which allows an exact comparison.
    lua.DoString("read = MaterialPropertyBlock.New(); r:GetPropertyBlock(read)", "=t");
    EXPECT_EQ(Eval<double>(lua, "read:GetFloat('_Cut')"), 0.5);
    EXPECT_TRUE(Eval<bool>(lua, "Shader.Find('Nope') == nil"));
    EXPECT_NE(ErrorOf(lua, "Material.New(nil)").find("Material.New"), std::string::npos);
}

TEST_F(RenderScripts, TexturesMeshesAndLinesRefuseBadValues) {
    lua.DoString(R"(
        tex = Texture2D.New(2, 1, TextureFormat.RGBAHalf, false)
        tex:SetPixel(1, 0, Color.New(0.1, 1, 2, 1))
        tex:Apply()
        mesh = Mesh.New()
        mesh.vertices = {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(0, 1, 0)}
        mesh.triangles = {0, 1, 2}
        go = GameObject.New("L")
        line = go:AddComponent(LineRenderer)
        line.positionCount = 2
        line:SetPosition(1, Vector3.New(1, 2, 3))
    )", "=t");
    // 2 x 1 pixels, four channels of two bytes each: 16 bytes.
    EXPECT_EQ(Eval<double>(lua, "#tex:GetRawTextureData()"), 16);
    // Near 0.1 a half float moves in steps of 1/16384; 0.1 * 16384 = 1638.4 rounds to 1638, and
    // 1638/16384 is the value expected.
    EXPECT_EQ(Eval<double>(lua, "tex:GetPixel(1, 0).r"), 0.0999755859375) << "binary16 rounding";
    EXPECT_NE(ErrorOf(lua, "Texture2D.New(0, 4)").find("refused"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "Texture2D.New(16385, 4)").find("refused"), std::string::npos);
    // With three vertices the valid indices are 0 to 2. The reported position counts from 0, so
    // the third entry is "at 2".
    EXPECT_NE(ErrorOf(lua, "mesh.triangles = {0, 1, 5}").find("index 5 at 2 is out of range"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "mesh.uv = {Vector2.New(0, 0)}").find("1 values for 3 vertices"), std::string::npos);
    // Three indices plus three vertices make 6, so both refused assignments left the earlier data
    // in place.
    EXPECT_EQ(Eval<double>(lua, "#mesh.triangles + mesh.vertexCount"), 6) << "the mesh is unchanged";
    // positionCount is 2, so only points 0 and 1 exist.
    EXPECT_NE(ErrorOf(lua, "line:SetPosition(2, Vector3.New(0, 0, 0))").find("out of bounds"), std::string::npos);
    // z of point 1 is 3, plus two positions, gives 5: the refused call neither moved the point nor
    // grew the line.
    EXPECT_EQ(Eval<double>(lua, "line:GetPosition(1).z + line.positionCount"), 5);
    EXPECT_EQ(Eval<double>(lua, "SortingLayer.NameToID('Default')"), 0);
    EXPECT_EQ(Eval<double>(lua, "ShadowCastingMode.TwoSided"), 2);
}
