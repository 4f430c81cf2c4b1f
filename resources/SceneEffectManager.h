#pragma once
// Shows only the scene effects near a point: the direct children of "Model/effect".
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

class SceneEffectManager {
public:
    struct Entry {
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<engine::Transform> transform;
    };
    static inline float hideObjectDistance = 30.0f;
    static inline std::vector<Entry> objects;

    static void Reset();
    // Active exactly when strictly closer than hideObjectDistance to `center`.
    static void RefreshByCenterPos(const engine::Vector3& center);
};
