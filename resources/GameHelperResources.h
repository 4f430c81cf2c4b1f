#pragma once
// GameHelper's operations on loaded scene objects. Scripts reach them on the one GameHelper
// table (GameHelper.AddDestoryCall).
#include "engine/core/Callback.h"

namespace engine {
class Transform;
}

class GameHelperResources {
public:
    // Runs `call` when the object of `t` is destroyed (through its ResourceNode, added when
    // missing); a null transform does nothing.
    static void AddDestoryCall(engine::Transform* t, const engine::Callback<>& call);
};
