#pragma once
// GameHelper's rendering order and colour operations and its camera conversions. Scripts
// reach them on the one GameHelper table. "The tree" of an object is the object and its active
// descendants; a null object does nothing. Colours change each renderer's own material copy
// (renderer.material), so objects sharing the asset keep theirs.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

struct lua_State;

namespace engine {
class Camera;
class GameObject;
class Material;
class Transform;
}

class GameHelperRender {
public:
    static void SetLayerSortingOrder(engine::GameObject* obj, int layer, int sortingOrder);
    static void SetRenderSortingOrder(engine::GameObject* obj, int sortingOrder);
    // `obj` itself and each renderer's object.
    static void SetRenderLayer(engine::GameObject* obj, int layer);
    // Each sprite mask in the tree: custom range on, then the values given.
    static void SetSpriteMaskLayerSortingOrder(engine::GameObject* obj, int frontSortingLayerID, int frontSortingOrder,
                                               int backSortingLayerID, int backSortingOrder);
    static void SetSpriteMaskSortingOrder(engine::GameObject* obj, int frontSortingOrder, int backSortingOrder);
    static void SetSpriteMaskLayer(engine::GameObject* obj, int frontSortingLayerID, int backSortingLayerID);
    static void SetRendersColor(engine::GameObject* obj, const engine::Color& color, const std::string& property);
    static void SetRendersColorByID(engine::GameObject* obj, const engine::Color& color, int propertyId);
    // Keeps each material's colour and replaces its alpha.
    static void SetRendersAlpha(engine::GameObject* obj, float alpha, const std::string& property);
    static void SetRendersAlphaByID(engine::GameObject* obj, float alpha, int propertyId);
    static void SetShaderGlobalFloat(const std::string& name, float value);
    static void SetShaderGlobalFloatByID(int id, float value);
    // On the first mesh renderer of the tree: materials = [its shared material, shadowMat], then
    // the second copy takes "_AnimMap", "_AllFrameCount" and "_PerFrameTime" from the first.
    static void AddShadowMaterial(engine::GameObject* go, engine::Material* shadowMat);
    // On the first mesh renderer of the tree: materials = [its shared material].
    static void RemoveExMaterial(engine::GameObject* go);

    // The camera's screen point (z = depth); zero without a camera.
    static engine::Vector3 WorldToScreenPoint(engine::Camera* camera, const engine::Vector3& pos);
    // World point -> screen point through cameraOfWorld -> local point of the rectangle
    // `parent` as cameraOfUI sees it (null: an overlay canvas). Zero when the point misses.
    static engine::Vector2 TranslatePointFromWorldToUI(engine::Camera* cameraOfUI, engine::Camera* cameraOfWorld,
                                                       engine::Transform* parent, const engine::Vector3& worldPoint);
};

// Adds the operations above to the GameHelper table.
void BindGameHelperRender(lua_State* L);
