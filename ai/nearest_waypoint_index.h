#pragma once

#include "base/vectors.h"

#include <cstdint>
#include <vector>

// Finds the waypoint nearest to a position in x and z with the answer of a plain scan in list order:
// the least (x - p.x)^2 + (z - p.z)^2 in float arithmetic, below a bound of 100000000, the earliest
// waypoint winning a tie; 0 when none is below the bound. The waypoints are kept in square buckets
// of the x-z plane, searched in rings outward from the position's bucket until no unsearched bucket
// can hold a waypoint as near as the best so far.
namespace gd {

struct SWaypoint;

class CNearestWaypointIndex {
public:
    // A squared distance must lie below this to count.
    static constexpr float kBound = 100000000.0f;

    void Build(const std::vector<SWaypoint>& waypoints);
    void Clear();
    int FindNearest(const Vec3& position) const;

private:
    float SquaredDistance(std::int32_t index, const Vec3& position) const;
    // Searches the buckets of one ring around the position's bucket that lie on the grid.
    void SearchRing(std::int64_t column, std::int64_t row, std::int64_t ring, const Vec3& position, float& best,
                    std::int32_t& bestIndex) const;
    void SearchBucket(std::int64_t column, std::int64_t row, const Vec3& position, float& best,
                      std::int32_t& bestIndex) const;

    std::vector<float> m_vecX;
    std::vector<float> m_vecZ;
    // Waypoint indexes by bucket, each bucket in list order; bucket b spans m_vecBucketStart[b] to
    // m_vecBucketStart[b + 1].
    std::vector<std::int32_t> m_vecIndexes;
    std::vector<std::uint32_t> m_vecBucketStart;
    double m_dOriginX = 0.0;
    double m_dOriginZ = 0.0;
    double m_dBucketSize = 1.0;
    std::int64_t m_iColumns = 0;
    std::int64_t m_iRows = 0;
};

}  // namespace gd
