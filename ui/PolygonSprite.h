#pragma once
// PolygonSprite: an image that draws its sprite's own polygon mesh (the outline the sprite was
// authored with) stretched over the rectangle, instead of the sprite's quad, so transparent
// corners cost no pixels and hit shapes follow the art. Screens carry it from their scene
// files; scripts see it as a grey-able image (UIExpand.GrayImage), with no operations of its own.
#include "ui/UIColorEffects.h"

namespace engine {
class Sprite;
}

class PolygonSprite : public UIExpand::GrayImage {
    ENGINE_OBJECT(PolygonSprite, UIExpand::GrayImage)

    void OnPopulateMesh(engine::VertexHelper& vh) override;
    // Without a sprite, or with a sprite whose mesh has no area, it fills like a plain image.
    bool FillsOwnMesh() const override { return PolygonOf() != nullptr; }
    engine::Object* mainTexture() const override;

private:
    // The sprite when its mesh can be drawn: vertices, triangles and bounds of some size.
    const engine::Sprite* PolygonOf() const;
};
