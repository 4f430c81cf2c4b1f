#pragma once
// Scene components that serve a level at run time: a box- or sphere-shaped trigger that tells
// scripts about objects entering, staying in and leaving it, and a building's fixed drawing
// order.
#include <vector>

#include "core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

class TriggerArea : public engine::Behaviour, public engine::TriggerListener {
    ENGINE_OBJECT(TriggerArea, engine::Behaviour)
public:
    // Each gets the other collider's object (null when that object was destroyed).
    Callback<engine::GameObject*> onEnterDelegate;
    Callback<engine::GameObject*> onExitDelegate;
    Callback<engine::GameObject*> onStayDelegate;
    // The trigger shape this component made, or none.
    engine::Ref<engine::Collider> m_collider;

    // Replace the shape made before (dropped at once: its pairs end with Exit in the next
    // physics step) by a box of size (width, height, length) or a sphere.
    void SetTriggerBox(float width, float length, float height);
    void SetTriggerSphere(float radius);
    // Nothing happens without a shape.
    void SetColliderEnable(bool enable);

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    // Reports the Exits owed for a dropped shape.
    void FixedUpdate() override;

private:
    void DropShape();
    void FlushExits();
    // Colliders inside the current shape. Physics cannot tell this object about the pairs of a
    // shape that is gone, so the area reports their Exit itself, in the next fixed step.
    std::vector<engine::Ref<engine::Collider>> inside_;
    std::vector<engine::Ref<engine::Collider>> owedExits_;
};

// Gives every renderer of its object one drawing order when it is created.
class BuildingLayer : public engine::Behaviour {
    ENGINE_OBJECT(BuildingLayer, engine::Behaviour)
public:
    int sortingOrder = 0;
    void Awake() override;
};

void RegisterMapTypes();
