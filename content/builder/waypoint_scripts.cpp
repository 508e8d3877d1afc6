/*
 * Writes a waypoint graph as Lua text, all waypoints before all edges, so an edge comes after the
 * points it joins.
 */
#include "content/builder/waypoint_scripts.h"

#include "content/builder/lua_text.h"

#include <sstream>

namespace content {

std::string WaypointScriptText(const SGraph& graph)
{
    std::ostringstream text;
    text << "-- " << graph.kind << " waypoints of the sample level, written by the content builder.\n"
         << "local world = gWorld\n";
    for (std::size_t i = 0; i < graph.waypoints.size(); ++i) {
        const SPoint& point = graph.waypoints[i];
        // Ids count from 1 in list order. The radii are read by the same index, so there must be
        // one for each waypoint.
        text << "world:AddWaypoint" << graph.kind << "(" << i + 1 << ", " << LuaNumber(point.x) << ", "
             << LuaNumber(point.y) << ", " << LuaNumber(point.z) << ", " << LuaNumber(graph.radii[i]) << ")\n";
    }
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const SEdge& edge = graph.edges[i];
        // Edge ends are written as stored, with no shift to match the waypoint ids.
        text << "world:AddEdge" << graph.kind << "(" << i + 1 << ", " << edge.type << ", " << edge.from << ", "
             << edge.to << ")\n";
    }
    return text.str();
}

std::string AllGraphsScriptText()
{
    return "-- Loaded after the seven graph scripts; the sample level adds nothing here.\n";
}

}  // namespace content
