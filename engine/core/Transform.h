#pragma once
// Position, rotation and scale of a GameObject and its place in the hierarchy. World
// values are cached and recomputed when the local values of the object or of an ancestor
// change. Subclasses (RectTransform) may add layout data; a GameObject has exactly one
// Transform, of whichever class.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

#define ENGINE_SPACE_VALUES(x) x(World, = 0) x(Self, = 1)
ENGINE_ENUM(Space, ENGINE_SPACE_VALUES);

class Transform : public Component {
    ENGINE_OBJECT(Transform, Component)

    Transform() = default;
    ~Transform() override;

    Transform* parent() const noexcept { return parent_; }
    // Null parent makes the object a root of its scene. With worldPositionStays the world
    // position, rotation and (as far as possible) scale are kept; otherwise the local ones.
    // Refused (with an error) when `parent` is this object or one of its descendants.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself, like the engines

    int childCount() const noexcept { return static_cast<int>(children_.size()); }
    // Null when out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();
    // Child at a "a/b/c" path below this one, inactive objects included; null when absent.
    Transform* Find(std::string_view path) const;

    // Setters refuse values with a NaN or an infinity (with an error naming the object):
    // one would spread to every descendant.
    Vector3 localPosition() const noexcept { return localPosition_; }
    void SetLocalPosition(const Vector3& v);
    Quaternion localRotation() const noexcept { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const noexcept { return localScale_; }
    void SetLocalScale(const Vector3& v);
    // The angles last set through SetLocalEulerAngles, as set (370 stays 370, -10 stays -10),
    // for as long as the rotation was not changed another way; else the rotation's angles,
    // each in [0, 360).
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& euler);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 position() const;
    void SetPosition(const Vector3& v);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // World scale along this object's own axes. Exact unless a rotated child sits under a
    // non-uniformly scaled parent (the world matrix is then skewed and has no exact scale);
    // then it is the usual approximation: the diagonal of inverse(rotation) * world matrix.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& v) { SetRotation(Quaternion::LookRotation(v)); }
    void SetRight(const Vector3& v) { SetRotation(Quaternion::FromToRotation(Vector3::right(), v)); }
    void SetUp(const Vector3& v) { SetRotation(Quaternion::FromToRotation(Vector3::up(), v)); }

    // Change counter: a value that differs after any change of this transform's world
    // placement (its own or an ancestor's), and a counter of all changes, so a subsystem that
    // mirrors transforms (physics) re-reads only those that moved.
    std::uint64_t changeVersion() const {
        UpdateWorld();
        return version_;
    }
    static std::uint64_t changeEpoch() noexcept { return epoch_; }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 InverseTransformVector(const Vector3& v) const;

    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self) {
        Rotate(Vector3{xAngle, yAngle, zAngle}, relativeTo);
    }
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, const Transform* relativeTo);

protected:
    // Hooks for subclasses: after the parent changed, after the list of children changed.
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}
    // After this transform took the place of `previous` (AddComponent of a Transform class).
    virtual void OnReplacedTransform(const Transform& previous) { (void)previous; }
    // Around a change of parent, for layout measured against the parent's rectangle: called
    // while the old parent is still linked, then once the new one is (worldPositionStays
    // false: the local placement is what the caller wants kept).
    virtual void OnBeforeParentChange() {}
    virtual void OnAfterParentChange(bool worldPositionStays) { (void)worldPositionStays; }

public:
    // Instantiate keeps the Euler angles a script set on the original.
    void OnClone(const Component& original, const CloneContext& context) override;

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class SceneManager;
    void MarkDirty() const;
    void UpdateWorld() const;
    // Hierarchy links only; no scene bookkeeping, no activation.
    void LinkUnder(Transform* parent, int index);
    void Unlink();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f, 0.0f, 0.0f};
    Quaternion localRotation_{};
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity();
    mutable Quaternion worldRotation_{};
    mutable bool dirty_ = true;
    mutable std::uint64_t version_ = 0;
    static inline std::uint64_t epoch_ = 0;
    // What SetLocalEulerAngles was given; every other write of localRotation_ drops it.
    Vector3 eulerHint_{0.0f, 0.0f, 0.0f};
    bool hasEulerHint_ = false;
};

} // namespace engine
