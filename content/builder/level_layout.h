#pragma once
// The sample level as one layout in code, from which every generated file derives so that they agree:
// the terrain grid (heights, normals, surface types), the roads flattened into it, the ground levelled
// under each building, the waypoint graphs along the roads, and where the Korvath, the buildings and the
// obstacles stand. The same seed gives the same layout, bit for bit: it draws only on the game's seeded
// generator and plain arithmetic.

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr unsigned int kLevelSeed = 1703;

// The steepest a road's shoulder rises or falls from the road's edge out across its verge, clear of the
// junctions: the heavy car, the weakest climber for its weight, drives up it from a standstill (its engine's
// pull matches its weight on 0.149, and in the physics it stalls on 0.145).
constexpr float kSteepestShoulder = 0.13f;

// Surface types of the grid; the world draws 0 and 4 as grass, 1 and 5 as road, 2 as rock, 3 as sand.
enum ESurfaceType : std::uint8_t {
    kSurfaceGrass = 0,
    kSurfaceRoad = 1,
    kSurfaceRock = 2,
    kSurfaceSand = 3,
    kSurfaceVerge = 4,  // the strip beside a road
    kSurfacePad = 5,    // under a building
};

struct SPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One graph of the seven, as its waypoint script declares it: waypoint ids are 1-based positions.
struct SEdge {
    std::int32_t type = 0;  // 0 both ways, 1 from the first to the second
    std::int32_t from = 0;  // 1-based waypoint ids
    std::int32_t to = 0;
};

struct SGraph {
    std::string kind;        // the suffix of AddWaypoint and AddEdge
    std::string scriptName;  // "LoadWaypoints" + kind file name
    std::string tableName;   // the ".lut" the game loads for it
    std::vector<SPoint> waypoints;
    std::vector<float> radii;  // one per waypoint: within it a car counts as there
    std::vector<SEdge> edges;
};

struct SPlacement {
    std::int32_t type = 0;
    SPoint position;       // on the ground
    float heading = 0.0f;  // degrees about y
    bool activated = false;
    std::string name;
};

struct SLevelLayout {
    std::int32_t pointsPerSide = 0;  // N
    float cellSize = 0.0f;
    float extent = 0.0f;  // the box runs from 0 to this in x and z
    float lowestY = 0.0f;
    float highestY = 0.0f;
    std::vector<float> heights;  // N x N, x fastest
    std::vector<SPoint> normals;
    std::vector<std::uint8_t> surfaceTypes;
    std::vector<std::vector<SPoint>> roads;  // centre lines, ground-level points
    float roadHalfWidth = 0.0f;
    SPoint korvath;
    // The tank's roam destinations by id: 0 by depot A, 1 by depot B, 2 the last roam point.
    std::vector<SPoint> korvathPath;
    // Where the tankers are rescued, on the road between the two depots, and its fuel-truck waypoint.
    SPoint crossing;
    std::int32_t crossingWaypoint = 0;
    std::vector<SPlacement> buildings;
    std::vector<SPlacement> obstacles;
    std::vector<SGraph> graphs;  // in the game's storage order of the seven graphs
};

// The full level: N = 257 points 12 apart over 0..3072.
SLevelLayout MakeLevelLayout(unsigned int seed = kLevelSeed);
// The same recipe on a grid of the given points per side over the given extent (small variants).
SLevelLayout MakeLevelLayout(unsigned int seed, std::int32_t pointsPerSide, float extent);

// The height of the layout's terrain at x, z, bilinear between the grid points.
float LayoutHeight(const SLevelLayout& layout, float x, float z);
// The distance from x, z to the nearest road centre line.
float DistanceToRoads(const SLevelLayout& layout, float x, float z);

}  // namespace content
