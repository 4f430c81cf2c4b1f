#pragma once
// What bullets and hit shapes share: the finite checks that keep bad data out of physics
// queries, and reporting one hit.
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class SEBase;
struct EBaseDefine;

namespace skillhits {

inline bool IsFinite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const engine::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The element's hit callback gets (t, its position); then the definition's OnHit children
// start at t, unless the callback destroyed it.
void Report(SEBase& element, const EBaseDefine& define, engine::Transform* t);

}  // namespace skillhits
