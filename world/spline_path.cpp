/*
 * Stores a path as points with straight segment lengths and evaluates it as a chain of cubic
 * curves. Add the points first, then call BuildTangents, then ask for positions: AddPoint keeps
 * the lengths up to date but leaves the new tangents zero. GetPointAt turns t into a distance,
 * FindSegment picks the segment, and EvaluateHermite blends its ends.
 */
#include "world/spline_path.h"

#include "world/vector4_matrix4.h"

#include <algorithm>

namespace gd {

namespace {

Vec3 UnitOrZero(const Vec3& v)
{
    // A zero vector has no direction and would divide by zero.
    return v.IsZero() ? v : v.Normalised();
}

}  // namespace

CSplinePath::CSplinePath(int capacity)
{
    if (capacity > 0) {
        m_vecPoints.reserve(static_cast<std::size_t>(capacity));
    }
}

void CSplinePath::AddPoint(const Vec3& position)
{
    if (m_vecPoints.empty()) {
        // Clear leaves the totals alone, so the first point of a new path resets them.
        m_fTotalLength = 0.0f;
        m_fLongestLength = 0.0f;
        m_iLongestIndex = 0;
    } else {
        SPathPoint& previous = m_vecPoints.back();
        previous.length = (position - previous.position).Length();
        m_fTotalLength += previous.length;
        // Of equally long segments the earliest stays. Points at 0, 3 and 7 on a line give lengths
        // 3 and 4, total 7 and longest index 1.
        if (previous.length > m_fLongestLength) {
            m_fLongestLength = previous.length;
            m_iLongestIndex = static_cast<int>(m_vecPoints.size() - 1);
        }
    }
    SPathPoint point;
    point.position = position;
    m_vecPoints.push_back(point);
}

Vec3 CSplinePath::ChordTerm(const Vec3& from, const Vec3& to, float length)
{
    if (length == 0.0f) {
        return Vec3();
    }
    return (to - from) * 3.0f / length;
}

Vec3 CSplinePath::GetStartTangent(std::size_t index) const
{
    const SPathPoint& point = m_vecPoints[index];
    const SPathPoint& next = m_vecPoints[index + 1];
    // This value makes the curve's second derivative zero at the path's start; GetEndTangent does
    // the same at its end.
    return (ChordTerm(point.position, next.position, point.length) - next.tangent) * 0.5f;
}

Vec3 CSplinePath::GetEndTangent(std::size_t index) const
{
    const SPathPoint& point = m_vecPoints[index];
    const SPathPoint& previous = m_vecPoints[index - 1];
    return (ChordTerm(previous.position, point.position, previous.length) - previous.tangent) * 0.5f;
}

void CSplinePath::BuildTangents()
{
    const std::size_t n = m_vecPoints.size();
    if (n < 2) {
        return;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Vec3 here = m_vecPoints[i].position;
        const Vec3 ahead = UnitOrZero(m_vecPoints[i + 1].position - here);
        const Vec3 behind = UnitOrZero(m_vecPoints[i - 1].position - here);
        // The vector behind points backwards, so subtracting it gives the forward direction. A
        // path that turns straight back gives zero.
        m_vecPoints[i].tangent = UnitOrZero(ahead - behind);
    }
    // The ends come last, as they are computed from their neighbours' tangents.
    m_vecPoints[0].tangent = GetStartTangent(0);
    m_vecPoints[n - 1].tangent = GetEndTangent(n - 1);
}

std::size_t CSplinePath::FindSegment(float c, float& before) const
{
    // Needs two points or more, or the subtraction wraps round; both callers check this.
    const std::size_t lastSegment = m_vecPoints.size() - 2;
    before = 0.0f;
    for (std::size_t k = 0; k < lastSegment; ++k) {
        const float end = before + m_vecPoints[k].length;
        if (!(end < c)) {
            return k;
        }
        before = end;
    }
    return lastSegment;
}

Vec3 CSplinePath::GetPointAt(float t) const
{
    if (m_vecPoints.size() < 2) {
        return m_vecPoints.empty() ? Vec3() : m_vecPoints.front().position;
    }
    // With lengths 3 and 4, t = 0.5 gives c = 3.5, which is segment 1 with before = 3 and u =
    // 0.125.
    const float c = m_fTotalLength * std::min(t, 1.0f);
    float before = 0.0f;
    const std::size_t k = FindSegment(c, before);
    const SPathPoint& start = m_vecPoints[k];
    const SPathPoint& end = m_vecPoints[k + 1];
    const float u = start.length == 0.0f ? 0.0f : (c - before) / start.length;
    // Tangents are per unit of length while u runs from 0 to 1, hence the scaling.
    return EvaluateHermite(start.position, start.tangent * start.length, end.position, end.tangent * start.length, u);
}

bool CSplinePath::IsOnLongestSegment(float t) const
{
    if (m_vecPoints.size() < 2) {
        return false;
    }
    float before = 0.0f;
    return FindSegment(m_fTotalLength * t, before) == static_cast<std::size_t>(m_iLongestIndex);
}

Vec3 CSplinePath::EvaluateHermite(const Vec3& p0, const Vec3& t0, const Vec3& p1, const Vec3& t1, float u)
{
    TMatrix4 basis;
    // The rows belong to u³, u², u and 1, the columns weight p0, p1, t0 and t1. At u = 1 the rows
    // add up to (0, 1, 0, 0), which is p1.
    basis.SetRow(0, TVector4(2.0f, -2.0f, 1.0f, 1.0f));
    basis.SetRow(1, TVector4(-3.0f, 3.0f, -2.0f, -1.0f));
    basis.SetRow(2, TVector4(0.0f, 0.0f, 1.0f, 0.0f));
    basis.SetRow(3, TVector4(1.0f, 0.0f, 0.0f, 0.0f));
    TMatrix4 geometry;
    geometry.SetRow(0, p0);
    geometry.SetRow(1, p1);
    geometry.SetRow(2, t0);
    geometry.SetRow(3, t1);
    TMatrix4 product;
    TMatrix4::Multiply(product, geometry, basis);
    TVector4 point;
    TVector4::Transform(point, TVector4(u * u * u, u * u, u, 1.0f), product);
    return Vec3(point.x, point.y, point.z);
}

void CSplinePath::Resize(int count)
{
    m_vecPoints.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void CSplinePath::Clear()
{
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity.
    std::vector<SPathPoint>().swap(m_vecPoints);
}

}  // namespace gd
