/*
 * Rotates vectors without building a matrix, as (w² - u·u)v + 2(u·v)u + 2w(u × v), where u is the
 * imaginary part. A quaternion that is not of unit length also scales the result by its squared
 * modulus.
 */
#include "engine/core/quaternion.h"

namespace ox {

Vector3* QuaternionTransformVectors(Vector3* out, const Vector3* in, std::int32_t count, const Quaternion* quaternion)
{
    const float ux = quaternion->x;
    const float uy = quaternion->y;
    const float uz = quaternion->z;
    const float w = quaternion->w;
    const float scale = w * w - (ux * ux + uy * uy + uz * uz);
    for (std::int32_t i = 0; i < count; ++i) {
        const Vector3& v = in[i];
        const float twiceDot = 2.0f * (ux * v.x + uy * v.y + uz * v.z);
        const float twiceW = 2.0f * w;
        out[i].x = scale * v.x + twiceDot * ux + twiceW * (uy * v.z - uz * v.y);
        out[i].y = scale * v.y + twiceDot * uy + twiceW * (uz * v.x - ux * v.z);
        out[i].z = scale * v.z + twiceDot * uz + twiceW * (ux * v.y - uy * v.x);
    }
    return out;
}

}  // namespace ox
