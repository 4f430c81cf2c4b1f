/*
 * Keeps a tree of positions, rotations and scales and works out world values from the local ones
 * on demand. Setters write local fields and mark the transform and its descendants dirty; the
 * first world read then rebuilds the cached matrix and rotation, parents first. World setters
 * convert their input through the parent and end in the local setters. Re-parenting unlinks, links
 * and re-marks the subtree, then restores the world pose if asked and sends the notifications.
 * Code that writes a local field directly must call MarkDirty afterwards, or world reads return
 * stale values.
 */
#include "engine/core/Transform.h"

#include "engine/jobs/MainThread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneData.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

// Built once, on the first call. NotSerialized() applies to the property named just before it: the
// world values, axes and Euler angles all follow from the local position, rotation and scale, so
// only those three settable properties are stored.
const TypeInfo& Transform::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<Transform, Component>("Transform")
            .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
            .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
            .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
            .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
            .NotSerialized()
            .Property("position", &Transform::position, &Transform::SetPosition)
            .NotSerialized()
            .Property("rotation", &Transform::rotation, &Transform::SetRotation)
            .NotSerialized()
            .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
            .NotSerialized()
            .ReadOnlyProperty("lossyScale", &Transform::lossyScale)
            .Property("forward", &Transform::forward, &Transform::SetForward)
            .NotSerialized()
            .Property("right", &Transform::right, &Transform::SetRight)
            .NotSerialized()
            .Property("up", &Transform::up, &Transform::SetUp)
            .NotSerialized()
            .ReadOnlyProperty("parent", [](const Transform& t) { return Ref<Transform>(t.parent()); })
            .ReadOnlyProperty("root", [](const Transform& t) { return Ref<Transform>(t.root()); })
            .ReadOnlyProperty("childCount", &Transform::childCount);
    return type;
}

Transform::~Transform() = default;

// Called after each local change. Repeated writes with no world read in between cost one flag
// test, since the subtree is walked only on the first.
void Transform::MarkDirty() const {
    // A dirty transform's descendants are all dirty already, so the walk stops there.
    if (dirty_) return;
    dirty_ = true;
    ++epoch_;
    for (Transform* c : children_) c->MarkDirty();
}

// Rebuilds the cached world matrix and rotation if they are stale. Together with MarkDirty it
// keeps the rule that a clean transform has only clean ancestors, which the early stop in
// MarkDirty relies on.
void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Each rebuild takes a new number, so a changed version_ shows that the cached matrix was
    // computed again.
    version_ = ++epoch_;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // The parent's cache must be current before it is read below; the recursion climbs until
        // it meets a clean ancestor or the root.
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        // Rotation is accumulated apart from the matrix, so it stays a pure rotation even when
        // scales up the chain skew the matrix.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

// The inverse is not cached: each call inverts again, so keep the result when converting many
// points.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
std::string Text(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}
// A NaN or an infinity would spread to every descendant and every world value read from
// them; such a write is refused with an error naming the object, as the engines do.
bool Refuse(const Transform& t, const char* member, const std::string& value) {
    GameObject* go = t.gameObject();
    Debug::LogError(std::string("transform.") + member + " assign attempt for '" + (go ? go->name() : std::string()) +
                    "' is not valid. Input " + member + " is { " + value + " }.");
    return true;
}
bool RefuseIfNotFinite(const Transform& t, const char* member, const Vector3& v) {
    return !Finite(v) && Refuse(t, member, Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z));
}
bool RefuseIfNotFinite(const Transform& t, const char* member, const Quaternion& q) {
    return !Finite(q) && Refuse(t, member, Text(q.x) + ", " + Text(q.y) + ", " + Text(q.z) + ", " + Text(q.w));
}
} // namespace

// A refused value leaves the old position in place and marks nothing dirty.
void Transform::SetLocalPosition(const Vector3& v) {
    if (RefuseIfNotFinite(*this, "localPosition", v)) return;
    localPosition_ = v;
    MarkDirty();
}

// Stores the rotation normalized and drops the Euler hint, because the remembered angles no longer
// describe it.
void Transform::SetLocalRotation(const Quaternion& q) {
    if (RefuseIfNotFinite(*this, "localRotation", q)) return;
    localRotation_ = Quaternion::Normalize(q);
    hasEulerHint_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& v) {
    if (RefuseIfNotFinite(*this, "localScale", v)) return;
    localScale_ = v;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Both inputs are checked before either is written, so a bad rotation cannot leave a
    // half-applied pose.
    if (RefuseIfNotFinite(*this, "localPosition", p) || RefuseIfNotFinite(*this, "localRotation", q)) return;
    localPosition_ = p;
    localRotation_ = Quaternion::Normalize(q);
    hasEulerHint_ = false;
    MarkDirty();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return localToWorld_.GetPosition();
}

void Transform::SetPosition(const Vector3& v) {
    // Checked before conversion so that the error names "position" and the caller's own numbers;
    // SetLocalPosition then checks the converted value again.
    if (RefuseIfNotFinite(*this, "position", v)) return;
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(v) : v);
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    if (RefuseIfNotFinite(*this, "rotation", q)) return;
    // World rotation is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (RefuseIfNotFinite(*this, "position", p) || RefuseIfNotFinite(*this, "rotation", q)) return;
    if (parent_)
        SetLocalPositionAndRotation(parent_->InverseTransformPoint(p), Quaternion::Inverse(parent_->rotation()) * q);
    else
        SetLocalPositionAndRotation(p, q);
}

// Prefers the angles last set over those derived from the quaternion: after setting (0, 450, 0)
// this returns 450, not an equivalent angle.
Vector3 Transform::localEulerAngles() const {
    return hasEulerHint_ ? eulerHint_ : localRotation_.eulerAngles();
}

void Transform::SetLocalEulerAngles(const Vector3& euler) {
    if (RefuseIfNotFinite(*this, "localEulerAngles", euler)) return;
    // Must come before the hint is stored, since SetLocalRotation clears hasEulerHint_.
    SetLocalRotation(Quaternion::Euler(euler));
    eulerHint_ = euler;
    hasEulerHint_ = true;
}

// Carries the Euler hint over, so a clone reports the same angles as its original and not ones
// recomputed from the quaternion. It runs after the base call and changes nothing if the original
// has no hint.
void Transform::OnClone(const Component& original, const CloneContext& context) {
    Component::OnClone(original, context);
    const auto* o = dynamic_cast<const Transform*>(&original);
    if (!o || !o->hasEulerHint_) return;
    eulerHint_ = o->eulerHint_;
    hasEulerHint_ = true;
}

namespace {
// Scale along the axes of `rotation` of the 3x3 part of `m`: diag(inverse(rotation) * m).
Vector3 ScaleAlongAxes(const Matrix4x4& m, const Quaternion& rotation) {
    Vector3 s;
    for (int i = 0; i < 3; ++i) {
        Vector3 axis{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
        // Example: with no rotation and a matrix scaling by (2, 3, 4), the x axis maps to (2, 0,
        // 0) and the dot product gives 2. A mirrored axis gives a negative value; skew, which lies
        // off the diagonal, is lost.
        s[i] = Vector3::Dot(rotation * axis, m.MultiplyVector(axis));
    }
    return s;
}
} // namespace

Vector3 Transform::lossyScale() const {
    // A root's scale is returned exactly as set, without a round trip through the matrix.
    if (!parent_) return localScale_;
    UpdateWorld();
    return ScaleAlongAxes(localToWorld_, worldRotation_);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return localToWorldMatrix().inverse().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return localToWorldMatrix().inverse().MultiplyVector(v);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// The walk starts at this transform, so a transform counts as a child of itself; SetParent relies
// on that to refuse self-parenting.
bool Transform::IsChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// A root's index comes from its scene's root list; it is 0 when there is no scene or the object is
// not listed.
int Transform::GetSiblingIndex() const {
    if (!parent_) {
        GameObject* go = gameObject();
        if (!go || !go->scene_) return 0;
        const auto& roots = go->scene_->roots;
        auto it = std::find(roots.begin(), roots.end(), go);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

namespace {
template <class T>
void MoveWithin(std::vector<T>& list, T item, int index) {
    // The index counts positions after removal. Moving A in [A, B, C] to 1 erases it, leaving [B,
    // C], and inserts to give [B, A, C]; index 5 is clamped to 2 and gives [B, C, A]. An item not
    // in the list changes nothing.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, item);
}
} // namespace

// Order among siblings does not affect world values, so nothing is marked dirty. Only a parent is
// notified; reordering scene roots sends no callback.
void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        MoveWithin(parent_->children_, this, index);
        parent_->OnTransformChildrenChanged();
    } else if (GameObject* go = gameObject(); go && go->scene_) {
        MoveWithin(go->scene_->roots, go, index);
    }
}

void Transform::SetAsLastSibling() {
    // Both values lie past the end once the item is taken out, and MoveWithin clamps them to the
    // last place.
    SetSiblingIndex(parent_ ? parent_->childCount() : INT32_MAX);
}

// Expects a transform that is already unlinked, as it does not remove it from an earlier list. A
// null parent only clears parent_; adding the object to a scene's roots is left to the caller.
void Transform::LinkUnder(Transform* parent, int index) {
    parent_ = parent;
    if (parent) {
        int clamped = std::clamp(index, 0, parent->childCount());
        parent->children_.insert(parent->children_.begin() + clamped, this);
    }
    // Clearing the flag first forces MarkDirty to run in full; on an already dirty transform it
    // would return at once and epoch_ would not advance.
    dirty_ = false;
    MarkDirty();
}

// Takes the transform out of its parent's list or, for a root, out of the scene's roots. The
// subtree below stays attached and is marked dirty.
void Transform::Unlink() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    } else if (GameObject* go = gameObject(); go && go->scene_) {
        go->scene_->RemoveRoot(go);
    }
    dirty_ = false;
    MarkDirty();
}

// Moves the subtree under another parent, or to the scene's roots when parent is null. The checks
// come before any change, so a refused call leaves the tree untouched and sends no notifications.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (parent == parent_) return;
    GameObject* go = gameObject();
    // Linking under a descendant would form a loop, and the walks up parent_ in root() and
    // IsChildOf would never end.
    if (parent && parent->IsChildOf(this)) {
        Debug::LogError("Cannot make \"" + go->name() + "\" a child of itself or of one of its children.");
        return;
    }
    if (go->destroying_) return;
    if (parent && parent->gameObject()->IsTemplate() != go->IsTemplate()) {
        Debug::LogError("Cannot set the parent of \"" + go->name() +
                        "\": a template and a scene object cannot be parent and child.");
        return;
    }
    // World values must be captured while the old parent is still linked, because they are
    // computed through it.
    OnBeforeParentChange();
    Vector3 worldPos{}, worldScale{};
    Quaternion worldRot{};
    Matrix4x4 worldMatrix = Matrix4x4::identity();
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
        worldMatrix = localToWorldMatrix();
    }
    Transform* oldParent = parent_;
    // Read before unlinking, so that an object leaving its parent can become a root of the same
    // scene.
    SceneData* scene = go->scene_;
    Unlink();
    if (parent) {
        LinkUnder(parent, parent->childCount());
        Lifecycle::SetSceneOfTree(go, parent->gameObject()->scene_);
    } else if (scene) {
        scene->AddRoot(go);
    }
    if (worldPositionStays) {
        // Must precede the scale step, which measures along the new localRotation_. Example: a
        // world scale of 6 under an unrotated parent of scale 2 gives a local scale of 3.
        SetPositionAndRotation(worldPos, worldRot);
        if (!parent) {
            localScale_ = worldScale;
        } else if (std::abs(parent->localToWorldMatrix().determinant()) > 1e-12f) {
            // The local scale that rebuilds the old world matrix as closely as a scale can:
            // the old matrix seen from the new parent, measured along the new local axes.
            localScale_ = ScaleAlongAxes(parent->worldToLocalMatrix() * worldMatrix, localRotation_);
        } else {
            // A parent scaled to zero has no inverse; keep what can be kept.
            Vector3 ps = parent->lossyScale();
            // An axis on which the parent's scale is zero keeps the world scale as its local
            // scale, avoiding a division by zero.
            auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
            localScale_ = Vector3{div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        }
        // localScale_ was written directly, past its setter, so the cache has to be invalidated
        // here.
        MarkDirty();
    }
    // Notifications go out once links, scene and pose are final: this object's hook, the old
    // parent, the new parent, then the parent-changed callback. Activation is refreshed last, when
    // the tree has its new shape.
    OnAfterParentChange(worldPositionStays);
    if (oldParent) oldParent->OnTransformChildrenChanged();
    if (parent) parent->OnTransformChildrenChanged();
    OnTransformParentChanged();
    Lifecycle::RefreshActivation(go);
}

void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// Follows a path such as "../Arm/Hand" one part at a time from this transform. An empty path
// returns the transform itself, and empty parts are skipped, so "/Arm" and "Arm" are the same. The
// result is null when a name is missing or ".." climbs above the root.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        if (part == "..") {
            t = t->parent_;
            if (!t) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (const Transform* c : t->children_)
            if (c->gameObject()->name() == part) {
                // The first child with the name wins and there is no backtracking: if two siblings
                // are called "Arm", only the first is searched for the rest of the path.
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the current rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

// The order of multiplication picks the axes: multiplying on the right turns about the object's
// own axes, on the left about the world's.
void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    Vector3 p = position();
    // Example: position (3, 0, 0) turned 180 degrees about y around (1, 0, 0) has offset (2, 0,
    // 0), which becomes (-2, 0, 0), so it lands at (-1, 0, 0). The object's own rotation turns by
    // the same amount.
    SetPositionAndRotation(point + q * (p - point), q * rotation());
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + translation);
    else
        SetPosition(position() + TransformDirection(translation));
}

// The translation is read along the axes of relativeTo, or along the world axes when it is null.
void Transform::Translate(const Vector3& translation, const Transform* relativeTo) {
    if (relativeTo)
        SetPosition(position() + relativeTo->TransformDirection(translation));
    else
        SetPosition(position() + translation);
}

} // namespace engine
