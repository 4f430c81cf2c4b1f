#pragma once
// Components level scenes carry: the level's nav-mesh data attached to its surface, a box
// obstacle shown and hidden by scripts, birds that take off once they come into view and
// clouds that fade out when they drift off the screen.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Rect.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/ParticleSystem.h"

class NavmeshDataRegister : public engine::Behaviour {
    ENGINE_OBJECT(NavmeshDataRegister, engine::Behaviour)
    std::string navmeshAssetPath;
    // With a surface on the object and a path: the data loaded and given to the surface.
    void Awake() override;
};

class NavMeshBoxObstacle : public engine::Behaviour {
    ENGINE_OBJECT(NavMeshBoxObstacle, engine::Behaviour)
    engine::Ref<engine::NavMeshObstacle> m_navMeshObstacle;
    // Takes (or adds) the object's obstacle on first use, box-shaped and carving.
    void Set(engine::Vector3 size);
    void Show();
    void Hide();
};

class BirdController : public engine::Behaviour {
    ENGINE_OBJECT(BirdController, engine::Behaviour)
    engine::Ref<engine::ParticleSystem> _ps;
    engine::Rect _screenRect;
    bool isHasPlay = false;
    void Awake() override;
    void Start() override;
    void Update() override;
};

class CloudController : public engine::Behaviour {
    ENGINE_OBJECT(CloudController, engine::Behaviour)
    engine::Ref<engine::ParticleSystem> _emitter;
    float fadeDistance = 100.0f;  // kept, not used
    float fadeTime = 2.0f;
    engine::Rect screenRect;
    std::vector<engine::Particle> particles;
    void Awake() override;
    void Start() override;
    void Update() override;
};

void RegisterSceneryTypes();
