#pragma once
// A name -> scene object directory filled from authored data when the component wakes;
// one map shared by every instance. Authored as two parallel lists, "names" and "gos".
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SceneObjectGatherer : public engine::Behaviour {
    ENGINE_OBJECT(SceneObjectGatherer, engine::Behaviour)

    struct Entry {
        std::string name;
        engine::Ref<engine::GameObject> go;
    };
    std::vector<std::string> names;
    std::vector<engine::Ref<engine::GameObject>> gos;
    // The authored entries, pairing names[i] with gos[i].
    std::vector<Entry> objects() const;

    static engine::GameObject* GetObject(const std::string& name);
    static void Clear() { Map().clear(); }

    void Awake() override;

private:
    static std::unordered_map<std::string, engine::Ref<engine::GameObject>>& Map();
};
