/*
 * Builds the draw order of screen-space graphics and tests points against their rectangles.
 * GraphicsInDrawOrder makes two walks over the scene trees: the first gathers the canvases that
 * head a batch, which are then sorted, and the second lists the graphics of each batch. Both walks
 * must agree on which canvases start a batch of their own, or graphics would be listed twice or
 * lost. The hit tests bring a rectangle's corners to screen space through its nearest canvas
 * first.
 */
#include "engine/ui/CanvasOrder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::vector<GameObject*> LoadedSceneRoots() {
    std::vector<GameObject*> roots;
    for (int i = 0, n = SceneManager::sceneCount(); i < n; ++i) {
        Scene s = SceneManager::GetSceneAt(i);
        if (!s.isLoaded()) continue;
        for (GameObject* go : s.GetRootGameObjects()) roots.push_back(go);
    }
    // Objects kept across loads come last, so at equal canvas orders they are drawn over those of
    // the scenes.
    Scene kept = SceneManager::GetDontDestroyOnLoadScene();
    if (kept.IsValid())
        for (GameObject* go : kept.GetRootGameObjects()) roots.push_back(go);
    return roots;
}

namespace {

struct Batch {
    Canvas* canvas;
    int order;
};

void CollectBatches(GameObject* go, bool underCanvas, bool hidden, std::vector<Batch>& out) {
    if (!go || !go->activeInHierarchy()) return;
    if (auto* canvas = go->GetComponent<Canvas>()) {
        if (!underCanvas) {
            // A root canvas that is off or does not cover the screen hides its whole subtree, so
            // nested canvases that override sorting start no batch there either.
            hidden = !canvas->enabled() || !canvas->CoversScreen();
            if (!hidden) out.push_back({canvas, canvas->renderOrder()});
        } else if (!canvas->enabled()) {
            hidden = true;
        } else if (canvas->overrideSorting() && !hidden) {
            out.push_back({canvas, canvas->renderOrder()});
        }
        underCanvas = true;
    }
    Transform* t = go->transform();
    for (int i = 0, n = t->childCount(); i < n; ++i) CollectBatches(t->GetChild(i)->gameObject(), underCanvas, hidden, out);
}

void CollectGraphics(GameObject* go, const Canvas* batch, std::vector<Graphic*>& out) {
    if (!go || !go->activeInHierarchy()) return;
    // The batch's own canvas is let through, since it may itself override sorting and would
    // otherwise end the walk at once. Other overriding canvases have their own batch; a nested
    // canvas without override adds its graphics to this one.
    if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas != batch) {
        if (!canvas->enabled() || canvas->overrideSorting()) return;
    }
    for (std::size_t i = 0, n = go->componentCount(); i < n; ++i)
        if (auto* g = dynamic_cast<Graphic*>(go->GetComponentAtIndex(i)); g && g->enabled()) out.push_back(g);
    Transform* t = go->transform();
    for (int i = 0, n = t->childCount(); i < n; ++i) CollectGraphics(t->GetChild(i)->gameObject(), batch, out);
}

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

std::vector<Graphic*> GraphicsInDrawOrder() {
    std::vector<Batch> batches;
    for (GameObject* go : LoadedSceneRoots()) CollectBatches(go, false, false, batches);
    // The sort must be stable: orders 5, 0, 5 become 0, 5, 5 with the two fives still in scene
    // order.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.order < b.order; });
    std::vector<Graphic*> out;
    for (const Batch& b : batches) CollectGraphics(b.canvas->gameObject(), b.canvas, out);
    return out;
}

void ScreenCorners(const RectTransform& rt, Vector3 c[4]) {
    rt.GetWorldCorners(c);
    const Canvas* canvas = nullptr;
    for (const Transform* t = &rt; t && !canvas; t = t->parent()) canvas = t->gameObject()->GetComponent<Canvas>();
    // Without a canvas or view camera the world corners already serve as pixels.
    if (!canvas || !canvas->viewCamera()) return;
    for (int i = 0; i < 4; ++i) c[i] = canvas->ViewScreenPoint(c[i]);
}

bool GraphicContainsScreenPoint(const Graphic& graphic, Vector2 p) {
    const RectTransform* rt = graphic.rectTransform();
    return rt && RectContainsScreenPoint(*rt, p);
}

bool RectContainsScreenPoint(const RectTransform& rt, Vector2 p) {
    Vector3 c[4];
    ScreenCorners(rt, c);  // bottom-left, top-left, top-right, bottom-right
    // The rectangle may be rotated or sheared: solve p = origin + u * U + v * V.
    const Vector2 origin{c[0].x, c[0].y};
    const Vector2 u{c[3].x - c[0].x, c[3].y - c[0].y};
    const Vector2 v{c[1].x - c[0].x, c[1].y - c[0].y};
    // Zero when the sides are parallel or one has no length. For a 100 by 50 upright rectangle at
    // the origin, det is 5000, and the point (25, 25) gives fu = 1250 / 5000 = 0.25 and fv = 2500
    // / 5000 = 0.5, so it is inside. Points on an edge count too.
    const float det = Cross(u, v);
    if (std::fabs(det) < 1e-12f) return false;  // no area, nothing to hit
    const Vector2 d{p.x - origin.x, p.y - origin.y};
    const float fu = Cross(d, v) / det;
    const float fv = Cross(u, d) / det;
    return fu >= 0.0f && fu <= 1.0f && fv >= 0.0f && fv <= 1.0f;
}

}  // namespace engine
