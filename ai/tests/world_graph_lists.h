#pragma once

// Gives the world one kind of waypoint and edge lists, declared the way level scripts declare them,
// and hands the same declarations to the waypoint table tool, so that a test can write the tool's
// table for exactly what the world holds.

#include "waypoint_tables/waypoint_table_builder.h"
#include "world/waypoint.h"
#include "world/world_entity.h"

#include <cstdio>
#include <sstream>
#include <string>

class CWorldGraphLists {
public:
    explicit CWorldGraphLists(int kind) : m_kind(kind) { Clear(); }
    ~CWorldGraphLists() { Clear(); }
    CWorldGraphLists(const CWorldGraphLists&) = delete;
    CWorldGraphLists& operator=(const CWorldGraphLists&) = delete;

    void AddWaypoint(float id, float x, float y, float z, float w)
    {
        gd::SWaypoint waypoint;
        waypoint.id = id;
        waypoint.x = x;
        waypoint.y = y;
        waypoint.z = z;
        waypoint.w = w;
        Waypoints().push_back(waypoint);
        m_builder.AddWaypoint(waypoint_tables::SWaypoint{id, x, y, z, w});
    }

    // Each end resolves to the first waypoint with its id, or to index 0, as the world resolves them.
    void AddEdge(std::int32_t id, std::int32_t type, std::int32_t fromId, std::int32_t toId)
    {
        gd::SWaypointEdge edge;
        edge.id = id;
        edge.type = type;
        edge.from = Resolve(fromId);
        edge.to = Resolve(toId);
        gd::GetWorld()->GetEdges(m_kind).push_back(edge);
        m_builder.AddEdge(id, type, fromId, toId);
    }

    // The declarations of a generated waypoint script: its AddWaypoint... and AddEdge... lines.
    void AddScript(const std::string& script)
    {
        std::istringstream lines(script);
        std::string line;
        while (std::getline(lines, line)) {
            float id, x, y, z, w;
            int edgeId, type, fromId, toId;
            const std::size_t open = line.find('(');
            if (open == std::string::npos) {
                continue;
            }
            const char* arguments = line.c_str() + open + 1;
            if (line.find("AddWaypoint") != std::string::npos &&
                std::sscanf(arguments, "%f, %f, %f, %f, %f", &id, &x, &y, &z, &w) == 5) {
                AddWaypoint(id, x, y, z, w);
            } else if (line.find("AddEdge") != std::string::npos &&
                       std::sscanf(arguments, "%d, %d, %d, %d", &edgeId, &type, &fromId, &toId) == 4) {
                AddEdge(edgeId, type, fromId, toId);
            }
        }
    }

    // The tool's table for the declarations so far, written to the path.
    bool WriteToolTable(const std::string& path)
    {
        std::ostringstream diagnostics;
        m_builder.EndInput();
        m_builder.BuildTables();
        return m_builder.WriteTable(path.c_str(), diagnostics);
    }

    const waypoint_tables::CWaypointTableBuilder& Builder() const { return m_builder; }
    std::vector<gd::SWaypoint>& Waypoints() { return gd::GetWorld()->GetWaypoints(m_kind); }

private:
    void Clear()
    {
        gd::GetWorld()->GetWaypoints(m_kind).clear();
        gd::GetWorld()->GetEdges(m_kind).clear();
    }

    gd::SWaypoint Resolve(std::int32_t id)
    {
        const std::vector<gd::SWaypoint>& waypoints = Waypoints();
        for (std::size_t index = 0; index < waypoints.size(); ++index) {
            if (waypoints[index].id == static_cast<float>(id)) {
                gd::SWaypoint end = waypoints[index];
                end.id = static_cast<float>(index);
                return end;
            }
        }
        gd::SWaypoint end = waypoints.empty() ? gd::SWaypoint() : waypoints.front();
        end.id = 0.0f;
        return end;
    }

    int m_kind;
    waypoint_tables::CWaypointTableBuilder m_builder;
};
