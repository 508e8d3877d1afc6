#pragma once

#include "base/vectors.h"

#include <cstddef>
#include <vector>

namespace gd {

struct SPathPoint {
    Vec3 position;
    Vec3 tangent;
    float length = 0.0f;  // of the straight segment to the next point; 0 for the last point
};

// The smooth path AI vehicles follow and missiles fly along: a list of points, addressed by one
// parameter t from 0 (first point) to 1 (last point) measured by length along the straight segments,
// each segment drawn as a cubic Hermite curve whose tangents come from the neighbouring points.
// Interior tangents are unit directions (or zero); the two end tangents are not normalised; a
// segment's tangents are scaled by its length when it is evaluated.
//
// Consecutive points at one position make a segment of length 0. Such a segment has no direction:
// an end condition across it takes its chord term as zero, and a point on it is its start point, so
// repeated points never divide by zero.
class CSplinePath {
public:
    explicit CSplinePath(int capacity = 0);

    void AddPoint(const Vec3& position);
    // Needs at least two points; fewer are left as they are.
    void BuildTangents();
    // The point at t; t above 1 gives the last point, t below 0 extrapolates the first segment. A path
    // of one point gives that point, an empty path the origin.
    Vec3 GetPointAt(float t) const;
    // Whether the point at t (t not clamped) lies on the longest segment.
    bool IsOnLongestSegment(float t) const;
    static Vec3 EvaluateHermite(const Vec3& p0, const Vec3& t0, const Vec3& p1, const Vec3& t1, float u);
    // The end conditions at a point: (3 (P(i+1) - P(i)) / L(i) - T(i+1)) / 2 for the first,
    // (3 (P(i) - P(i-1)) / L(i-1) - T(i-1)) / 2 for the last.
    Vec3 GetStartTangent(std::size_t index) const;
    Vec3 GetEndTangent(std::size_t index) const;
    // New points are all zero.
    void Resize(int count);
    // Empties the point list and releases its storage.
    void Clear();

    const std::vector<SPathPoint>& GetPoints() const { return m_vecPoints; }
    std::size_t GetPointCount() const { return m_vecPoints.size(); }
    bool IsEmpty() const { return m_vecPoints.empty(); }
    float GetTotalLength() const { return m_fTotalLength; }
    float GetLongestLength() const { return m_fLongestLength; }
    int GetLongestIndex() const { return m_iLongestIndex; }

private:
    // The first segment whose end is not below the arc length c (so a boundary belongs to the earlier
    // segment), and the summed length before it; the last segment when rounding leaves c beyond them all.
    std::size_t FindSegment(float c, float& before) const;
    // 3 (to - from) / length, zero for a segment of length 0.
    static Vec3 ChordTerm(const Vec3& from, const Vec3& to, float length);

    std::vector<SPathPoint> m_vecPoints;
    float m_fTotalLength = 0.0f;
    float m_fLongestLength = 0.0f;
    int m_iLongestIndex = 0;
};

}  // namespace gd
