#pragma once
// Assets that scripts make at run time (Material.New, Texture2D.New, Mesh.New) belong to the
// world: they live until it ends (or until destroyed), like assets nobody unloads.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

class CreatedAssets {
public:
    template <class T>
    static T* Keep(std::unique_ptr<T> object) {
        T* raw = object.get();
        if (raw) World::Current().Get<CreatedAssets>().objects_.push_back(std::move(object));
        return raw;
    }

private:
    std::vector<std::unique_ptr<Object>> objects_;
};

} // namespace engine
