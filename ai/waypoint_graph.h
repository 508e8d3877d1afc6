#pragma once

#include "ai/nearest_waypoint_index.h"
#include "base/colours.h"
#include "base/vectors.h"
#include "world/waypoint.h"

#include <cstdint>
#include <vector>

namespace gd {

class CSplinePath;

// One waypoint graph of a level: a copy of the world's waypoint and edge lists of one kind, the
// next-hop table that the waypoint table tool computed for them, and the visit counts of the drones'
// patrols. Every route question is a table look-up: entry (i, j) is the first waypoint after i on a
// shortest path from i to j, i on the diagonal, -1 when j cannot be reached from i (a -1 entry is
// taken as a direct hop to j).
//
// The table always matches the lists: a table file that does not fit them is refused and leaves the
// graph empty. Queries given an index outside 0..N-1 answer zero or false, and a route that does not
// reach its destination within N hops gives an empty path.
class CWaypointGraph {
public:
    CWaypointGraph() = default;
    CWaypointGraph(const CWaypointGraph&) = delete;
    CWaypointGraph& operator=(const CWaypointGraph&) = delete;

    // Copies the world's lists of the kind and reads the table file for them. A file that cannot be
    // opened while the lists have waypoints, or that is refused, leaves the graph empty with a warning
    // naming the file and the reason; a short file loads with the rest -1 and a warning.
    void LoadTable(const char* path, int kind);
    // Copies the world's lists of the kind, each waypoint's id replaced by its index.
    void LoadLists(int kind);
    // Computes the table from the world's lists with the waypoint table tool's own rule.
    void BuildTable(int kind);
    // Empties the graph: lists, tables and N.
    void Destroy();

    // The record of next hop (from, to); the record of `to` when the entry is -1.
    SWaypoint GetNextWaypoint(int from, int to) const;
    // Fills the path with every waypoint after a up to and including b, in the plane y = 0, and builds
    // its tangents; empty when a = b, when b is a neighbour of a or cannot be reached.
    void BuildPath(CSplinePath& path, int a, int b) const;
    // The same with a itself first, for a vehicle that has yet to reach a: a, then every waypoint after
    // it up to and including b (two points when b is a neighbour of a); empty when a = b or when b
    // cannot be reached.
    void BuildPathFromStart(CSplinePath& path, int a, int b) const;
    int FindNearestWaypoint(const Vec3& position) const;
    Vec3 GetWaypointPosition(int index) const;
    Vec2 GetWaypointXZ(int index) const;
    bool IsWithinWaypointRadius(const Vec3& position, int index, float factor) const;
    // Counts the edges touching the waypoint once and caches the answer in its junction flag.
    bool IsJunction(int index);
    void ClassifyJunctions();
    // The drones' patrol choice of the waypoint after `current`, coming from `previous`.
    int ChooseNextWaypoint(int previous, int current);
    // 0 when the graph has at most one waypoint; else a random waypoint other than `excluded`.
    int GetRandomWaypoint(int excluded) const;

    // Debug drawing in white: a cross at every waypoint, every edge at height 48, and the route from
    // a towards b at height 48.
    void DrawWaypoints() const;
    void DrawEdges() const;
    void DrawRoute(int a, int b) const;
    // Crosses along the path every 30 units; nothing for an empty path.
    static void DrawPathCrosses(const CSplinePath& path);
    // The path from t0 on, 2 units above the terrain, in coloured lines every 30 units.
    static void DrawPathOnTerrain(const CSplinePath& path, float t0, const SgdRGBA& colour);

    int GetWaypointCount() const { return m_iCount; }
    const std::vector<SWaypoint>& GetWaypoints() const { return m_vecWaypoints; }
    const std::vector<SWaypointEdge>& GetEdges() const { return m_vecEdges; }
    // Row-major by (from, to).
    const std::vector<std::int32_t>& GetNextHops() const { return m_vecNextHops; }
    std::int32_t GetVisitCount(int current, int candidate) const;

private:
    bool IsIndex(int index) const { return index >= 0 && index < m_iCount; }
    std::size_t Cell(int from, int to) const
    {
        return static_cast<std::size_t>(from) * static_cast<std::size_t>(m_iCount) + static_cast<std::size_t>(to);
    }
    // N := the list count; the next hops and visit counts for it, every entry -1.
    void AllocateTables();
    // Lists, tables and index all empty.
    void MakeEmpty();
    int NextHopIndex(int from, int to) const;
    void BuildRoute(CSplinePath& path, int a, int b, bool withStart) const;
    // Appends the waypoint's position in the plane y = 0.
    void AddWaypointPoint(CSplinePath& path, int index) const;
    // The index an edge's end copy holds, or -1 when it does not name a waypoint of the graph.
    int EdgeEnd(const SWaypoint& end) const;
    int ChooseAtPlainWaypoint(int previous, int current) const;
    int ChooseAtJunction(int previous, int current);

    std::int32_t m_iCount = 0;
    std::vector<SWaypoint> m_vecWaypoints;
    std::vector<SWaypointEdge> m_vecEdges;
    std::vector<std::int32_t> m_vecNextHops;
    std::vector<std::int32_t> m_vecVisitCounts;
    CNearestWaypointIndex m_nearest;
};

}  // namespace gd
