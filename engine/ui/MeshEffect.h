#pragma once
// Components that rewrite their graphic's mesh after it is filled, in component order.
#include "engine/core/Component.h"

namespace engine {

class Graphic;
class VertexHelper;

class BaseMeshEffect : public Behaviour {
    ENGINE_OBJECT(BaseMeshEffect, Behaviour)

    virtual void ModifyMesh(VertexHelper& vh) { (void)vh; }
    // The graphic on the same object (null without one).
    Graphic* graphic() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
