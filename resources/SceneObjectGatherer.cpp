/*
 * Publishes authored scene objects under their names for lookup from anywhere. Awake pairs the two
 * lists through objects() and refills the shared map, which GetObject then reads.
 */
#include "resources/SceneObjectGatherer.h"

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

const engine::TypeInfo& SceneObjectGatherer::StaticType() {
    static const engine::TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = engine::TypeInfo::Build<SceneObjectGatherer, engine::Behaviour>("SceneObjectGatherer");
        b.Field("names", &SceneObjectGatherer::names).Field("gos", &SceneObjectGatherer::gos);
        return std::move(b).Done();
    }();
    return type;
}

std::unordered_map<std::string, engine::Ref<engine::GameObject>>& SceneObjectGatherer::Map() {
    // Allocated once and never deleted, so the map stays usable while other static objects are
    // being destroyed.
    static auto* map = new std::unordered_map<std::string, engine::Ref<engine::GameObject>>();
    return *map;
}

std::vector<SceneObjectGatherer::Entry> SceneObjectGatherer::objects() const {
    std::vector<Entry> out;
    // The names list sets the length: three names with two objects give a third entry holding
    // null, and surplus objects are ignored.
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back({names[i], i < gos.size() ? gos[i] : nullptr});
    return out;
}

engine::GameObject* SceneObjectGatherer::GetObject(const std::string& name) {
    auto it = Map().find(name);
    return it == Map().end() ? nullptr : it->second.get();
}

void SceneObjectGatherer::Awake() {
    auto& map = Map();
    // The component that wakes last replaces the whole directory.
    map.clear();
    for (const auto& e : objects()) {
        // Null entries are skipped before insertion, so they cannot collide with a later entry of
        // the same name.
        if (!e.go) continue;
        if (!map.emplace(e.name, e.go).second) {
            // As a duplicate key would abort the filling: later entries are not added.
            engine::Debug::LogError("SceneObjectGatherer: An item with the same key has already been added. Key: " + e.name);
            return;
        }
    }
}
