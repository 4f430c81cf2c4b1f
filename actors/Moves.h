#pragma once
// The movement and turning rules both controllers share: facings on the ground plane, the
// rate-limited turn, the rotation lock and the direct-move step.
#include <string>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class ResourceNode;

// How a move turns the actor.
enum class RotationType { None = 0, Immediate = 1, Smooth = 2 };
// Whether the actor is turning; Lock records new facings without applying them.
enum class RotationState { None = 0, Smooth = 1, Lock = 2 };

namespace actors {

// The turning state of one actor, over its own fields.
struct Turning {
    engine::Transform* transform;
    RotationState& rotState;
    engine::Quaternion& targetRotation;

    // The facing along (dir.x, 0, dir.z); nothing without a transform or for a vertical dir.
    void LookAtDir(engine::Vector3 dir, RotationType rotType);
    // A smooth turn toward targetRotation by at most degreesPerSecond * dt; ends under 1 degree.
    void Update(float degreesPerSecond, float dt);
    void SetRotation();
    void SetRotationLock(bool isLock);
};

// One step of a direct move: false (nothing changed) when the squared length of moveAmount is
// at most 0.05; else curMove is the step of at most speed * dt along it and moveAmount shrinks.
bool DirectStep(engine::Vector3& moveAmount, engine::Vector3& curMove, float speed, float dt);

// The object "Shadow" loaded from resPath under parent at local (0, 0, 0.08), scale
// (scaleX, scaleZ, 1), Euler (-90, 0, 0).
void CreateShadow(engine::Transform* parent, ResourceNode* node, const std::string& resPath, float scaleX, float scaleZ);

}  // namespace actors
