#pragma once

// Generates large waypoint scripts instead of keeping big files: a grid of waypoints 10 units apart
// whose sides are mostly two-way, some one-way either way and a few with a type that links nothing,
// with a diagonal here and there unless only the four neighbours are asked for. Equal sides make ties
// everywhere.

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace waypoint_tables::testing {

inline int32_t PickGridEdgeType(std::mt19937& random)
{
    const uint32_t roll = random() % 20;
    if (roll < 14) {
        return 0;
    }
    if (roll < 17) {
        return 1;
    }
    return roll < 19 ? 2 : 3;
}

// Waypoint ids are spread out (100 + 3 x index) so that edges are resolved by id, not by position.
inline std::string MakeGridScript(int32_t columns, int32_t rows, uint32_t seed, bool diagonals = true)
{
    std::mt19937 random(seed);
    std::ostringstream script;
    script << "-- Generated grid of " << columns << " x " << rows << " waypoints\n";
    script << "function AddRoadWarriorWaypoints(world)\n";
    const auto id = [columns](int32_t column, int32_t row) { return 100 + 3 * (row * columns + column); };
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            script << "\tworld:AddWaypointRoadWarrior(" << id(column, row) << ", " << column * 10 << ".0, 0.0, "
                   << row * 10 << ".0, 5.0)\n";
        }
    }
    int32_t edgeId = 1;
    const auto edge = [&](int32_t fromId, int32_t toId) {
        script << "\tworld:AddEdgeRoadWarrior(" << edgeId++ << ", " << PickGridEdgeType(random) << ", " << fromId
               << ", " << toId << ")\n";
    };
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            if (column + 1 < columns) {
                edge(id(column, row), id(column + 1, row));
            }
            if (row + 1 < rows) {
                edge(id(column, row), id(column, row + 1));
            }
            if (diagonals && column + 1 < columns && row + 1 < rows && random() % 16 == 0) {
                edge(id(column, row), id(column + 1, row + 1));
            }
        }
    }
    script << "end\n";
    return script.str();
}

}  // namespace waypoint_tables::testing
