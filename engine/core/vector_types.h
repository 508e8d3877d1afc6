/*
 * Plain two- and three-component float vectors, passed between the engine's math functions.
 */
#pragma once

namespace ox {

struct Vector2 {
    float x;
    float y;
};

struct Vector3 {
    float x;
    float y;
    float z;
};

}  // namespace ox
