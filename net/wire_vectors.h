#pragma once
// The game's vectors and turns as the messages carry them, and back.

#include "base/vectors.h"
#include "engine/core/quaternion.h"
#include "net/game_messages.h"

namespace gd {

inline SVector3 ToWire(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

inline SQuaternion4 ToWire(const ox::Quaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

inline Vec3 FromWire(const SVector3& v)
{
    return Vec3(v[0], v[1], v[2]);
}

inline ox::Quaternion FromWire(const SQuaternion4& q)
{
    return ox::Quaternion{q[0], q[1], q[2], q[3]};
}

}  // namespace gd
