/*
 * Checks how a graphic's mesh is built: first the vertex and index bookkeeping of VertexHelper,
 * then the way from OnPopulateMesh through the mesh effects on the same object to the UIMesh that
 * mesh() returns. Most tests change a property and ask for mesh() again, relying on it to rebuild
 * what is out of date. Two test components expose what the finished mesh cannot show: one writes
 * the order of effects into a shared global, the other counts fills.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/VertexHelper.h"

using namespace engine;

namespace {

UIVertex At(float x, float y) {
    UIVertex v;
    v.position = {x, y, 0};
    return v;
}

// Records the order effects run in and moves every vertex right by its step.
std::vector<int>* gOrder = nullptr;
class StepEffect : public BaseMeshEffect {
    ENGINE_OBJECT(StepEffect, BaseMeshEffect)
public:
    int step = 0;
    void ModifyMesh(VertexHelper& vh) override {
        // The pointer is null except while a test is recording, so mesh builds at other times
        // leave no trace.
        if (gOrder) gOrder->push_back(step);
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            UIVertex v;
            vh.PopulateUIVertex(v, i);
            // Multiplying before adding makes the result depend on the order: steps 1 then 2 take
            // -1 to -88, while 2 then 1 would give -79.
            v.position.x = v.position.x * 10.0f + static_cast<float>(step);
            vh.SetUIVertex(v, i);
        }
    }
};
const TypeInfo& StepEffect::StaticType() {
    // The function-local static makes Build run once, on the first call; later calls return the
    // same TypeInfo.
    static const TypeInfo& type = TypeInfo::Build<StepEffect, BaseMeshEffect>("TestStepEffect");
    return type;
}

// Counts its mesh fills.
class CountingGraphic : public Graphic {
    ENGINE_OBJECT(CountingGraphic, Graphic)
public:
    int fills = 0;
    void OnPopulateMesh(VertexHelper& vh) override {
        ++fills;
        // The base fill still runs, so the counted graphic has an ordinary mesh.
        Graphic::OnPopulateMesh(vh);
    }
};
const TypeInfo& CountingGraphic::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<CountingGraphic, Graphic>("TestCountingGraphic");
    return type;
}

class GraphicMeshTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUITypes(); }
    template <class G>
    static G* Make(Vector2 size) {
        // Passing RectTransform's type gives the object that transform instead of the default one;
        // the unchecked cast below depends on it.
        Ref<GameObject> go = GameObject::Create("G", nullptr, &RectTransform::StaticType());
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        // The local Ref ends here, yet callers go on using the component, so they count on the
        // object living without it.
        return go->AddComponent<G>();
    }
};

}  // namespace

TEST(VertexHelperTest, QuadsStreamsAndRefusedIndices) {
    VertexHelper vh;
    const UIVertex quad[4] = {At(0, 1), At(1, 1), At(1, 0), At(0, 0)};
    vh.AddUIVertexQuad(quad);
    EXPECT_EQ(vh.currentVertCount(), 4);
    EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_FALSE(vh.AddTriangle(0, 1, 4));  // past the vertices
    EXPECT_FALSE(vh.AddTriangle(-1, 1, 2));
    EXPECT_EQ(vh.currentIndexCount(), 6);
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    // The stream holds one vertex per index. Entry 3 follows index 2, which is the quad's third
    // corner, (1, 0).
    EXPECT_EQ(stream[3].position, (Vector3{1, 0, 0}));
    // A stream's own indices are shifted; a triangle naming a missing vertex is dropped.
    vh.AddUIVertexStream({At(5, 5), At(6, 5), At(5, 6)}, {0, 1, 2, 0, 1, 7});
    EXPECT_EQ(vh.currentIndexCount(), 9);
    // Four vertices were there before, so the stream's index 0 becomes 4. Only its first triangle
    // is kept: 6 + 3 = 9 indices.
    EXPECT_EQ(vh.indices()[6], 4);
    vh.AddUIVertexTriangleStream({At(0, 0), At(1, 0), At(0, 1), At(9, 9)});  // the odd one out is left
    // 4 from the quad, 3 from the stream and 3 from the triangle make 10, so index 10 below is one
    // past the end.
    EXPECT_EQ(vh.currentVertCount(), 10);
    EXPECT_EQ(vh.currentIndexCount(), 12);
    UIVertex v;
    EXPECT_FALSE(vh.PopulateUIVertex(v, 10));
    EXPECT_FALSE(vh.SetUIVertex(v, -1));
    vh.Clear();
    EXPECT_EQ(vh.currentVertCount(), 0);
}

TEST_F(GraphicMeshTest, DefaultMeshIsTheRectangleRebuiltWhenDirty) {
    Image* img = Make<Image>({10, 20});
    img->SetColor(Color::red());
    const UIMesh& m = img->mesh();
    ASSERT_EQ(m.vertices.size(), 4u);
    // A 10 x 20 rectangle around its centre runs from (-5, -10) to (5, 10). Vertex 0 is the lower
    // left corner and vertex 2 the opposite one.
    EXPECT_EQ(m.vertices[0].position, (Vector3{-5, -10, 0}));
    EXPECT_EQ(m.vertices[2].position, (Vector3{5, 10, 0}));
    EXPECT_EQ(m.vertices[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(m.indices.size(), 6u);
    img->SetColor(Color::blue());
    EXPECT_EQ(img->mesh().vertices[0].color, (Color32{0, 0, 255, 255}));
    img->rectTransform()->SetSizeDelta({30, 20});  // a new size rebuilds without being told
    EXPECT_EQ(img->mesh().vertices[0].position, (Vector3{-15, -10, 0}));
    EXPECT_EQ(img->GetPixelAdjustedRect().width, 30.0f);
}

TEST_F(GraphicMeshTest, EffectsRunInComponentOrder) {
    Image* img = Make<Image>({2, 2});
    auto* first = img->gameObject()->AddComponent<StepEffect>();
    auto* second = img->gameObject()->AddComponent<StepEffect>();
    first->step = 1;
    second->step = 2;
    std::vector<int> order;
    gOrder = &order;
    const UIMesh& m = img->mesh();
    // Cleared before `order` goes out of scope, or a later mesh build would write into a dead
    // vector.
    gOrder = nullptr;
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // x = -1: first gives -9, second -88.
    EXPECT_FLOAT_EQ(m.vertices[0].position.x, -88.0f);
    // With the second effect off only the first applies: -1 * 10 + 1 = -9. Toggling an effect must
    // therefore make the mesh out of date.
    second->SetEnabled(false);
    EXPECT_FLOAT_EQ(img->mesh().vertices[0].position.x, -9.0f);
}

TEST_F(GraphicMeshTest, ShadowAndOutlineCopyTheMeshUnderIt) {
    Text* text = Make<Text>({100, 20});
    text->SetFontSize(8);
    text->SetText("ab");
    text->SetColor({1, 1, 1, 0.5f});
    // The label's mesh: the generator's quads without the four closing vertices.
    ASSERT_EQ(text->mesh().vertices.size(), 8u);
    EXPECT_EQ(text->cachedTextGenerator().vertexCount(), 12);
    // Taken by value, because the later mesh() calls rebuild the vertices it is compared with.
    const Vector3 plain = text->mesh().vertices[0].position;

    auto* shadow = text->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = {0, 0, 0, 1};
    shadow->effectDistance = {2, -3};
    const UIMesh& s = text->mesh();
    // The shadow's 8 vertices come first and the 8 originals after them, so the text is drawn over
    // its shadow. The indices double from 12 to 24, and the originals' start at vertex 8.
    ASSERT_EQ(s.vertices.size(), 16u);
    EXPECT_EQ(s.vertices[0].position, (plain + Vector3{2, -3, 0}));
    EXPECT_EQ(s.vertices[0].color, (Color32{0, 0, 0, Color32(text->color()).a}));  // the graphic's alpha applies
    EXPECT_EQ(s.vertices[8].position, plain);
    EXPECT_EQ(s.indices.size(), 24u);
    EXPECT_EQ(s.indices[12], 8);
    shadow->useGraphicAlpha = false;
    EXPECT_EQ(text->mesh().vertices[0].color.a, 255);  // a field written directly still counts
    // Switched off so that the outline copies only the plain text and the counts below stay free
    // of shadow vertices.
    shadow->SetEnabled(false);

    auto* outline = text->gameObject()->AddComponent<Outline>();
    outline->effectDistance = {1, 1};
    const UIMesh& o = text->mesh();
    // Four displaced copies and the original make 5 * 8 = 40 vertices. The copy moved by (-1, -1)
    // is the fourth, and the original is last, on top.
    ASSERT_EQ(o.vertices.size(), 40u);
    EXPECT_EQ(o.vertices[3 * 8].position, (plain + Vector3{-1, -1, 0}));
    EXPECT_EQ(o.vertices[4 * 8].position, plain);
}

TEST_F(GraphicMeshTest, ForceUpdateCanvasesBuildsWhatChanged) {
    // Declared first, so the Refs below are released before the engine ends.
    ScopedEngine engine;
    Ref<GameObject> root = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
    root->AddComponent<Canvas>();
    Ref<GameObject> go = GameObject::Create("G", root->transform(), &RectTransform::StaticType());
    auto* g = go->AddComponent<CountingGraphic>();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g->fills, 1);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g->fills, 1);  // nothing changed
    g->SetVerticesDirty();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g->fills, 2);
    // The canvas update has already built the mesh, so reading it must not fill it again.
    g->mesh();
    EXPECT_EQ(g->fills, 2);
}
