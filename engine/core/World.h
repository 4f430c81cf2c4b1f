#pragma once
// The state of one running game world, held by type: the frame schedule, the frame driver's
// own state, and the services later subsystems bring (physics, navigation and crowd,
// animators, particles, the audio mixer, timeline directors). New world state hangs off a
// World, never off a new process-wide static, so a test drops all of it with one scope.
//
// The frame driver owns the world frames run in (World::Current()); FrameDriver::Shutdown and
// FrameDriver::Reset drop its services. A ScopedWorld puts a fresh world in place for a scope.
// Main thread only, like the objects themselves.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() { Clear(); }

    // The world frames run in: the innermost ScopedWorld's, else the frame driver's.
    static World& Current();

    // The service of type T, made on first use (T needs a default constructor) and destroyed
    // with the world.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        // Made before it is listed: a constructor may ask for the services it needs.
        auto made = std::make_unique<T>();
        T* raw = made.get();
        services_.push_back(Service{Key<T>(), made.release(), [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }
    // The service of type T, or null when the world has none yet.
    template <class T>
    T* Find() const {
        for (const Service& s : services_)
            if (s.key == Key<T>()) return static_cast<T*>(s.object);
        return nullptr;
    }

    // Destroys every service, the newest first (later services may use earlier ones).
    void Clear();
    std::size_t serviceCount() const { return services_.size(); }

private:
    friend class ScopedWorld;
    struct Service {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    template <class T>
    static const void* Key() {
        static const char key = 0;  // one address per type
        return &key;
    }
    std::vector<Service> services_;
    static World* scoped_;
};

// A fresh world for the scope (tests); the previous one is current again afterwards. Scopes
// nest and end in reverse order.
class ScopedWorld {
public:
    ScopedWorld();
    ~ScopedWorld();
    ScopedWorld(const ScopedWorld&) = delete;
    ScopedWorld& operator=(const ScopedWorld&) = delete;
    World& world() { return world_; }

private:
    World world_;
    World* previous_;
};

} // namespace engine
