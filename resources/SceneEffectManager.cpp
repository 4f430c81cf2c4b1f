/*
 * Keeps a list of the effect objects under one scene node and switches them on or off by distance.
 * Reset must run after a scene change to collect the children again; RefreshByCenterPos then works
 * on that shared list.
 */
#include "resources/SceneEffectManager.h"

void SceneEffectManager::Reset() {
    objects.clear();
    engine::GameObject* root = engine::GameObject::Find("Model/effect");
    if (!root) return;
    engine::Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        objects.push_back({engine::Ref<engine::GameObject>(child->gameObject()), engine::Ref<engine::Transform>(child)});
    }
}

void SceneEffectManager::RefreshByCenterPos(const engine::Vector3& center) {
    // Squared distances are compared, which saves a root: with 30 the limit is 900.
    const float limit = hideObjectDistance * hideObjectDistance;
    for (const auto& e : objects) {
        engine::GameObject* go = e.gameObject.get();
        engine::Transform* t = e.transform.get();
        // Entries whose object has gone are skipped until the next Reset.
        if (!go || !t) continue;
        engine::Vector3 d = t->position() - center;
        bool active = d.x * d.x + d.y * d.y + d.z * d.z < limit;
        if (go->activeSelf() != active) go->SetActive(active);
    }
}
