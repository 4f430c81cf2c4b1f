/*
 * Shows a flat warning area and fills it over the definition's life. Play builds the mesh, loads
 * the prefab for the shape and gives the indicator and its "progress" child the same mesh, which
 * this element owns. FixedStep scales the child up to full size and removes the indicator when its
 * life is over; the next step then finds the references empty and finishes the element.
 */
#include "skills/SEAreaDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "resources/ResourceHelper.h"
#include "skills/Skill.h"
#include "skills/SkillHits.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kLift = 0.1f;

// Finite also as the float the mesh keeps.
bool Finite(double v) { return std::isfinite(static_cast<float>(v)); }

}  // namespace

const std::array<std::string, 5> SEAreaDrawer::shapeResource = {
    "Assets/Art/Misc/SkillArea/rect.prefab", "Assets/Art/Misc/SkillArea/circle.prefab",
    "Assets/Art/Misc/SkillArea/sector.prefab", "", ""};

SEAreaDrawer::SEAreaDrawer(Skill* owner, std::shared_ptr<EBaseDefine> define)
    : SEBase(owner, std::move(define)), _define(static_cast<const AreaDrawerDefine&>(*_baseDefine)) {}

// The body runs before mesh_ is released, so the indicator is told to go while the mesh it draws
// still exists.
SEAreaDrawer::~SEAreaDrawer() { DestroyDrawer(); }

bool SEAreaDrawer::BuildMesh(const AreaDrawerDefine& d, engine::Mesh& mesh) {
    if (!Finite(d.radiu) || !Finite(d.radiu2) || !Finite(d.angle)) return false;
    const float r = static_cast<float>(d.radiu);
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    switch (d.warnningShape) {
    case WarningShape::Rect: {
        // radiu is the length and radiu2 the full width: 6 and 4 give x from -2 to 2 and z from 0
        // to 6, so the rectangle begins at its origin and reaches forward.
        const float w = static_cast<float>(d.radiu2) / 2;
        v = {{-w, kLift, 0}, {w, kLift, 0}, {w, kLift, r}, {-w, kLift, r}};
        uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        tri = {0, 1, 2, 0, 2, 3};
        break;
    }
    case WarningShape::Circle:
        v = {{-r, kLift, r}, {r, kLift, r}, {r, kLift, -r}, {-r, kLift, -r}};
        uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        tri = {0, 1, 2, 0, 2, 3};
        break;
    case WarningShape::Sector:
        if (d.angle <= 90) {
            // One triangle covers a narrow sector. At 60 degrees h = sin 30 = 0.5, so with r = 10
            // the far corners lie at x = 5 and x = -5, z = 10, and u runs from 0 to 1.
            const float h = std::sin(static_cast<float>(d.angle) / 2 * engine::Mathf::Deg2Rad);
            v = {{0, 0, 0}, {h * r, kLift, r}, {-h * r, kLift, r}};
            uv = {{0.5f, 0}, {0.5f + h, 1}, {0.5f - h, 1}};
            tri = {0, 1, 2};
        } else {
            // A wide sector needs side corners at the height where its edges point: at 120 degrees
            // c = 0.5, so with r = 10 they lie at z = 5. Beyond 180 degrees c turns negative and
            // they fall behind the centre.
            const float c = std::cos(static_cast<float>(d.angle) / 2 * engine::Mathf::Deg2Rad);
            v = {{0, 0, 0}, {-r, kLift, c * r}, {r, kLift, c * r}, {-r, kLift, r}, {r, kLift, r}};
            uv = {{0.5f, 0}, {0, c}, {1, c}, {0, 1}, {1, 1}};
            tri = {0, 1, 2, 1, 2, 3, 2, 3, 4};
        }
        break;
    default: return false;
    }
    mesh.Clear();
    mesh.SetVertices(std::move(v));
    mesh.SetUV(std::move(uv));
    mesh.SetTriangles(std::move(tri));
    return true;
}

bool SEAreaDrawer::Play(LocationPtr source, LocationPtr target) {
    if (!source) return false;
    // As an unsigned size a negative value becomes huge, so the single comparison below covers
    // both ends of the table.
    const auto shape = static_cast<std::size_t>(_define.warnningShape);
    if (shape >= shapeResource.size() || shapeResource[shape].empty()) return false;
    auto mesh = std::make_unique<engine::Mesh>();
    mesh->SetName("SkillArea");
    if (!BuildMesh(_define, *mesh)) return false;
    const Quaternion rotation = source->GetRotation();
    // The target is the anchor only when the definition asks for it and there is one. The rotation
    // stays the source's either way, so the offset is laid out along the source's axes.
    const LocationPtr& anchor = target && _define.sourceType == TargetType::Target ? target : source;
    const Vector3 position = anchor->GetPosition() + rotation * _define.offset;
    if (!skillhits::IsFinite(position) || !skillhits::IsFinite(rotation)) return false;
    // The mesh filters below get a plain pointer, so the element has to keep the mesh while the
    // indicator uses it.
    mesh_ = std::move(mesh);
    // The element's own components show at the indicator, not at the world origin.
    localtion = std::make_shared<PointLocation>(position, rotation);
    engine::GameObject* go = ResourceHelper::GetInstance()->LoadSceneObject(shapeResource[shape], position, rotation);
    if (!go) return true;  // nothing to fill: the first step ends the element
    _drawer = go;
    if (auto* mf = go->GetComponent<engine::MeshFilter>()) mf->SetSharedMesh(mesh_.get());
    if (engine::Transform* progress = go->transform()->Find("progress")) {
        _progress = progress;
        if (auto* mf = progress->gameObject()->GetComponent<engine::MeshFilter>()) {
            mf->SetSharedMesh(mesh_.get());
            _progressMF = mf;
        }
    }
    return true;
}

void SEAreaDrawer::FixedStep() {
    SEBase::FixedStep();
    engine::Transform* progress = _progress.get();
    if (!progress || !_drawer) {
        finish = true;
        return;
    }
    elTime += engine::Time::fixedDeltaTime();
    // A life that is not a number fills at once and goes.
    const double f = _define.life > 0 ? std::clamp(elTime / _define.life, 0.0, 1.0) : 1.0;
    const float ff = static_cast<float>(f);
    // A rectangle grows only along z, from its near edge forward, while the other shapes grow from
    // the centre along both ground axes. With life 2, an elTime of 0.5 gives a scale of 0.25.
    progress->SetLocalScale(_define.warnningShape == WarningShape::Rect ? Vector3{1, 1, ff} : Vector3{ff, 1, ff});
    // The negated comparison is also true for a life that is NaN, since comparing with NaN gives
    // false; a plain greater-than would leave that indicator standing.
    if (!(elTime <= _define.life - kSkillTimeEpsilon)) DestroyDrawer();
}

void SEAreaDrawer::Stop(bool imme) {
    DestroyDrawer();
    SEBase::Stop(imme);
}

void SEAreaDrawer::DestroyDrawer() {
    if (engine::GameObject* go = _drawer.get()) engine::Object::Destroy(go);
    _drawer = nullptr;
    _progress = nullptr;
    _progressMF = nullptr;
}
