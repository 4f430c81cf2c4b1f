/*
 * Counts lifeTime down by frame time and destroys the owning object once it reaches zero;
 * StaticType publishes the field.
 */
#include "resources/AutoDestroyer.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"

const engine::TypeInfo& AutoDestroyer::StaticType() {
    static const engine::TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = engine::TypeInfo::Build<AutoDestroyer, engine::Behaviour>("AutoDestroyer");
        b.Field("lifeTime", &AutoDestroyer::lifeTime);
        return std::move(b).Done();
    }();
    return type;
}

void AutoDestroyer::Update() {
    lifeTime -= engine::Time::deltaTime();
    // requested_ keeps a later Update from asking again before the object is gone.
    if (lifeTime <= 0.0f && !requested_) {
        requested_ = true;
        engine::Object::Destroy(gameObject());
    }
}
