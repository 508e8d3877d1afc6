#pragma once

#include <cstdint>

#include "engine/core/vector_types.h"

namespace ox {

// The imaginary part x, y, z, then the real part w.
struct Quaternion {
    float x;
    float y;
    float z;
    float w;
};

// Rotates count vectors by the quaternion; out and in must not overlap. Returns out.
Vector3* QuaternionTransformVectors(Vector3* out, const Vector3* in, std::int32_t count, const Quaternion* quaternion);

}  // namespace ox
