/*
 * Checks the edge length table of a three-waypoint graph cell by cell: float differences, link
 * directions and the diagonal.
 */
#include "waypoint_tables/waypoint_table_builder.h"

#include <gtest/gtest.h>

namespace waypoint_tables {
namespace {

TEST(EdgeLengths, RoundsEachCoordinateDifferenceToFloatAndSetsTheDiagonalToZero)
{
    CWaypointTableBuilder builder;
    builder.AddWaypoint(SWaypoint{1.0f, 3.0f, 0.0f, 0.0f, 5.0f});
    builder.AddWaypoint(SWaypoint{2.0f, 1e-8f, 0.0f, 0.0f, 5.0f});
    builder.AddWaypoint(SWaypoint{3.0f, 3.0f, 3.0f, 4.0f, 5.0f});
    builder.AddEdge(1, kEdgeBothWays, 1, 2);
    // This type links only from the second end, so the length 5 (differences 0, 3 and 4) belongs
    // in cell (2, 0) while cell (0, 2) stays -1.
    builder.AddEdge(2, kEdgeSecondToFirst, 1, 3);
    builder.EndInput();
    builder.BuildTables();
    // In float, 3 - 1e-8 is 3; in double it would fall short of it.
    EXPECT_EQ(std::vector<double>(builder.EdgeLengths().begin(), builder.EdgeLengths().end()),
              (std::vector<double>{0.0, 3.0, -1.0, /**/ 3.0, 0.0, -1.0, /**/ 5.0, -1.0, 0.0}));
}

}  // namespace
}  // namespace waypoint_tables
