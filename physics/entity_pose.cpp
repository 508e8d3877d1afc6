/*
 * Converts vectors and quaternions between the game's float types and ODE's dReal arrays, and
 * turns a body together with its spin.
 */
#include "physics/entity_pose.h"

namespace gd {

Vec3 RotateByOrientation(const ox::Quaternion& orientation, const Vec3& v)
{
    const ox::Vector3 in{v.x, v.y, v.z};
    ox::Vector3 out{};
    ox::QuaternionTransformVectors(&out, &in, 1, &orientation);
    return Vec3(out.x, out.y, out.z);
}

void ToOdeQuaternion(const ox::Quaternion& orientation, dQuaternion out)
{
    out[0] = orientation.w;
    out[1] = orientation.x;
    out[2] = orientation.y;
    out[3] = orientation.z;
}

ox::Quaternion FromOdeQuaternion(const dReal* q)
{
    // ODE's identity (1, 0, 0, 0) becomes (0, 0, 0, 1).
    return ox::Quaternion{static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                          static_cast<float>(q[0])};
}

Vec3 FromOdeVector(const dReal* v)
{
    return Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

void TurnBody(dBodyID body, const dQuaternion turn)
{
    dQuaternion turned;
    // Multiplying from the left applies the turn in world axes. ODE's angular velocity is in world
    // axes too, so the same turn suits it: a quarter turn about y takes spin about x to -z.
    dQMultiply0(turned, turn, dBodyGetQuaternion(body));
    dBodySetQuaternion(body, turned);
    dMatrix3 rotation;
    dQtoR(turn, rotation);
    dVector3 spin;
    dMultiply0_331(spin, rotation, dBodyGetAngularVel(body));
    dBodySetAngularVel(body, spin[0], spin[1], spin[2]);
}

}  // namespace gd
