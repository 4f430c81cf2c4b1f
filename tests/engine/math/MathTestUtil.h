#pragma once
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

// Component-wise near-equality with a readable failure message.
inline ::testing::AssertionResult Near(engine::Vector3 a, engine::Vector3 b, float tol = 1e-4f) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Same rotation (q and -q count as equal): the rotated axes agree within `tol`
// (1e-3 is about 0.06 degrees).
inline ::testing::AssertionResult SameRotation(engine::Quaternion a, engine::Quaternion b, float tol = 1e-3f) {
    using engine::Vector3;
    for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
        Vector3 pa = a * axis, pb = b * axis;
        if (std::abs(pa.x - pb.x) > tol || std::abs(pa.y - pb.y) > tol || std::abs(pa.z - pb.z) > tol)
            return ::testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
                   << ", " << b.z << ", " << b.w << ")";
    }
    return ::testing::AssertionSuccess();
}
