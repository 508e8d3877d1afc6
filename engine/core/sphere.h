/*
 * Defines a sphere as a centre point and a radius.
 */
#pragma once

#include "engine/core/vector_types.h"

namespace ox {

struct Sphere {
    Vector3 center;
    float radius;
};

}  // namespace ox
