/*
 * Answers route, patrol and debug drawing questions about one kind of waypoint from an N by N
 * next-hop table. Loading copies the world's lists and numbers the waypoints by index, then reads
 * the table from a file or computes it with the builder; both ways start the visit counts afresh.
 * A route is walked by looking up one hop after another while the destination stays fixed. Patrols
 * scan the current waypoint's table row, or at a junction compare its edges by visit counts, which
 * each choice there raises. Choosing reads the junction flags without computing them, so
 * classification belongs between loading and patrolling.
 */
#include "ai/waypoint_graph.h"

#include "ai/ai_debug_drawing.h"
#include "ai/next_hop_table_reader.h"
#include "physics/debug_lines.h"
#include "platform/crt/random.h"
#include "platform/win32/posix_path.h"
#include "skel/shell_report.h"
#include "waypoint_tables/waypoint_table_builder.h"
#include "world/spline_path.h"
#include "world/world_entity.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace gd {

namespace {

constexpr float kEdgeHeight = 48.0f;
// Patrol choices start from a count no visit count reaches.
constexpr std::int32_t kUnvisitedBound = 100000;
// About half of rand()'s range: an equally visited candidate replaces the choice half the time.
constexpr int kHalfChance = 16383;
constexpr float kPathMarkSpacing = 30.0f;
constexpr float kPathAboveTerrain = 2.0f;

void WarnAboutTable(const char* path, const std::string& what)
{
    ShellReportWarning(("Waypoint table " + std::string(path) + " " + what).c_str());
}

Vec3 LiftedAboveTerrain(Vec3 point)
{
    // Route points lie in the plane y = 0, so the height is replaced by the terrain's rather than
    // added to.
    point.y = TerrainCellHeight(point) + kPathAboveTerrain;
    return point;
}

Vec3 AtEdgeHeight(const SWaypoint& waypoint)
{
    return Vec3(waypoint.x, kEdgeHeight, waypoint.z);
}

}  // namespace

void CWaypointGraph::MakeEmpty()
{
    m_iCount = 0;
    // Swapping with a temporary gives the memory back as well, where clear() would keep the
    // capacity.
    std::vector<SWaypoint>().swap(m_vecWaypoints);
    std::vector<SWaypointEdge>().swap(m_vecEdges);
    std::vector<std::int32_t>().swap(m_vecNextHops);
    std::vector<std::int32_t>().swap(m_vecVisitCounts);
    m_nearest.Clear();
}

void CWaypointGraph::Destroy()
{
    MakeEmpty();
}

// Sets the count but leaves the next hops and visit counts empty, so they must be filled before
// any route or patrol question. Without a world the graph stays empty.
void CWaypointGraph::LoadLists(int kind)
{
    MakeEmpty();
    if (CWorldEntity* world = GetWorld()) {
        m_vecWaypoints = world->GetWaypoints(kind);
        m_vecEdges = world->GetEdges(kind);
    }
    // From here on id and position in the list are the same number, which the table's rows and
    // columns rely on.
    for (std::size_t index = 0; index < m_vecWaypoints.size(); ++index) {
        m_vecWaypoints[index].id = static_cast<float>(index);
    }
    m_iCount = static_cast<std::int32_t>(m_vecWaypoints.size());
    m_nearest.Build(m_vecWaypoints);
}

void CWaypointGraph::AllocateTables()
{
    // Widened before multiplying: 50000 waypoints give 2.5 billion cells, too many for a 32-bit
    // int.
    const std::size_t cells = static_cast<std::size_t>(m_iCount) * static_cast<std::size_t>(m_iCount);
    m_vecNextHops.assign(cells, -1);
    m_vecVisitCounts.assign(cells, -1);
}

void CWaypointGraph::LoadTable(const char* path, int kind)
{
    Destroy();
    LoadLists(kind);
    std::FILE* file = std::fopen(win32::ToPosixPath(path).c_str(), "r");
    if (!file) {
        // A level with no waypoints of this kind needs no table, so its missing file passes
        // without a warning.
        if (m_iCount > 0) {
            WarnAboutTable(path, std::string("refused: it cannot be opened (") + std::strerror(errno) + ")");
            MakeEmpty();
        }
        return;
    }
    SNextHopTable table = ReadNextHopTable(file, m_iCount);
    std::fclose(file);
    if (table.status == ENextHopTableStatus::kRefused) {
        WarnAboutTable(path, "refused: " + table.reason);
        MakeEmpty();
        return;
    }
    if (table.status == ENextHopTableStatus::kShort) {
        WarnAboutTable(path, "is short: " + table.reason);
    }
    // Allocating fills both tables with -1, so it has to come before the loaded hops are swapped
    // in, or it would wipe them.
    AllocateTables();
    m_vecNextHops.swap(table.hops);
}

void CWaypointGraph::BuildTable(int kind)
{
    LoadLists(kind);
    AllocateTables();
    waypoint_tables::CWaypointTableBuilder builder;
    for (const SWaypoint& waypoint : m_vecWaypoints) {
        builder.AddWaypoint(waypoint_tables::SWaypoint{waypoint.id, waypoint.x, waypoint.y, waypoint.z, waypoint.w});
    }
    // The waypoints' ids are their indexes now, so the tool resolves each end to the index it holds.
    for (const SWaypointEdge& edge : m_vecEdges) {
        builder.AddEdge(edge.id, edge.type, static_cast<std::int32_t>(edge.from.id),
                        static_cast<std::int32_t>(edge.to.id));
    }
    builder.EndInput();
    builder.BuildTables();
    m_vecNextHops.assign(builder.NextHops().begin(), builder.NextHops().end());
}

int CWaypointGraph::NextHopIndex(int from, int to) const
{
    // Does no range check: both indexes must already have passed IsIndex.
    const std::int32_t hop = m_vecNextHops[Cell(from, to)];
    return hop == -1 ? to : hop;
}

int CWaypointGraph::EdgeEnd(const SWaypoint& end) const
{
    const float index = end.id;
    // The range is tested as a float before the cast, because converting a value an int cannot
    // hold is undefined. A NaN fails the comparisons and gives -1 too.
    return index >= 0.0f && index < static_cast<float>(m_iCount) ? static_cast<int>(index) : -1;
}

SWaypoint CWaypointGraph::GetNextWaypoint(int from, int to) const
{
    if (!IsIndex(from) || !IsIndex(to)) {
        return SWaypoint();
    }
    return m_vecWaypoints[static_cast<std::size_t>(NextHopIndex(from, to))];
}

void CWaypointGraph::BuildPath(CSplinePath& path, int a, int b) const
{
    BuildRoute(path, a, b, false);
}

void CWaypointGraph::BuildPathFromStart(CSplinePath& path, int a, int b) const
{
    BuildRoute(path, a, b, true);
}

void CWaypointGraph::BuildRoute(CSplinePath& path, int a, int b, bool withStart) const
{
    path.Clear();
    if (!IsIndex(a) || !IsIndex(b) || a == b) {
        return;
    }
    int hop = NextHopIndex(a, b);
    // With b as the very next hop there is nothing to pass on the way, so only a path that
    // includes its start goes on.
    if (hop == b && !withStart) {
        return;
    }
    if (withStart) {
        AddWaypointPoint(path, a);
    }
    // A route visits each waypoint once at most; a table that leads in circles gives no path.
    for (int hops = 0; hop != b; ++hops) {
        // On a chain 0-1-2-3 the route from 0 to 3 adds 1 and 2 here and 3 after the loop. Still
        // being short of b after N additions means that some waypoint was repeated.
        if (hops == m_iCount) {
            path.Clear();
            return;
        }
        AddWaypointPoint(path, hop);
        hop = NextHopIndex(hop, b);
    }
    AddWaypointPoint(path, b);
    path.BuildTangents();
}

void CWaypointGraph::AddWaypointPoint(CSplinePath& path, int index) const
{
    const SWaypoint& waypoint = m_vecWaypoints[static_cast<std::size_t>(index)];
    path.AddPoint(Vec3(waypoint.x, 0.0f, waypoint.z));
}

int CWaypointGraph::FindNearestWaypoint(const Vec3& position) const
{
    return m_nearest.FindNearest(position);
}

Vec3 CWaypointGraph::GetWaypointPosition(int index) const
{
    if (!IsIndex(index)) {
        return Vec3();
    }
    const SWaypoint& waypoint = m_vecWaypoints[static_cast<std::size_t>(index)];
    return Vec3(waypoint.x, waypoint.y, waypoint.z);
}

Vec2 CWaypointGraph::GetWaypointXZ(int index) const
{
    if (!IsIndex(index)) {
        return Vec2();
    }
    const SWaypoint& waypoint = m_vecWaypoints[static_cast<std::size_t>(index)];
    return Vec2(waypoint.x, waypoint.z);
}

bool CWaypointGraph::IsWithinWaypointRadius(const Vec3& position, int index, float factor) const
{
    if (!IsIndex(index)) {
        return false;
    }
    const SWaypoint& waypoint = m_vecWaypoints[static_cast<std::size_t>(index)];
    const float dx = waypoint.x - position.x;
    const float dz = waypoint.z - position.z;
    // The waypoint's w is its radius and height is ignored. With w = 10 and factor 0.5 the radius
    // is 5, so an offset of 3 and 4 still counts as within: 25 <= 25.
    const float radius = factor * waypoint.w;
    return dx * dx + dz * dz <= radius * radius;
}

bool CWaypointGraph::IsJunction(int index)
{
    if (!IsIndex(index)) {
        return false;
    }
    // Taken by reference so that the answer is stored in the waypoint. 1 and 0 are decided
    // answers; any other value means the edges have yet to be counted.
    float& flag = m_vecWaypoints[static_cast<std::size_t>(index)].junction;
    if (flag == 1.0f) {
        return true;
    }
    if (flag == 0.0f) {
        return false;
    }
    int touching = 0;
    for (const SWaypointEdge& edge : m_vecEdges) {
        // One test for both ends, so an edge that starts and ends here counts once. The third
        // touching edge settles the matter.
        if (EdgeEnd(edge.from) == index || EdgeEnd(edge.to) == index) {
            if (++touching == 3) {
                flag = 1.0f;
                return true;
            }
        }
    }
    flag = 0.0f;
    return false;
}

void CWaypointGraph::ClassifyJunctions()
{
    // Called for the stored flags alone. A waypoint whose flag is still undecided is treated as a
    // junction by ChooseNextWaypoint.
    for (int index = 0; index < m_iCount; ++index) {
        IsJunction(index);
    }
}

int CWaypointGraph::ChooseAtPlainWaypoint(int previous, int current) const
{
    // Reads the raw entries, since NextHopIndex would turn -1 into a hop. On a chain 0-1-2, coming
    // from 0 to 1, the row holds 0, 1, 2: the first is the way back, the second is the waypoint
    // itself, so 2 is taken. At the end of the chain nothing is left and the drone turns back.
    for (int destination = 0; destination < m_iCount; ++destination) {
        const std::int32_t hop = m_vecNextHops[Cell(current, destination)];
        if (hop != -1 && hop != previous && hop != current) {
            return hop;
        }
    }
    return previous;
}

int CWaypointGraph::ChooseAtJunction(int previous, int current)
{
    std::int32_t least = kUnvisitedBound;
    int choice = -1;
    for (const SWaypointEdge& edge : m_vecEdges) {
        const int from = EdgeEnd(edge.from);
        const int to = EdgeEnd(edge.to);
        int candidate = -1;
        // Type 0 can be travelled both ways, type 1 from `from` to `to`, and type 2 the other way
        // round.
        if (from == current && (edge.type == 0 || edge.type == 1)) {
            candidate = to;
        } else if (to == current && (edge.type == 0 || edge.type == 2)) {
            candidate = from;
        }
        if (candidate < 0 || candidate == previous) {
            continue;
        }
        const std::int32_t visits = m_vecVisitCounts[Cell(current, candidate)];
        if (visits < least) {
            least = visits;
            choice = candidate;
        } else if (visits == least && crt::Random() < kHalfChance) {
            // Each tie is drawn against the choice so far, so among three equal candidates the
            // last wins about half the time and the other two about a quarter each.
            choice = candidate;
        }
    }
    // No other way out: turn back. `previous` is returned as it was given, without a range check.
    if (choice < 0) {
        return previous;
    }
    // Leaving by an edge makes it the most visited way out of here, and the way back from there the
    // next least attractive.
    m_vecVisitCounts[Cell(current, choice)] += 2;
    // From the starting -1 the way out now stands at 1 and the way back at 0, so exits still at -1
    // are preferred to both.
    m_vecVisitCounts[Cell(choice, current)] += 1;
    return choice;
}

int CWaypointGraph::ChooseNextWaypoint(int previous, int current)
{
    if (!IsIndex(current)) {
        return 0;
    }
    if (m_vecWaypoints[static_cast<std::size_t>(current)].junction == 0.0f) {
        return ChooseAtPlainWaypoint(previous, current);
    }
    return ChooseAtJunction(previous, current);
}

int CWaypointGraph::GetRandomWaypoint(int excluded) const
{
    if (m_iCount <= 1) {
        return 0;
    }
    // At least two waypoints exist here, so the modulus is not zero and redrawing can find one
    // that is not excluded.
    int index = crt::Random() % m_iCount;
    while (index == excluded) {
        index = crt::Random() % m_iCount;
    }
    return index;
}

std::int32_t CWaypointGraph::GetVisitCount(int current, int candidate) const
{
    // 0 stands for an index outside the graph; a pair no patrol has counted yet reads -1.
    return IsIndex(current) && IsIndex(candidate) ? m_vecVisitCounts[Cell(current, candidate)] : 0;
}

void CWaypointGraph::DrawWaypoints() const
{
    for (const SWaypoint& waypoint : m_vecWaypoints) {
        DrawPathCross(waypoint.x, waypoint.z);
    }
}

void CWaypointGraph::DrawEdges() const
{
    for (const SWaypointEdge& edge : m_vecEdges) {
        // Each edge carries copies of its end waypoints, so the line needs no index look-up.
        DrawLine3D(AtEdgeHeight(edge.from), AtEdgeHeight(edge.to));
    }
}

void CWaypointGraph::DrawRoute(int a, int b) const
{
    if (!IsIndex(a) || !IsIndex(b)) {
        return;
    }
    int here = a;
    // The hop limit ends a walk through a table that leads in circles; unlike BuildRoute, the
    // lines drawn up to then remain.
    for (int hops = 0; here != b && hops < m_iCount; ++hops) {
        const int next = NextHopIndex(here, b);
        if (next == here) {
            return;
        }
        DrawLine3D(AtEdgeHeight(m_vecWaypoints[static_cast<std::size_t>(here)]),
                   AtEdgeHeight(m_vecWaypoints[static_cast<std::size_t>(next)]));
        here = next;
    }
}

void CWaypointGraph::DrawPathCrosses(const CSplinePath& path)
{
    if (path.IsEmpty()) {
        return;
    }
    // The spacing as a share of the path's length: 120 units give a step of 0.25 and five crosses,
    // at t = 0, 0.25, 0.5, 0.75 and 1.
    const float step = kPathMarkSpacing / path.GetTotalLength();
    for (int mark = 0;; ++mark) {
        // A path of length 0 has an infinite step: its one mark is at t = 0.
        const float t = mark == 0 ? 0.0f : static_cast<float>(mark) * step;
        // Written as a negation so that a NaN ends the loop as well.
        if (!(t <= 1.0f)) {
            break;
        }
        const Vec3 point = path.GetPointAt(t);
        DrawPathCross(point.x, point.z);
    }
}

void CWaypointGraph::DrawPathOnTerrain(const CSplinePath& path, float t0, const SgdRGBA& colour)
{
    if (path.GetPointCount() < 2) {
        return;
    }
    const float step = kPathMarkSpacing / path.GetTotalLength();
    Vec3 from = LiftedAboveTerrain(path.GetPointAt(t0));
    for (int mark = 1;; ++mark) {
        // Computed from the mark number instead of by repeated adding, so rounding errors do not
        // build up.
        const float t = t0 + static_cast<float>(mark) * step;
        if (!(t <= 1.0f)) {
            break;
        }
        const Vec3 to = LiftedAboveTerrain(path.GetPointAt(t));
        DrawColouredLine3D(from, to, colour);
        from = to;
    }
    // Closes the remainder, which is usually shorter than a full step: for length 100 and t0 = 0.5
    // the loop draws to 0.8, stops at 1.1, and this line covers 0.8 to 1. For length 0 the loop
    // draws nothing and this is the only line.
    DrawColouredLine3D(from, LiftedAboveTerrain(path.GetPointAt(1.0f)), colour);
}

}  // namespace gd
