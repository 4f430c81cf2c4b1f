// The ground grid (shape, placement, hidden cells, refused sizes keeping the old mesh, the
// collider, the script face) and the small scene components: a line between two transforms,
// the per-frame spinner at any time scale, a mesh renderer's sorting layer and order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/AnimController.h"
#include "effects/EffectsBindings.h"
#include "effects/GridMeshRenderer.h"
#include "effects/SmallEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2Int;
using engine::Vector3;

namespace {

// A list of n default cells, for tests where only the number of entries matters.
std::vector<Vector2Int> Cells(std::size_t n) { return std::vector<Vector2Int>(n); }

// Each test gets a bare "grid" object under a parent, so the local positions checked below are
// relative to "ground". The frame driver is reset before and after, which keeps frames and time
// settings from leaking between tests.
class GridMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameDriver::Reset();
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        RegisterEffectsTypes();
        parent = GameObject::Create("ground");
        go = GameObject::Create("grid", parent->transform());
    }
    void TearDown() override { engine::FrameDriver::Reset(); }

    Ref<GameObject> parent, go;
};

TEST_F(GridMeshTest, AThreeByTwoGrid) {
    // The size gives columns in x and rows in z; its y plays no part in the count. 3 * 2 must
    // equal the 6 entries passed.
    GridMeshRenderer* grid = GridMeshRenderer::Create(go.get(), {3, 0, 2}, {2, 0.1f, 2}, Cells(6));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->countX, 3);
    EXPECT_EQ(grid->countZ, 2);
    // The object moves back by half the grid's extent so that the grid is centred on its parent: 3
    // * 2 / 2 = 3 in x and 2 * 2 / 2 = 2 in z. The height 0.005 does not come from the spacing,
    // whose y is 0.1.
    EXPECT_EQ(go->transform()->localPosition(), Vector3(-3, 0.005f, -2));
    ASSERT_TRUE(grid->mesh);
    const engine::Mesh& mesh = *grid->mesh;
    EXPECT_EQ(mesh.name(), "grid");
    // Cells share no vertices: 6 cells take 4 each, 24 in all, and 6 indices each, 36 in all.
    EXPECT_EQ(mesh.vertexCount(), 24);
    ASSERT_EQ(mesh.triangles().size(), 36u);
    // Cell 4 is column 1, row 1.
    const std::vector<Vector3>& v = mesh.vertices();
    // Cell i owns vertices 4i to 4i + 3, so cell 4 starts at 16. With 3 columns, 4 % 3 = 1 and 4 /
    // 3 = 1, and its near corner is at (1 * 2, 1 * 2) in x and z. The spacing's y becomes the
    // vertex height.
    EXPECT_EQ(v[16], Vector3(2, 0.1f, 2));
    EXPECT_EQ(v[17], Vector3(4, 0.1f, 2));
    EXPECT_EQ(v[18], Vector3(2, 0.1f, 4));
    EXPECT_EQ(v[19], Vector3(4, 0.1f, 4));
    // Cell 4's indices start at 4 * 6 = 24. The order within each triangle sets the side it is
    // seen from, so it is compared exactly.
    EXPECT_EQ(std::vector<int>(mesh.triangles().begin() + 24, mesh.triangles().begin() + 30),
              (std::vector<int>{18, 17, 16, 18, 19, 17}));
    // Texture coordinates run from 0 to 1 across each cell, not across the whole grid.
    EXPECT_EQ(mesh.uv()[19], engine::Vector2(1, 1));
    EXPECT_EQ(mesh.uv()[17], engine::Vector2(1, 0));
    // Drawn: a filter and a renderer were added to the bare object, the filter shows the mesh.
    ASSERT_TRUE(go->GetComponent<engine::MeshFilter>());
    EXPECT_EQ(go->GetComponent<engine::MeshFilter>()->sharedMesh(), grid->mesh.get());
    EXPECT_TRUE(go->GetComponent<engine::MeshRenderer>());
    EXPECT_FALSE(go->GetComponent<engine::BoxCollider>()) << "no collider unless asked";
    // This call resizes the same grid to one cell, so it has to come after the checks of the 3 by
    // 2 mesh.
    EXPECT_EQ(GridMeshRenderer::Create(go.get(), {1, 0, 1}, {1, 0, 1}, Cells(1)), grid) << "the component is reused";
    EXPECT_EQ(GridMeshRenderer::Create(nullptr, {1, 0, 1}, {1, 0, 1}, Cells(1)), nullptr);
}

TEST_F(GridMeshTest, RefusedSizesLogOneLineAndKeepTheOldGrid) {
    GridMeshRenderer* grid = GridMeshRenderer::Create(go.get(), {3, 0, 2}, {2, 0.1f, 2}, Cells(6));
    ASSERT_TRUE(grid);
    const Vector3 placed = go->transform()->localPosition();
    struct Case {
        Vector3 size;
        std::size_t entries;
        const char* line;
    };
    // Comparing the product alone is not enough: 2.5 * 2 is exactly 5, -3 * -2 is 6 and 2 * 1.5 is
    // 3, each equal to its entry count and still refused. The sides themselves must be whole and
    // not negative.
    const Case cases[] = {
        {{3, 0, 2}, 5, "city size wrong!!3*2!=5"},
        {{2.5f, 0, 2}, 5, "city size wrong!!2.5*2!=5"},   // fractional: another shape than asked
        {{-3, 0, -2}, 6, "city size wrong!!-3*-2!=6"},    // negative sides
        {{2, 0, 1.5f}, 3, "city size wrong!!2*1.5!=3"},
        {{4, 0, 4}, 0, "city size wrong!!4*4!=0"},
    };
    for (const Case& c : cases) {
        engine::ScopedLogCapture log;
        EXPECT_FALSE(grid->Init(c.size, {1, 0, 1}, Cells(c.entries))) << c.line;
        // Comparing the whole list also proves that nothing else was logged as an error.
        EXPECT_EQ(log->Texts(engine::LogLevel::Error), std::vector<std::string>{c.line});
        EXPECT_EQ(grid->countX, 3);
        EXPECT_EQ(grid->countZ, 2);
        // The refused call passed a spacing of (1, 0, 1). Had Init stored its arguments before
        // checking them, this and the counts above would show it.
        EXPECT_EQ(grid->spacing, Vector3(2, 0.1f, 2));
        EXPECT_EQ(grid->gridProperty.size(), 6u);
        EXPECT_EQ(grid->mesh->vertexCount(), 24) << "the previous mesh stays";
        EXPECT_EQ(go->transform()->localPosition(), placed);
    }
}

TEST_F(GridMeshTest, HiddenCellsAreTransparentAndPropertiesWaitForCreateMesh) {
    GridMeshRenderer* grid = GridMeshRenderer::Create(go.get(), {2, 0, 2}, {1, 0, 1}, Cells(4));
    // The second and third arguments are stored as the cell's x and y; it is y that marks a cell
    // as hidden.
    grid->SetProperty(1, 7, GridMeshRenderer::kHiddenCell);
    grid->SetProperty(3, 0, -1);  // only -2 hides
    // Valid indices are 0 to 3 here, so 4 is the first one past the end.
    for (int bad : {-1, 4, 100}) grid->SetProperty(bad, 1, GridMeshRenderer::kHiddenCell);  // ignored
    EXPECT_EQ(grid->gridProperty[1], Vector2Int(7, -2));
    // Reads the alpha of each vertex from the current mesh at each call, so the same helper serves
    // before and after the rebuild.
    auto alphas = [&] {
        std::vector<int> a;
        for (const engine::Color32& c : grid->mesh->colors32()) a.push_back(c.a);
        return a;
    };
    EXPECT_EQ(alphas(), std::vector<int>(16, 255)) << "the mesh changes only at CreateMesh";
    grid->CreateMesh();
    // Cell 1 owns vertices 4 to 7, and only those turn transparent. Cell 3, set to -1, stays
    // opaque.
    const std::vector<int> want{255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(alphas(), want);
    // Only alpha drops to 0; the colour stays white as in a visible cell.
    const engine::Color32 hidden = grid->mesh->colors32()[4];
    EXPECT_EQ(hidden.r, 255);
    EXPECT_EQ(hidden.g, 255);
    EXPECT_EQ(hidden.b, 255);
    EXPECT_EQ(grid->mesh->vertexCount(), 16) << "a hidden cell keeps its quad";
}

TEST_F(GridMeshTest, TheColliderCoversTheGridAndASharedMeshIsNotTouched) {
    engine::Mesh asset;
    asset.SetName("authored");
    asset.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    auto* filter = go->AddComponent<engine::MeshFilter>();
    // The filter starts out on a mesh owned by someone else. Writing the grid into it would change
    // every other user of that mesh, so the grid must build into an instance of its own.
    filter->SetSharedMesh(&asset);
    auto* grid = go->AddComponent<GridMeshRenderer>();
    // Set before Init, because the collider is made while the grid is built.
    grid->genCollider = true;
    ASSERT_TRUE(grid->Init({4, 0, 3}, {1.5f, 0, 2}, Cells(12)));
    auto* box = go->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    // The box spans cells times spacing: 4 * 1.5 = 6 and 3 * 2 = 6. Its centre is half of that in
    // local space, since the vertices start at the object's origin and the object itself is what
    // gets shifted.
    EXPECT_EQ(box->size(), Vector3(6, 0, 6));
    EXPECT_EQ(box->center(), Vector3(3, 0, 3));
    EXPECT_EQ(asset.vertexCount(), 3) << "the filter's own instance was rebuilt";
    EXPECT_EQ(filter->sharedMesh(), grid->mesh.get());
    EXPECT_EQ(grid->mesh->vertexCount(), 48);
    EXPECT_FALSE(go->GetComponent<engine::MeshRenderer>()) << "an authored filter is used as it is";
    // The box pointer from before is read again after this second Init, which holds only because
    // the collider is reused.
    ASSERT_TRUE(grid->Init({1, 0, 2}, {1, 0, 1}, Cells(2)));
    EXPECT_EQ(box->size(), Vector3(1, 0, 2)) << "one collider, resized";
}

TEST_F(GridMeshTest, DefaultInitUsesTheAuthoredCounts) {
    auto* grid = go->AddComponent<GridMeshRenderer>();
    grid->countX = 4;
    grid->countZ = 3;
    grid->spacing = {1, 0.2f, 1};
    // Takes the counts and spacing already on the component and fills in default cells, 4 * 3 =
    // 12, instead of receiving them from a caller.
    grid->DefaultInit();
    EXPECT_EQ(grid->gridProperty, Cells(12));
    EXPECT_EQ(grid->mesh->vertexCount(), 48);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(-2, 0.005f, -1.5f));
    grid->countX = -4;
    engine::ScopedLogCapture log;
    grid->DefaultInit();
    // The 0 in the message is the number of entries: a negative count yields no cells, and the
    // size check then refuses the grid, leaving the 48 vertices in place.
    EXPECT_EQ(log->Texts(engine::LogLevel::Error), std::vector<std::string>{"city size wrong!!-4*3!=0"});
    EXPECT_EQ(grid->mesh->vertexCount(), 48);
}

TEST_F(GridMeshTest, ACopyKeepsItsCellsAndBuildsItsOwnMesh) {
    GridMeshRenderer* grid = GridMeshRenderer::Create(go.get(), {3, 0, 2}, {2, 0.1f, 2}, Cells(6));
    // The cell is hidden before copying so that the copy has something other than defaults to
    // carry over.
    grid->SetProperty(4, 3, GridMeshRenderer::kHiddenCell);
    grid->genCollider = true;
    grid->CreateMesh();
    Ref<GameObject> copy = engine::Object::Instantiate(go);
    ASSERT_TRUE(copy);
    auto* other = copy->GetComponent<GridMeshRenderer>();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->countX, 3);
    EXPECT_EQ(other->gridProperty, grid->gridProperty);
    ASSERT_TRUE(other->mesh);
    EXPECT_NE(other->mesh.get(), grid->mesh.get()) << "a mesh of its own";
    // The reference must lead to the copy's own filter. If it still led to the original's,
    // rebuilding the copy would redraw the original.
    EXPECT_EQ(other->filter.get(), copy->GetComponent<engine::MeshFilter>());
    EXPECT_EQ(other->mesh->vertexCount(), 24);
    // Cell 4 starts at vertex 4 * 4 = 16.
    EXPECT_EQ(other->mesh->colors32()[16].a, 0) << "the hidden cell came along";
    other->SetProperty(0, 0, GridMeshRenderer::kHiddenCell);
    other->CreateMesh();
    EXPECT_EQ(grid->mesh->colors32()[0].a, 255) << "the original is untouched";
}

TEST_F(GridMeshTest, LineFollowsItsTwoTransforms) {
    Ref<GameObject> a = GameObject::Create("a"), b = GameObject::Create("b");
    a->transform()->SetPosition({1, 0, 2});
    b->transform()->SetPosition({-3, 1, 5});
    auto* line = go->AddComponent<engine::LineRenderer>();
    auto* ctl = go->AddComponent<LineController>();
    ctl->source = Ref<engine::Transform>(a->transform());
    ctl->target = Ref<engine::Transform>(b->transform());
    // The line is written during a frame, so the positions are read only after one has run.
    engine::FrameDriver::RunFrame();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3(1, 0, 2));
    EXPECT_EQ(line->GetPosition(1), Vector3(-3, 1, 5));
    b->transform()->SetPosition({0, 0, 9});
    engine::FrameDriver::RunFrame();
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 9));
    // With the target destroyed, neither end is updated: the source moves to (7, 0, 7) but point 0
    // stays at (1, 0, 2).
    engine::Object::DestroyImmediate(b.get());
    a->transform()->SetPosition({7, 0, 7});
    engine::FrameDriver::RunFrame();  // a missing end leaves the line as it was
    EXPECT_EQ(line->GetPosition(0), Vector3(1, 0, 2));
    // Without a renderer nothing happens.
    Ref<GameObject> bare = GameObject::Create("bare");
    bare->AddComponent<LineController>()->source = Ref<engine::Transform>(a->transform());
    engine::FrameDriver::RunFrame();
    EXPECT_FALSE(bare->GetComponent<LineController>()->lineRenderer);
}

TEST_F(GridMeshTest, AutoRotateTurnsAFixedAmountEachFrameAtAnyTimeScale) {
    // A scale of 0 stops scaled time and 3 triples it. The same turn in all three cases shows that
    // the speed is in degrees per frame and not per second.
    for (float scale : {1.0f, 0.0f, 3.0f}) {
        engine::FrameDriver::Reset();
        engine::Time::SetTimeScale(scale);
        Ref<GameObject> spinner = GameObject::Create("spinner");
        spinner->transform()->SetRotation(engine::Quaternion::AngleAxis(90, Vector3::up()));
        auto* r = spinner->AddComponent<AutoRotate>();
        EXPECT_EQ(r->speed, 10.0f);
        r->speed = 7;
        for (int i = 0; i < 5; ++i) engine::FrameDriver::RunFrame();
        // About its own forward axis: after the turn to +x, that is world +x.
        const engine::Quaternion want =
            engine::Quaternion::AngleAxis(90, Vector3::up()) * engine::Quaternion::AngleAxis(35, Vector3::forward());
        // Five frames of 7 degrees make 35. Multiplying that turn on the right applies it about
        // the object's own axis, after the 90 degree turn.
        EXPECT_LT(engine::Quaternion::Angle(spinner->transform()->rotation(), want), 0.01f) << "time scale " << scale;
    }
}

TEST_F(GridMeshTest, MeshRendererOrderSetsLayerAndOrderWhenCreated) {
    engine::SortingLayer::SetLayers({{"Default", 0}, {"Ground", 3}, {"Units", 5}});
    Ref<GameObject> building = GameObject::Create("building");
    // Kept inactive while the fields are filled in, since the layer and order are applied once the
    // object comes alive. On an active object that would happen before the name was set.
    building->SetActive(false);
    auto* renderer = building->AddComponent<engine::MeshRenderer>();
    auto* order = building->AddComponent<MeshRendererOrder>();
    order->layerName = "Units";
    order->order = 12;
    building->SetActive(true);
    EXPECT_EQ(renderer->sortingLayerName(), "Units");
    // The id is looked up from the name in the table set above, where "Units" has 5.
    EXPECT_EQ(renderer->sortingLayerID(), 5);
    EXPECT_EQ(renderer->sortingOrder(), 12);
    // Without a mesh renderer there is nothing to place.
    Ref<GameObject> bare = GameObject::Create("bare");
    bare->AddComponent<MeshRendererOrder>();
    EXPECT_FALSE(bare->GetComponent<engine::MeshRenderer>());
}

// The same grid and line driven from Lua, to check that the bindings reach the fields and methods.
class GridScriptTest : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        EngineScriptTest::SetUp();
        // Comes after the base set-up, which provides the Lua state that the bindings are added
        // to.
        BindEffects(lua.L());
    }
};

TEST_F(GridScriptTest, ScriptsBuildAGridAndALine) {
    // The Lua table counts from 1, but cell indices stay zero-based, so SetProperty(4, ...)
    // reaches the fifth entry. The spacing is compared with 0.09 because 0.1 stored as a float is
    // not equal to Lua's 0.1. The grid is left global so that C++ can fetch it afterwards.
    lua.DoString(R"(
        local go = GameObject.New("grid")
        local cells = {}
        for i = 1, 6 do cells[i] = Vector2Int.New(0, 0) end
        grid = GridMeshRenderer.Create(go, Vector3.New(3, 0, 2), Vector3.New(2, 0.1, 2), cells)
        assert(grid.countX == 3 and grid.countZ == 2 and grid.spacing.y > 0.09 and grid.genCollider == false)
        grid:SetProperty(4, 1, -2)
        grid.genCollider = true
        grid:CreateMesh()
        grid.countX = 2
        grid.countZ = 2
        grid:DefaultInit()
        assert(GridMeshRenderer.Create(nil, Vector3.New(1, 0, 1), Vector3.New(1, 0, 1), {}) == nil)
        local lineObject = GameObject.New("line")
        lineObject:AddComponent(LineRenderer)
        line = lineObject:AddComponent(LineController)
        line.source = go.transform
        assert(line.source == go.transform and line.target == nil)
    )",
                 "=test");
    auto* grid = script::testing::Eval<GridMeshRenderer*>(lua, "grid");
    ASSERT_TRUE(grid);
    // DefaultInit replaced all six cells, the hidden one included, with 2 * 2 default ones.
    EXPECT_EQ(grid->gridProperty, Cells(4));
    EXPECT_EQ(grid->mesh->vertexCount(), 16);
    EXPECT_TRUE(grid->GetComponent<engine::BoxCollider>()) << "genCollider set from the script";
    // A string where a number is expected raises a script error instead of being taken as some
    // index.
    EXPECT_NE(script::testing::ErrorOf(lua, "grid:SetProperty('x', 1, 2)"), "");
}

}  // namespace
