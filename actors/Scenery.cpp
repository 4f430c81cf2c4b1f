/*
 * Components of a level scene that hook into the engine's callbacks, plus the registration of
 * their types. Awake looks up what sits on the same object, Start measures the screen in pixels,
 * and Update compares projected world positions with that rectangle. The rectangle is taken once
 * in Start and is not refreshed by Update. The nav-mesh parts work differently: one hands over its
 * data during Awake, the other does nothing until Set, Show or Hide is called.
 */
#include "actors/Scenery.h"

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "resources/ResourceHelper.h"

using engine::Vector3;

namespace {
// Where a particle is in the world, whatever space the system simulates in.
Vector3 WorldOf(const engine::ParticleSystem& ps, const engine::Particle& p) {
    // Particles simulated in world space already hold world positions; for other spaces the
    // position is taken as relative to the system's own transform.
    if (ps.main.simulationSpace == engine::ParticleSystemSimulationSpace::World) return p.position;
    return ps.transform()->TransformPoint(p.position);
}
bool Inside(const engine::Rect& r, Vector3 screen) {
    // Lower edges count as inside and upper edges as outside. The depth in screen.z is not looked
    // at.
    return screen.x >= r.xMin() && screen.x < r.xMax() && screen.y >= r.yMin() && screen.y < r.yMax();
}
}  // namespace

const engine::TypeInfo& NavmeshDataRegister::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<NavmeshDataRegister, engine::Behaviour>("NavmeshDataRegister")
                                              .Field("navmeshAssetPath", &NavmeshDataRegister::navmeshAssetPath);
    return type;
}

void NavmeshDataRegister::Awake() {
    engine::NavMeshSurface* surface = GetComponent<engine::NavMeshSurface>();
    if (!surface || navmeshAssetPath.empty()) return;
    // A missing surface, an empty path or a failed load leaves the surface as it was, without a
    // message from here.
    auto* data = ResourceHelper::GetInstance()->Load<engine::NavMeshData>(navmeshAssetPath);
    if (!data) return;
    surface->SetNavMeshData(engine::AssetRef{navmeshAssetPath, engine::Ref<engine::Object>(data)});
}

const engine::TypeInfo& NavMeshBoxObstacle::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<NavMeshBoxObstacle, engine::Behaviour>("NavMeshBoxObstacle");
    return type;
}

void NavMeshBoxObstacle::Set(Vector3 size) {
    // Shape, carving and the re-enabling are done on the first call only; later calls just change
    // the size.
    if (!m_navMeshObstacle) {
        engine::NavMeshObstacle* o = GetComponent<engine::NavMeshObstacle>();
        if (!o) o = gameObject()->AddComponent<engine::NavMeshObstacle>();
        o->shape = static_cast<int>(engine::NavMeshObstacleShape::Box);
        // Carving is what makes agents path around it; it joins the mesh when (re)enabled.
        o->carving = true;
        if (o->enabled()) {
            o->SetEnabled(false);
            o->SetEnabled(true);
        }
        m_navMeshObstacle = engine::Ref<engine::NavMeshObstacle>(o);
    }
    m_navMeshObstacle->size = size;
}

void NavMeshBoxObstacle::Show() { gameObject()->SetActive(true); }
void NavMeshBoxObstacle::Hide() { gameObject()->SetActive(false); }

const engine::TypeInfo& BirdController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<BirdController, engine::Behaviour>("BirdController");
    return type;
}

void BirdController::Awake() { _ps = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>()); }

void BirdController::Start() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // The middle quarter of the screen in each direction: at 1920x1080 it spans x 720 to 1200 and
    // y 405 to 675.
    _screenRect = engine::Rect{static_cast<float>(w * 3 / 8), static_cast<float>(h * 3 / 8), w / 4.0f, h / 4.0f};
}

void BirdController::Update() {
    engine::Camera* cam = engine::Camera::main();
    engine::ParticleSystem* ps = _ps.get();
    // A missing camera or particle system only postpones the check to the next frame. Once
    // isHasPlay is set, the effect is not started again from here.
    if (!cam || !ps || isHasPlay) return;
    if (!Inside(_screenRect, cam->WorldToScreenPoint(transform()->position()))) return;
    isHasPlay = true;
    ps->Clear();
    ps->Play();
}

const engine::TypeInfo& CloudController::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<CloudController, engine::Behaviour>("CloudController")
                                              .Field("fadeDistance", &CloudController::fadeDistance)
                                              .Field("fadeTime", &CloudController::fadeTime);
    return type;
}

void CloudController::Awake() { _emitter = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>()); }

void CloudController::Start() {
    screenRect = engine::Rect{0.0f, 0.0f, engine::Screen::width() + 100.0f, engine::Screen::height() + 100.0f};
}

void CloudController::Update() {
    engine::Camera* cam = engine::Camera::main();
    engine::ParticleSystem* ps = _emitter.get();
    if (!cam || !ps) return;
    const std::size_t cap = static_cast<std::size_t>(std::max(ps->main.maxParticles, 0));
    // The buffer only grows, so a steady particle limit costs no allocation per frame.
    if (particles.size() < cap) particles.resize(cap);
    const int n = ps->GetParticles(particles);
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        engine::Particle& p = particles[static_cast<std::size_t>(i)];
        // Shortening the lifetime is what starts the fade. A particle with 9 seconds left that is
        // outside gets fadeTime, 2 by default; on later frames it has no more than that left, so
        // the test skips it and it can run out instead of being held at 2.
        if (p.remainingLifetime > fadeTime && !Inside(screenRect, cam->WorldToScreenPoint(WorldOf(*ps, p)))) {
            p.remainingLifetime = fadeTime;
            changed = true;
        }
    }
    // GetParticles filled a copy, so the changes take effect only when written back; frames
    // without a change skip that.
    if (changed) ps->SetParticles(std::span<const engine::Particle>(particles.data(), static_cast<std::size_t>(n)), n);
}

void RegisterSceneryTypes() {
    // StaticType builds its record on the first call, so calling it here makes the types known
    // before a scene needs them.
    NavmeshDataRegister::StaticType();
    NavMeshBoxObstacle::StaticType();
    BirdController::StaticType();
    CloudController::StaticType();
}
