// GameHelper's rendering order and colour operations and its camera conversions.
#include "core/GameHelperRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

using namespace engine;
using G = GameHelperRender;

namespace {

// Builds one tree in which each object stands for a case the helpers must tell apart: with or
// without a renderer, active or inactive, with or without a material. A further object outside the
// tree uses the same material, which exposes any write that reaches the asset instead of a
// renderer's copy.
class GameHelperRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        RegisterRenderTypes();
        // Fixes the screen centre at (400, 300), which the camera test uses in its expected
        // values.
        Screen::SetResolution(800, 600, false);
        shared.SetName("Unit");
        shared.SetColor("_Color", Color{0.2f, 0.4f, 0.6f, 1.0f});
        // root (no renderer) -> body (mesh renderer) -> hidden (inactive, mesh renderer)
        //                    -> bone (no renderer)   -> mask (sprite mask)
        root = GameObject::Create("Root");
        body = GameObject::Create("Body", root->transform());
        body->AddComponent<MeshRenderer>()->SetSharedMaterial(&shared);
        hidden = GameObject::Create("Hidden", body->transform());
        hidden->AddComponent<MeshRenderer>()->SetSharedMaterial(&shared);
        hidden->SetActive(false);
        bone = GameObject::Create("Bone", root->transform());
        // The mask gets no material, so it also covers the renderer whose material list has
        // nothing to copy.
        mask = GameObject::Create("Mask", bone->transform())->AddComponent<SpriteMask>();
        // Another object on the same material asset.
        other = GameObject::Create("Other");
        other->AddComponent<MeshRenderer>()->SetSharedMaterial(&shared);
    }
    // Asks for the base type, so the tests need not know which kind of renderer an object carries.
    static Renderer* R(GameObject* go) { return go->GetComponent<Renderer>(); }

    // Declared first, so it is constructed before the material and the object references and
    // destroyed after them.
    ScopedEngine engine_;
    Material shared{"Custom/Unit"};
    Ref<GameObject> root, body, hidden, bone, other;
    SpriteMask* mask = nullptr;
};

// The calls build on each other: each step starts from the colours the previous one left on the
// body's copy, while the shared asset must keep its set-up values throughout.
TEST_F(GameHelperRenderTest, ColoursGoToEachRenderersOwnCopyAndSpareSharers) {
    const Color red{1, 0, 0, 1};
    G::SetRendersColor(root.get(), red, "_Color");
    EXPECT_TRUE(R(body.get())->IsInstance(0));
    EXPECT_EQ(R(body.get())->material()->GetColor("_Color"), red);
    EXPECT_EQ(R(body.get())->material()->name(), "Unit (Instance)");
    EXPECT_EQ(shared.GetColor("_Color"), (Color{0.2f, 0.4f, 0.6f, 1.0f})) << "the asset is untouched";
    EXPECT_FALSE(R(other.get())->IsInstance(0)) << "another object on the asset keeps it";
    EXPECT_FALSE(R(hidden.get())->IsInstance(0)) << "inactive parts of the tree are left alone";
    EXPECT_EQ(mask->sharedMaterial(), nullptr) << "a renderer without a material gets none";

    G::SetRendersAlpha(root.get(), 0.25f, "_Color");
    // Red comes from the earlier call, so (1, 0, 0, 0.25) shows that the alpha call read the
    // copy's present colour and not the asset's.
    EXPECT_EQ(R(body.get())->material()->GetColor("_Color"), (Color{1, 0, 0, 0.25f})) << "alpha only";
    // The ID variants are checked on a property the set-up never wrote, so the values found there
    // can only come from these two calls.
    const int id = Shader::PropertyToID("_Tint");
    G::SetRendersColorByID(root.get(), Color{0, 1, 0, 1}, id);
    G::SetRendersAlphaByID(root.get(), 0.5f, id);
    EXPECT_EQ(R(body.get())->material()->GetColor("_Tint"), (Color{0, 1, 0, 0.5f}));
    // Keeps the address of the copy: a helper that made a fresh instance on each call would fail
    // the pointer comparison below.
    const Material* copy = R(body.get())->material();
    G::SetRendersColor(root.get(), red, "_Color");
    EXPECT_EQ(R(body.get())->material(), copy) << "one copy per renderer, not one per call";

    // A null object is accepted and changes nothing; the asset's alpha is still the 1 from the
    // set-up.
    G::SetRendersColor(nullptr, red, "_Color");
    G::SetRendersAlpha(nullptr, 0, "_Color");
    EXPECT_EQ(shared.GetColor("_Color").a, 1.0f);
}

// The two layer helpers differ at the top of the tree: the first also sets the object passed in,
// although it has no renderer, while the second touches only objects that carry one. That is why
// the root still has 9 after the second call.
TEST_F(GameHelperRenderTest, LayersAndOrdersReachTheRightObjects) {
    G::SetRenderLayer(root.get(), 9);
    EXPECT_EQ(root->layer(), 9) << "obj itself";
    EXPECT_EQ(body->layer(), 9) << "a renderer's object";
    EXPECT_EQ(mask->gameObject()->layer(), 9) << "sprite masks are renderers";
    EXPECT_EQ(bone->layer(), 0) << "objects without renderers keep theirs";
    EXPECT_EQ(hidden->layer(), 0) << "inactive renderers are not in the tree";

    G::SetLayerSortingOrder(root.get(), 4, 12);
    EXPECT_EQ(root->layer(), 9) << "only renderers' objects";
    EXPECT_EQ(body->layer(), 4);
    EXPECT_EQ(R(body.get())->sortingOrder(), 12);
    EXPECT_EQ(mask->sortingOrder(), 12);
    // This variant changes the order alone, so the body must keep layer 4 from the call before.
    G::SetRenderSortingOrder(root.get(), -3);
    EXPECT_EQ(R(body.get())->sortingOrder(), -3);
    EXPECT_EQ(body->layer(), 4);
    EXPECT_EQ(R(other.get())->sortingOrder(), 0);
    // Null objects must pass without a crash; there is no result to compare.
    G::SetRenderLayer(nullptr, 3);
    G::SetLayerSortingOrder(nullptr, 3, 3);
}

TEST_F(GameHelperRenderTest, SpriteMaskRangesTurnCustomOnAndSetWhatIsGiven) {
    struct Case {
        const char* op;
        int frontLayer, frontOrder, backLayer, backOrder;
    };
    // Expected values after each operation, in an order that matters. The "orders" row expects the
    // layers 7 and 7 written by hand in the loop, and the "layers" row expects the orders 1 and 2
    // left by "orders".
    const Case cases[] = {{"both", 2, 5, 3, -5}, {"orders", 7, 1, 7, 2}, {"layers", 4, 1, 6, 2}};
    // Each op runs on the state the previous one left, so untouched values show.
    for (const Case& c : cases) {
        // Switched off before each operation, so every one of them has to turn the custom range on
        // itself.
        mask->isCustomRangeActive = false;
        if (std::string(c.op) == "both") G::SetSpriteMaskLayerSortingOrder(root.get(), 2, 5, 3, -5);
        if (std::string(c.op) == "orders") {
            // Both layers get a value that no helper call here passes, so a change to them by the
            // orders-only call would show.
            mask->frontSortingLayerID = mask->backSortingLayerID = 7;
            G::SetSpriteMaskSortingOrder(root.get(), 1, 2);
        }
        if (std::string(c.op) == "layers") G::SetSpriteMaskLayer(root.get(), 4, 6);
        EXPECT_TRUE(mask->isCustomRangeActive) << c.op;
        EXPECT_EQ(mask->frontSortingLayerID, c.frontLayer) << c.op;
        EXPECT_EQ(mask->frontSortingOrder, c.frontOrder) << c.op;
        EXPECT_EQ(mask->backSortingLayerID, c.backLayer) << c.op;
        EXPECT_EQ(mask->backSortingOrder, c.backOrder) << c.op;
    }
}

// Follows a second material through its life on the body's renderer: added as a copy, filled with
// the animation values of the first material, then removed again.
TEST_F(GameHelperRenderTest, ShadowMaterialTakesTheBakedAnimationValuesAndGoesAgain) {
    // These three values go on the shared material before the shadow is added, because the call
    // reads them from the body's material at that moment.
    shared.SetTextureRef("_AnimMap", AssetRef{"Assets/Units/Walk.png", {}});
    shared.SetInt("_AllFrameCount", 48);
    shared.SetFloat("_PerFrameTime", 0.033f);
    Material shadow("Custom/Shadow");
    shadow.SetName("Shadow");
    shadow.SetColor("_Color", Color{0, 0, 0, 0.5f});
    G::AddShadowMaterial(root.get(), &shadow);
    Renderer* r = R(body.get());
    // Slot 0 holds the body's own material and slot 1 the shadow. Both must be instances, or the
    // values written for this renderer would land in assets that others use.
    ASSERT_EQ(r->sharedMaterials().size(), 2u);
    EXPECT_TRUE(r->IsInstance(0));
    EXPECT_TRUE(r->IsInstance(1));
    Material* second = r->sharedMaterials()[1].get();
    EXPECT_EQ(second->name(), "Shadow (Instance)");
    ASSERT_NE(second->GetTextureRef("_AnimMap"), nullptr);
    EXPECT_EQ(second->GetTextureRef("_AnimMap")->path, "Assets/Units/Walk.png");
    EXPECT_EQ(second->GetInt("_AllFrameCount"), 48);
    EXPECT_FLOAT_EQ(second->GetFloat("_PerFrameTime"), 0.033f);
    EXPECT_EQ(second->GetColor("_Color"), (Color{0, 0, 0, 0.5f})) << "the shadow keeps its own values";
    EXPECT_EQ(shadow.GetTextureRef("_AnimMap"), nullptr) << "the shadow asset is untouched";
    EXPECT_EQ(r->sharedMaterials()[0]->GetInt("_AllFrameCount"), 48);

    // Removal leaves the first material with its values, and the object outside the tree has one
    // material as before.
    G::RemoveExMaterial(root.get());
    ASSERT_EQ(r->sharedMaterials().size(), 1u);
    EXPECT_EQ(r->sharedMaterials()[0]->GetInt("_AllFrameCount"), 48);
    EXPECT_EQ(R(other.get())->sharedMaterials().size(), 1u);
    G::AddShadowMaterial(nullptr, &shadow);
    // The only renderer below the bone is a sprite mask, which this helper does not count.
    G::RemoveExMaterial(bone.get());  // no mesh renderer: nothing
    EXPECT_EQ(r->sharedMaterials().size(), 1u);
}

TEST_F(GameHelperRenderTest, WorldPointsReachInterfaceRectanglesThroughBothCameras) {
    Ref<GameObject> eye = GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    Camera* world = eye->AddComponent<Camera>();
    // From (0, 10, -10), tilted down by 45 degrees, the camera looks at the origin. The point (2,
    // 0, 3) therefore lands off centre on both axes, so a swapped or dropped axis would show.
    world->transform()->SetPositionAndRotation({0, 10, -10}, Quaternion::Euler(45, 0, 0));
    const Vector3 unit{2, 0, 3};
    const Vector3 screen = G::WorldToScreenPoint(world, unit);
    EXPECT_EQ(screen, world->WorldToScreenPoint(unit));
    EXPECT_EQ(G::WorldToScreenPoint(nullptr, unit), Vector3{});

    // The canvas object is created with a RectTransform as its transform, since the conversion
    // gives a point local to a rectangle.
    Ref<GameObject> ui = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
    Canvas* canvas = ui->AddComponent<Canvas>();
    canvas->SetScaleFactor(2.0f);
    // The canvas is laid out by hand because no frame runs here; the conversion relies on its
    // current scale and position.
    Canvas::ForceUpdateCanvases();
    // The canvas's pivot is the screen's centre; a canvas unit is two pixels.
    const Vector2 overlay = G::TranslatePointFromWorldToUI(nullptr, world, ui->transform(), unit);
    EXPECT_NEAR(overlay.x, (screen.x - 400.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(overlay.y, (screen.y - 300.0f) / 2.0f, 1e-3f);

    Ref<GameObject> uiEye = GameObject::Create("UICamera");
    Camera* uiCamera = uiEye->AddComponent<Camera>();
    uiCamera->orthographic = true;
    // Placed far from the world camera, so using the wrong camera for either half of the
    // conversion would move the result far outside the tolerance.
    uiCamera->transform()->SetPosition({500, 0, 0});
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(uiCamera);
    Canvas::ForceUpdateCanvases();
    const Vector2 seen = G::TranslatePointFromWorldToUI(uiCamera, world, ui->transform(), unit);
    EXPECT_NEAR(seen.x, overlay.x, 1e-2f) << "a camera canvas gives the overlay's local point";
    EXPECT_NEAR(seen.y, overlay.y, 1e-2f);
    // Without a world camera, as with a target that is no rectangle, the result is the zero vector
    // and no error.
    EXPECT_EQ(G::TranslatePointFromWorldToUI(uiCamera, nullptr, ui->transform(), unit), Vector2{});
    EXPECT_EQ(G::TranslatePointFromWorldToUI(uiCamera, world, eye->transform(), unit), Vector2{})
        << "a plain Transform is no rectangle";
}

} // namespace
