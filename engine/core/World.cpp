#include "engine/core/World.h"

namespace engine {

World* World::scoped_ = nullptr;

World& World::Current() {
    if (scoped_) return *scoped_;
    // Never destroyed: objects torn down by static destructors may still look for services.
    static World* root = new World();
    return *root;
}

void World::Clear() {
    // One at a time: a destructor may still find (or even make) services of this world.
    while (!services_.empty()) {
        Service s = services_.back();
        services_.pop_back();
        s.destroy(s.object);
    }
}

ScopedWorld::ScopedWorld() : previous_(World::scoped_) { World::scoped_ = &world_; }

ScopedWorld::~ScopedWorld() {
    world_.Clear();  // while still current, so the services' destructors see their own world
    World::scoped_ = previous_;
}

} // namespace engine
