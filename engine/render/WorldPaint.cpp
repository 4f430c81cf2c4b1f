/*
 * Paints a top-down view of the world, using world x and z as the flat plane. The caller can first
 * ask for the extent, build a mapping from it, and pass that mapping to the painter. Both use the
 * same navigation triangles and collider outlines, so the extent covers what those two contribute;
 * agent rings are not counted in it. Nothing is kept between calls.
 */
#include "engine/render/WorldPaint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/CanvasOrder.h"

namespace engine {

namespace {

Color AreaColor(int area) {
    switch (area) {
    case 2: return {0.85f, 0.75f, 0.2f, 0.45f};   // Jump
    case 3: return {0.55f, 0.45f, 0.4f, 0.6f};    // Wall
    default: return {0.2f, 0.55f, 0.35f, 0.45f};  // Walkable
    }
}

// Blends a triangle given in picture coordinates (the pixel centres inside it).
void FillTriangle(RenderImage& image, Vector2 a, Vector2 b, Vector2 c, Color color) {
    // Twice the signed area of the triangle p, q, (x, y); the sign tells on which side of the line
    // the point lies.
    auto edge = [](Vector2 p, Vector2 q, float x, float y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    const float area = edge(a, b, c.x, c.y);
    // Flat triangles are dropped before the division below, and so are those whose area is not
    // finite.
    if (area == 0.0f || !std::isfinite(area)) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(image.width() - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(image.height() - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Dividing by the signed area makes inside weights positive for either winding. For
            // (0,0), (4,0), (0,4) the area value is 16, and the centre (0.5, 0.5) gives 12/16,
            // 2/16 and 2/16, which add up to 1.
            const float w0 = edge(b, c, px, py) / area, w1 = edge(c, a, px, py) / area, w2 = edge(a, b, px, py) / area;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) image.BlendPixel(x, y, color);
        }
}

// The agents standing on the mesh.
void CollectAgents(GameObject* go, std::vector<const NavMeshAgent*>& out) {
    // An inactive object ends the walk here, so its children are not visited either.
    if (!go || !go->activeInHierarchy()) return;
    for (const NavMeshAgent* a : go->GetComponents<NavMeshAgent>())
        if (a->isRunning() && a->isOnNavMesh()) out.push_back(a);
    Transform* t = go->transform();
    for (int i = 0, n = t->childCount(); i < n; ++i) CollectAgents(t->GetChild(i)->gameObject(), out);
}

std::vector<const NavMeshAgent*> NavAgents() {
    std::vector<const NavMeshAgent*> out;
    for (GameObject* go : LoadedSceneRoots()) CollectAgents(go, out);
    return out;
}

std::vector<Collider*> RunningColliders() {
    // A world without physics gives an empty list, so the rest of the picture can still be
    // painted.
    PhysicsWorld* physics = World::Current().Find<PhysicsWorld>();
    if (!physics) return {};
    std::vector<Collider*> out;
    for (Collider* c : physics->Colliders())
        if (!c->is2D()) out.push_back(c);
    return out;
}

// The collider's outline from above: a box's turned rectangle, otherwise its bounds' one.
std::array<Vector2, 4> Footprint(const Collider& c) {
    std::array<Vector2, 4> out;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const Transform* t = box->transform();
        const ColliderShape s = box->Shape(t->lossyScale());
        // The signs walk round the rectangle, so joining each corner to the next draws its sides
        // and not its diagonals.
        const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            // The corners are taken at the box's middle height. Scale is already in the shape, so
            // only rotation and position are applied; a tilted box shows its middle slice seen
            // from above.
            Vector3 local{s.center.x + sx[i] * s.halfExtents.x, s.center.y, s.center.z + sz[i] * s.halfExtents.z};
            Vector3 w = t->position() + t->rotation() * local;
            out[static_cast<std::size_t>(i)] = {w.x, w.z};
        }
        return out;
    }
    const Bounds b = c.bounds();
    out = {Vector2{b.min().x, b.min().z}, Vector2{b.max().x, b.min().z}, Vector2{b.max().x, b.max().z},
           Vector2{b.min().x, b.max().z}};
    return out;
}

// The first finite point sets both corners, so the values passed in at the start do not matter.
// Points that are not finite are skipped, as they would spoil the range.
void Grow(Vector2& min, Vector2& max, Vector2 p, bool& any) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!any) {
        min = max = p;
        any = true;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
}

}  // namespace

// Returns false when there was no finite point, and then min and max are left untouched.
bool WorldPaintExtent(Vector2& min, Vector2& max) {
    bool any = false;
    for (Vector3 v : NavMesh::CalculateTriangulation().vertices) Grow(min, max, {v.x, v.z}, any);
    for (const Collider* c : RunningColliders())
        for (Vector2 v : Footprint(*c)) Grow(min, max, v, any);
    return any;
}

// Later layers cover earlier ones: mesh first, then colliders, then agents, so the rings stay
// visible on top.
void PaintWorld(RenderImage& image, const std::function<Vector2(Vector2)>& toScreen) {
    const NavMeshTriangulation mesh = NavMesh::CalculateTriangulation();
    for (std::size_t t = 0; t < mesh.areas.size(); ++t) {
        Vector2 p[3];
        for (std::size_t k = 0; k < 3; ++k) {
            // Triangle t uses the three indices from t * 3, and its area type is entry t of
            // `areas`.
            const Vector3 v = mesh.vertices[static_cast<std::size_t>(mesh.indices[t * 3 + k])];
            p[k] = toScreen({v.x, v.z});
        }
        FillTriangle(image, p[0], p[1], p[2], AreaColor(mesh.areas[t]));
        for (std::size_t k = 0; k < 3; ++k) image.DrawLine(p[k], p[(k + 1) % 3], {0.0f, 0.0f, 0.0f, 0.2f});
    }
    for (const Collider* c : RunningColliders()) {
        const std::array<Vector2, 4> f = Footprint(*c);
        // Triggers are drawn light blue and solid colliders orange.
        const Color edge = c->isTrigger() ? Color{0.4f, 0.8f, 1.0f, 0.9f} : Color{1.0f, 0.55f, 0.15f, 0.9f};
        for (std::size_t i = 0; i < 4; ++i) image.DrawLine(toScreen(f[i]), toScreen(f[(i + 1) % 4]), edge);
    }
    const Color ring{0.3f, 1.0f, 0.9f, 1.0f};
    for (const NavMeshAgent* agent : NavAgents()) {
        const Vector3 p = agent->transform()->position();
        // The lower limit keeps an agent with a tiny or zero radius from shrinking to a point.
        const float r = std::max(agent->radius, 0.05f);
        for (int i = 0; i < 16; ++i) {
            // Sixteen steps of 22.5 degrees make the ring; the last one ends at a full turn, which
            // closes it.
            const float t0 = static_cast<float>(i) / 16.0f * 6.2831853f, t1 = static_cast<float>(i + 1) / 16.0f * 6.2831853f;
            image.DrawLine(toScreen({p.x + r * std::cos(t0), p.z + r * std::sin(t0)}),
                           toScreen({p.x + r * std::cos(t1), p.z + r * std::sin(t1)}), ring);
        }
    }
}

}  // namespace engine
