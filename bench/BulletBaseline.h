#pragma once
// Plain Bullet scenes the engine's queries are measured against: a collision world of equal
// spheres, the all-hit sweep callback and a contact counter.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace benchbullet {

struct AllHits : btCollisionWorld::ConvexResultCallback {
    int n = 0;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
        ++n;
        return m_closestHitFraction;
    }
};

// Contact points at or inside the surface (one object may give several).
struct Contacts : btCollisionWorld::ContactResultCallback {
    int n = 0;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) ++n;
        return 0;
    }
};

struct SphereWorld {
    explicit SphereWorld(const std::vector<btVector3>& positions, float radius = 0.5f) : sphere(radius) {
        for (const auto& p : positions) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&sphere);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
    }
    ~SphereWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    SphereWorld(const SphereWorld&) = delete;
    SphereWorld& operator=(const SphereWorld&) = delete;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btSphereShape sphere;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

}  // namespace benchbullet
