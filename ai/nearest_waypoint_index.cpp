#include "ai/nearest_waypoint_index.h"

#include "world/waypoint.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// About two waypoints to a bucket.
constexpr double kWaypointsPerBucket = 2.0;
// Bucket coordinates of far positions are clamped here, well inside the 64-bit range.
constexpr double kFarthestBucket = 1099511627776.0;  // 2^40
// A float squared distance may come out below the exact one by a few roundings; a bucket is passed
// over only when even this much below its bound it could not tie the best.
constexpr double kRoundingMargin = 1.0 - 1e-5;

bool IsFinite(const SWaypoint& waypoint)
{
    return std::isfinite(waypoint.x) && std::isfinite(waypoint.z);
}

std::int64_t BucketOf(double offset, double bucketSize)
{
    return static_cast<std::int64_t>(std::clamp(std::floor(offset / bucketSize), -kFarthestBucket, kFarthestBucket));
}

}  // namespace

void CNearestWaypointIndex::Clear()
{
    *this = CNearestWaypointIndex();
}

void CNearestWaypointIndex::Build(const std::vector<SWaypoint>& waypoints)
{
    Clear();
    double minX = 0.0, maxX = 0.0, minZ = 0.0, maxZ = 0.0;
    std::size_t finite = 0;
    for (const SWaypoint& waypoint : waypoints) {
        m_vecX.push_back(waypoint.x);
        m_vecZ.push_back(waypoint.z);
        // A waypoint off the number line is never nearer than the bound to any position.
        if (!IsFinite(waypoint)) {
            continue;
        }
        minX = finite ? std::min(minX, double(waypoint.x)) : waypoint.x;
        maxX = finite ? std::max(maxX, double(waypoint.x)) : waypoint.x;
        minZ = finite ? std::min(minZ, double(waypoint.z)) : waypoint.z;
        maxZ = finite ? std::max(maxZ, double(waypoint.z)) : waypoint.z;
        ++finite;
    }
    if (finite == 0) {
        return;
    }
    const double extentX = maxX - minX;
    const double extentZ = maxZ - minZ;
    const double buckets = std::max(1.0, double(finite) / kWaypointsPerBucket);
    // Square buckets for the area, but no more of them along a thin strip than there are waypoints.
    double size = std::max(std::sqrt(extentX * extentZ / buckets), std::max(extentX, extentZ) / buckets);
    if (!(size > 0.0) || !std::isfinite(size)) {
        size = std::max(1.0, std::max(extentX, extentZ));
    }
    m_dOriginX = minX;
    m_dOriginZ = minZ;
    m_dBucketSize = size;
    m_iColumns = BucketOf(extentX, size) + 1;
    m_iRows = BucketOf(extentZ, size) + 1;

    const auto bucketOf = [this](std::size_t index) {
        const std::int64_t column =
            std::clamp<std::int64_t>(BucketOf(m_vecX[index] - m_dOriginX, m_dBucketSize), 0, m_iColumns - 1);
        const std::int64_t row =
            std::clamp<std::int64_t>(BucketOf(m_vecZ[index] - m_dOriginZ, m_dBucketSize), 0, m_iRows - 1);
        return static_cast<std::size_t>(row * m_iColumns + column);
    };
    m_vecBucketStart.assign(static_cast<std::size_t>(m_iColumns * m_iRows) + 1, 0);
    for (std::size_t index = 0; index < waypoints.size(); ++index) {
        if (IsFinite(waypoints[index])) {
            ++m_vecBucketStart[bucketOf(index) + 1];
        }
    }
    for (std::size_t bucket = 1; bucket < m_vecBucketStart.size(); ++bucket) {
        m_vecBucketStart[bucket] += m_vecBucketStart[bucket - 1];
    }
    m_vecIndexes.resize(finite);
    std::vector<std::uint32_t> filled(m_vecBucketStart.begin(), m_vecBucketStart.end() - 1);
    for (std::size_t index = 0; index < waypoints.size(); ++index) {
        if (IsFinite(waypoints[index])) {
            m_vecIndexes[filled[bucketOf(index)]++] = static_cast<std::int32_t>(index);
        }
    }
}

float CNearestWaypointIndex::SquaredDistance(std::int32_t index, const Vec3& position) const
{
    const float dx = m_vecX[static_cast<std::size_t>(index)] - position.x;
    const float dz = m_vecZ[static_cast<std::size_t>(index)] - position.z;
    return dx * dx + dz * dz;
}

void CNearestWaypointIndex::SearchBucket(std::int64_t column, std::int64_t row, const Vec3& position, float& best,
                                         std::int32_t& bestIndex) const
{
    const std::size_t bucket = static_cast<std::size_t>(row * m_iColumns + column);
    for (std::uint32_t at = m_vecBucketStart[bucket]; at < m_vecBucketStart[bucket + 1]; ++at) {
        const std::int32_t index = m_vecIndexes[at];
        const float distance = SquaredDistance(index, position);
        if (distance < best || (distance == best && bestIndex >= 0 && index < bestIndex)) {
            best = distance;
            bestIndex = index;
        }
    }
}

void CNearestWaypointIndex::SearchRing(std::int64_t column, std::int64_t row, std::int64_t ring, const Vec3& position,
                                       float& best, std::int32_t& bestIndex) const
{
    const std::int64_t firstRow = std::max<std::int64_t>(row - ring, 0);
    const std::int64_t lastRow = std::min<std::int64_t>(row + ring, m_iRows - 1);
    const std::int64_t firstColumn = std::max<std::int64_t>(column - ring, 0);
    const std::int64_t lastColumn = std::min<std::int64_t>(column + ring, m_iColumns - 1);
    if (firstRow > lastRow || firstColumn > lastColumn) {
        return;
    }
    for (std::int64_t r = firstRow; r <= lastRow; ++r) {
        if (r == row - ring || r == row + ring) {
            for (std::int64_t c = firstColumn; c <= lastColumn; ++c) {
                SearchBucket(c, r, position, best, bestIndex);
            }
            continue;
        }
        if (column - ring >= 0 && column - ring < m_iColumns) {
            SearchBucket(column - ring, r, position, best, bestIndex);
        }
        if (ring > 0 && column + ring >= 0 && column + ring < m_iColumns) {
            SearchBucket(column + ring, r, position, best, bestIndex);
        }
    }
}

int CNearestWaypointIndex::FindNearest(const Vec3& position) const
{
    // From a position off the number line every squared distance is infinite or not a number.
    if (m_vecIndexes.empty() || !std::isfinite(position.x) || !std::isfinite(position.z)) {
        return 0;
    }
    const std::int64_t column = BucketOf(position.x - m_dOriginX, m_dBucketSize);
    const std::int64_t row = BucketOf(position.z - m_dOriginZ, m_dBucketSize);
    const auto outside = [](std::int64_t at, std::int64_t count) {
        return std::max<std::int64_t>({0, -at, at - (count - 1)});
    };
    const std::int64_t firstRing = std::max(outside(column, m_iColumns), outside(row, m_iRows));
    const std::int64_t lastRing =
        std::max({std::abs(column), std::abs(m_iColumns - 1 - column), std::abs(row), std::abs(m_iRows - 1 - row)});
    float best = kBound;
    std::int32_t bestIndex = -1;
    for (std::int64_t ring = firstRing; ring <= lastRing; ++ring) {
        // A waypoint in this ring lies at least ring - 1 buckets away in x or z; one more bucket of slack
        // covers a waypoint that rounding put beside its bucket.
        const double reach = double(std::max<std::int64_t>(ring - 2, 0)) * m_dBucketSize;
        if (reach * reach * kRoundingMargin > double(best)) {
            break;
        }
        SearchRing(column, row, ring, position, best, bestIndex);
    }
    return bestIndex < 0 ? 0 : bestIndex;
}

}  // namespace gd
