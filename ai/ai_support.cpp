/*
 * Plain calculations without state, each depending on its arguments alone. Most of the code around
 * the formulas deals with the inputs they cannot take, such as zero lengths and negative
 * exponents.
 */
#include "ai/ai_support.h"

#include "engine/core/vector.h"

#include <algorithm>
#include <cstdint>

namespace gd {

void QuaternionIdentity(ox::Quaternion& q)
{
    q = ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void QuaternionToMatrix(const ox::Quaternion& q, ox::Matrix& matrix)
{
    // Divides by the squared length, so q must not be all zeros. A quarter turn about y, (0,
    // 0.7071, 0, 0.7071), gives s = 2 and right = (0, 0, -1).
    const float s = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    matrix.right =
        ox::Vector3{1.0f - s * (q.y * q.y + q.z * q.z), s * (q.x * q.y + q.w * q.z), s * (q.x * q.z - q.w * q.y)};
    matrix.up =
        ox::Vector3{s * (q.x * q.y - q.w * q.z), 1.0f - s * (q.x * q.x + q.z * q.z), s * (q.y * q.z + q.w * q.x)};
    matrix.at =
        ox::Vector3{s * (q.x * q.z + q.w * q.y), s * (q.y * q.z - q.w * q.x), 1.0f - s * (q.x * q.x + q.y * q.y)};
    matrix.pos = ox::Vector3{0.0f, 0.0f, 0.0f};
    matrix.flags = ox::kMatrixFlagOrthonormal;
}

Vec2 NormalisedXZ(float x, float z)
{
    ox::Vector2 v{x, z};
    if (x != 0.0f || z != 0.0f) {
        ox::Vector2Normalize(&v, &v);
    }
    return Vec2(v.x, v.y);
}

int IntegerPower(int a, int n)
{
    // Unsigned arithmetic wraps where a signed product would be undefined.
    std::uint32_t base = static_cast<std::uint32_t>(a);
    // Negating as unsigned also works for the lowest int, whose positive value does not fit an
    // int.
    std::uint32_t exponent = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    std::uint32_t power = 1;
    // For 3^5 the exponent bits are 101: power becomes 3, base goes to 9 and 81, and power ends as
    // 3 * 81 = 243.
    while (exponent != 0) {
        if (exponent & 1u) {
            power *= base;
        }
        base *= base;
        exponent >>= 1;
    }
    const int result = static_cast<int>(power);
    if (n >= 0) {
        return result;
    }
    // Integer division leaves only 1 and -1 non-zero: 2^-1 gives 0, (-1)^-3 gives -1.
    return result == 0 ? 0 : 1 / result;
}

float IntegerPowerAsFloat(int a, int n)
{
    return static_cast<float>(IntegerPower(a, n));
}

bool SegmentBoundsOverlapXZ(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    return std::min(a.x, b.x) <= std::max(c.x, d.x) && std::max(a.x, b.x) >= std::min(c.x, d.x) &&
           std::min(a.z, b.z) <= std::max(c.z, d.z) && std::max(a.z, b.z) >= std::min(c.z, d.z);
}

bool IsNearerThanTarget(const Vec3& p, const Vec3& q, const Vec3& r, float d)
{
    const float toR = (r - p).Length();
    const float toQ = (q - p).Length();
    // The margin is added as a square: with q at 3 and d = 4, r passes up to a distance of 5, not
    // 7.
    return toR * toR <= toQ * toQ + d * d;
}

float DistanceSquaredToSegmentXZ(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const float abx = b.x - a.x;
    const float abz = b.z - a.z;
    const float lengthSq = abx * abx + abz * abz;
    float t = lengthSq > 0.0f ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / lengthSq : 0.0f;
    // Clamping holds the nearest point on the segment. For a = (0, 0), b = (10, 0) and p = (13,
    // 4), t drops from 1.3 to 1 and the result is 9 + 16 = 25.
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = p.x - (a.x + t * abx);
    const float dz = p.z - (a.z + t * abz);
    return dx * dx + dz * dz;
}

}  // namespace gd
