#pragma once
// Comparing the engine's vectors with expected ones.

#include <gtest/gtest.h>

#include "engine/core/vector.h"

namespace ox::test {

// The engine's rotations and projections agree with exact results to within this.
constexpr float kTablePrecision = 2.0e-3f;

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTablePrecision)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace ox::test
