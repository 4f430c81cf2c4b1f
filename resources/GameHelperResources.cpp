/*
 * Hooks a callback to an object's destruction by finding or adding its ResourceNode and passing
 * the callback on; null input is ignored.
 */
#include "resources/GameHelperResources.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "resources/ResourceNode.h"

void GameHelperResources::AddDestoryCall(engine::Transform* t, const engine::Callback<>& call) {
    if (!t) return;
    engine::GameObject* go = t->gameObject();
    if (!go) return;
    ResourceNode* node = go->GetComponent<ResourceNode>();
    if (!node) node = go->AddComponent<ResourceNode>();
    if (node) node->AddDestroyCall(call);
}
