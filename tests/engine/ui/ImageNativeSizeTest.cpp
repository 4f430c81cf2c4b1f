/*
 * Checks that SetNativeSize gives an image's rectangle the size of its sprite, converted to canvas
 * units, and leaves the rectangle alone when there is no live sprite. The fixture puts one image
 * under a canvas with anchors stretched horizontally, so that a test can see whether they were
 * collapsed. Each case then sets the sprite's and the canvas's density before asking for the
 * native size.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace {

class ImageNativeSize : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        RegisterUITypes();
        canvasObject = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        canvas = canvasObject->AddComponent<Canvas>();
        Ref<GameObject> go = GameObject::Create("Icon", canvasObject->transform(), &RectTransform::StaticType());
        image = go->AddComponent<Image>();
        rt = image->rectTransform();
        rt->SetAnchorMin({0.2f, 0.5f});
        rt->SetAnchorMax({0.8f, 0.5f});
        rt->SetSizeDelta({10, 10});
    }
    void TearDown() override {
        // The icon was created under the canvas object, so it goes with it.
        Object::DestroyImmediate(canvasObject.get());
        Screen::Reset();
    }

    // A fixture member, so it outlives the sprites that the tests create from its address.
    Texture2D texture{64, 32};
    Ref<GameObject> canvasObject;
    Canvas* canvas = nullptr;
    Image* image = nullptr;
    RectTransform* rt = nullptr;
};

}  // namespace

TEST_F(ImageNativeSize, SizesTheRectangleToTheSpriteInCanvasUnits) {
    struct Case {
        float spritePixelsPerUnit, referencePixelsPerUnit;
        Vector2 size;
    };
    const Case cases[] = {
        {100, 100, {48, 24}},  // one sprite pixel is one canvas unit
        {100, 50, {24, 12}},   // a sprite of twice the canvas's density is half as large
        {200, 100, {24, 12}},
        {50, 100, {96, 48}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Sprite> sprite = Sprite::Create(&texture, {8, 4, 48, 24}, {0.5f, 0.5f}, c.spritePixelsPerUnit);
        canvas->SetReferencePixelsPerUnit(c.referencePixelsPerUnit);
        image->SetSprite(AssetRef{"Assets/UI/icon.png", Ref<Object>(sprite.get())});
        // The sprite's size is divided by this ratio. For 200 over 100 it is 2, so 48 x 24 pixels
        // become 24 x 12 units; for 50 over 100 it is 0.5 and they become 96 x 48.
        EXPECT_FLOAT_EQ(image->pixelsPerUnit(), c.spritePixelsPerUnit / c.referencePixelsPerUnit);
        // The previous case collapsed the anchors, so they are stretched again to give this case
        // something to collapse.
        rt->SetAnchorMax({0.8f, 0.5f});
        unsigned before = image->dirtyVersion();
        image->SetNativeSize();
        EXPECT_EQ(rt->anchorMax(), rt->anchorMin());
        EXPECT_EQ(rt->sizeDelta(), c.size);
        // Once the anchors meet, sizeDelta alone decides the size, so the rectangle has to agree
        // with it.
        EXPECT_EQ(rt->rect().width, c.size.x);
        EXPECT_GT(image->dirtyVersion(), before);
        // The sprite dies at the end of this pass, so the image lets go of it first.
        image->SetSprite(AssetRef{});
    }
}

TEST_F(ImageNativeSize, WithoutASpriteNothingChanges) {
    image->SetSprite(AssetRef{"Assets/UI/missing.png", {}});  // a path that resolved to nothing
    image->SetNativeSize();
    EXPECT_EQ(rt->sizeDelta(), (Vector2{10, 10}));
    EXPECT_EQ(rt->anchorMax(), (Vector2{0.8f, 0.5f}));
    EXPECT_FLOAT_EQ(image->pixelsPerUnit(), 1.0f);

    // A sprite destroyed meanwhile counts as none.
    auto sprite = Sprite::Create(&texture, {0, 0, 64, 32}, {0.5f, 0.5f});
    image->SetSprite(AssetRef{"", Ref<Object>(sprite.get())});
    // The image still holds its Ref here. The rectangle must stay 10 x 10 and not take the size of
    // the destroyed sprite.
    sprite.reset();
    image->SetNativeSize();
    EXPECT_EQ(rt->sizeDelta(), (Vector2{10, 10}));
}
