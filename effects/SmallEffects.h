#pragma once
// Small components that authored scenes carry: a line between two transforms, a constant
// spinner, and a mesh renderer placed among sprites by sorting layer and order.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

// Keeps the two points of the line renderer on its object at source and target.
class LineController : public engine::Behaviour {
    ENGINE_OBJECT(LineController, engine::Behaviour)
public:
    engine::Ref<engine::Transform> source;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::LineRenderer> lineRenderer;

    // Takes the renderer, gives it two points and places them once.
    void Start() override;
    void Update() override;

private:
    void UpdateLine();
};

// Turns its object about its own forward axis by `speed` degrees each frame: a fixed amount
// per frame, whatever the frame time or the time scale.
class AutoRotate : public engine::Behaviour {
    ENGINE_OBJECT(AutoRotate, engine::Behaviour)
public:
    float speed = 10.0f;
    engine::Ref<engine::Transform> trans;

    void Awake() override;
    void Update() override;
};

// Puts the mesh renderer on its object into a sorting layer and order when created, so that
// a mesh draws among sprites.
class MeshRendererOrder : public engine::Behaviour {
    ENGINE_OBJECT(MeshRendererOrder, engine::Behaviour)
public:
    std::string layerName;
    int order = 0;

    void Awake() override;
};

// GridMeshRenderer and the three components above, for scene files and scripts.
void RegisterEffectComponents();
