#pragma once
// The game's vectors as the engine's and back.

#include "base/vectors.h"
#include "engine/core/vector.h"

namespace gd {

inline ox::Vector3 ToEngine(const Vec3& v)
{
    return ox::Vector3{v.x, v.y, v.z};
}

inline ox::Vector2 ToEngine(const Vec2& v)
{
    return ox::Vector2{v.x, v.y};
}

inline Vec3 FromEngine(const ox::Vector3& v)
{
    return Vec3(v.x, v.y, v.z);
}

}  // namespace gd
