#pragma once
// Authored data of a scene object (sizes, level-of-detail settings, identity); no behaviour.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class SceneObjectInfo : public engine::Component {
    ENGINE_OBJECT(SceneObjectInfo, engine::Component)

    engine::Vector2 size{};
    engine::Vector3 baseScale{1.0f, 1.0f, 1.0f};
    float lodScale = 1.0f;
    std::string assetPath;
    int buildingType = 0;
    int lodType = 0;
    int id = 0;
    // Any value the tools attach; not read from scene-object files.
    engine::Value appendix;
};
