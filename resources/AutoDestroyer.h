#pragma once
// Removes its scene object once lifeTime seconds of frame time have passed.
#include "engine/core/Component.h"

class AutoDestroyer : public engine::Behaviour {
    ENGINE_OBJECT(AutoDestroyer, engine::Behaviour)

    float lifeTime = 0.0f;
    void Update() override;

private:
    bool requested_ = false;
};
