#include "engine/tween/TransformTweens.h"

#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Target and link shared by every shortcut: a destroyed transform ends the tween before
// anything is written to it.
Tween Bind(Tween t, Transform& tr) {
    Ref<Transform> ref(&tr);
    return t.SetTarget(TweenTargetOf(tr)).SetLink([ref] { return static_cast<bool>(ref); });
}

template <Vector3 (Transform::*Get)() const, void (Transform::*Set)(const Vector3&)>
Tween VectorTween(Transform& tr, Vector3 endValue, float duration) {
    Ref<Transform> ref(&tr);
    Tween t = TweenManager::Get().To(
        [ref]() -> Vector3 {
            Transform* p = ref.get();
            return p ? (p->*Get)() : Vector3{};
        },
        [ref](Vector3 v) {
            if (Transform* p = ref.get()) (p->*Set)(v);
        },
        endValue, duration);
    return Bind(t, tr);
}

// A rotation is played as progress 0 -> 1 along the shortest arc from the start rotation to
// the end, so Euler angles that wrap (350 -> 10) turn 20 degrees, not 340. Progress beyond
// 1 (Back, Elastic, Incremental loops) keeps turning about the same axis.
struct RotateState {
    Ref<Transform> target;
    bool local = false;
    Vector3 endEuler;
    const detail::TweenCore* core = nullptr;  // owns this state through its closures
    Quaternion start = Quaternion::identity();
    float angle = 0.0f;
    Vector3 axis = Vector3::up();
};

Tween RotateTween(Transform& tr, Vector3 endEuler, float duration, bool local) {
    auto st = std::make_shared<RotateState>();
    st->target = Ref<Transform>(&tr);
    st->local = local;
    st->endEuler = endEuler;
    Tween t = TweenManager::Get().To(
        // Read once, when the tween starts: captures the start rotation and the arc.
        [st]() -> float {
            Transform* p = st->target.get();
            if (!p) return 0.0f;
            st->start = st->local ? p->localRotation() : p->rotation();
            Vector3 e = st->endEuler;
            if (st->core && st->core->relative) e = st->start.eulerAngles() + e;
            Quaternion delta = Quaternion::Euler(e) * Quaternion::Inverse(st->start);
            delta.ToAngleAxis(st->angle, st->axis);
            return 0.0f;
        },
        [st](float k) {
            Transform* p = st->target.get();
            if (!p) return;
            Quaternion q = Quaternion::Normalize(Quaternion::AngleAxis(st->angle * k, st->axis) * st->start);
            if (st->local)
                p->SetLocalRotation(q);
            else
                p->SetRotation(q);
        },
        1.0f, duration);
    st->core = t.core().get();
    return Bind(t, tr);
}

}  // namespace

const void* TweenTargetOf(const Transform& t) { return static_cast<const Object*>(&t); }

Tween DOMove(Transform& t, Vector3 endValue, float duration) {
    return VectorTween<&Transform::position, &Transform::SetPosition>(t, endValue, duration);
}
Tween DOLocalMove(Transform& t, Vector3 endValue, float duration) {
    return VectorTween<&Transform::localPosition, &Transform::SetLocalPosition>(t, endValue, duration);
}
Tween DOScale(Transform& t, Vector3 endValue, float duration) {
    return VectorTween<&Transform::localScale, &Transform::SetLocalScale>(t, endValue, duration);
}
Tween DOScale(Transform& t, float endValue, float duration) {
    return DOScale(t, Vector3{endValue, endValue, endValue}, duration);
}
Tween DORotate(Transform& t, Vector3 endEuler, float duration) { return RotateTween(t, endEuler, duration, false); }
Tween DOLocalRotate(Transform& t, Vector3 endEuler, float duration) {
    return RotateTween(t, endEuler, duration, true);
}
int DOKill(Transform& t, bool complete) { return TweenManager::Get().KillByTarget(TweenTargetOf(t), complete); }

}  // namespace engine
