#include "content/builder/level_layout.h"

#include "content/builder/building_shape.h"
#include "platform/crt/random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace content {

namespace {

constexpr std::int32_t kFullPoints = 257;
constexpr float kFullExtent = 3072.0f;
constexpr std::int32_t kHillCount = 14;
constexpr std::int32_t kJunctionsPerSide = 3;
constexpr std::int32_t kRoadPieces = 4;  // road-warrior waypoints per road between two junctions
constexpr float kWaypointLift = 1.0f;
constexpr float kDroneLift = 30.0f;
// Buildings of type 0 are plain: the drones do not report them, so no spur leads there.
constexpr std::int32_t kPlainBuilding = 0;
constexpr std::int32_t kSpurPieces = 2;
// The Korvath's routes are splines through its waypoints, which bow out between waypoints far apart;
// waypoints at most this far apart along a road hold its route within a few units of the road.
constexpr float kKorvathPieceLength = 130.0f;
// The tankers' waypoints off the roads lie at most this far apart, as closely as along their roads.
constexpr float kTankerPieceLength = 60.0f;

struct SHill {
    float x, z, radius, height;
};

// A value drawn evenly from [low, high), from the game's generator only.
float Draw(float low, float high)
{
    return low + (high - low) * static_cast<float>(crt::Random()) / static_cast<float>(crt::kRandMax + 1);
}

float Smoothstep(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The land before the roads: seeded hills on a gently rolling floor.
class CLand {
public:
    explicit CLand(float extent) : m_extent(extent)
    {
        const float scale = extent / kFullExtent;
        for (std::int32_t i = 0; i < kHillCount; ++i) {
            const float x = Draw(0.0f, extent);
            const float z = Draw(0.0f, extent);
            const float radius = Draw(150.0f, 450.0f) * scale;
            const float height = Draw(12.0f, 70.0f);
            m_hills.push_back(SHill{x, z, radius, height});
        }
    }

    float Height(float x, float z) const
    {
        const float k = 6.2831853f / m_extent;
        float h = 8.0f + 4.0f * std::sin(1.3f * k * x) * std::cos(0.9f * k * z);
        for (const SHill& hill : m_hills) {
            const float dx = x - hill.x;
            const float dz = z - hill.z;
            h += hill.height * std::exp(-(dx * dx + dz * dz) / (hill.radius * hill.radius));
        }
        return h;
    }

    // The road's level at a point: the land averaged over a disc, so that roads climb gently and two
    // roads agree where they cross.
    float RoadHeight(float x, float z) const
    {
        constexpr float kReach = 60.0f;
        float sum = Height(x, z);
        for (std::int32_t i = 0; i < 8; ++i) {
            const float a = 0.78539816f * static_cast<float>(i);
            sum += Height(x + kReach * std::cos(a), z + kReach * std::sin(a));
        }
        return sum / 9.0f;
    }

private:
    float m_extent;
    std::vector<SHill> m_hills;
};

struct SNearest {
    float distance;
    float x, z;  // the nearest point of the road
};

SNearest NearestOnSegment(const SPoint& a, const SPoint& b, float x, float z)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    float t = lengthSquared > 0.0f ? ((x - a.x) * dx + (z - a.z) * dz) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float px = a.x + t * dx;
    const float pz = a.z + t * dz;
    return SNearest{std::hypot(x - px, z - pz), px, pz};
}

SNearest NearestOnRoad(const std::vector<SPoint>& road, float x, float z)
{
    SNearest best{1e30f, x, z};
    for (std::size_t i = 1; i < road.size(); ++i) {
        const SNearest candidate = NearestOnSegment(road[i - 1], road[i], x, z);
        if (candidate.distance < best.distance) {
            best = candidate;
        }
    }
    return best;
}

SNearest NearestOnRoads(const std::vector<std::vector<SPoint>>& roads, float x, float z)
{
    SNearest best{1e30f, x, z};
    for (const std::vector<SPoint>& road : roads) {
        const SNearest candidate = NearestOnRoad(road, x, z);
        if (candidate.distance < best.distance) {
            best = candidate;
        }
    }
    return best;
}

using Junctions = std::array<std::array<SPoint, kJunctionsPerSide>, kJunctionsPerSide>;  // [row z][column x]

Junctions PlaceJunctions(float extent)
{
    constexpr float kAt[kJunctionsPerSide] = {0.16f, 0.5f, 0.84f};
    Junctions junctions;
    for (std::int32_t row = 0; row < kJunctionsPerSide; ++row) {
        for (std::int32_t column = 0; column < kJunctionsPerSide; ++column) {
            const float jitter = 0.03f * extent;
            junctions[row][column].x = kAt[column] * extent + Draw(-jitter, jitter);
            junctions[row][column].z = kAt[row] * extent + Draw(-jitter, jitter);
        }
    }
    return junctions;
}

// How far apart two roads' distances are where the ground beside them is blended between the two.
constexpr float kRoadsideBlend = 24.0f;
// The ground beside a road is cut down or filled up to rise or fall from the road's level by at most
// kShoulderRise a unit out from its edge, a bound that bends into the land over kShoulderBend in height.
// The land rose by up to 0.44 a unit from the edge of a road cut into a hillside, a bank that the heavier
// cars climbing off the road stuck on; the bend keeps the bank's foot and top from being crests a car at
// speed leaves the ground on. Past kShoulderReach from the edge the bound opens by kLandRise a unit more,
// so that the valley's walls far from the roads keep their height: cut to the shoulder's rise, they fell
// below the view from the middle junction and the level's edge showed sky below the horizon.
constexpr float kShoulderRise = 0.08f;
constexpr float kShoulderBend = 12.0f;
constexpr float kShoulderReach = 250.0f;
constexpr float kLandRise = 0.3f;

// The smooth least of a and b and the share of a in it: the lesser where they differ by the bend or
// more, and between them a blend whose slope turns from the one's to the other's.
struct SSmoothLeast {
    float value;
    float shareOfA;
};

SSmoothLeast SmoothLeast(float a, float b, float bend)
{
    const float h = std::clamp(0.5f + 0.5f * (b - a) / bend, 0.0f, 1.0f);
    return SSmoothLeast{b + h * (a - b) - bend * h * (1.0f - h), h};
}

// Where the ground beside the roads is reckoned from: the distance from the roads' middles and the
// road's level there, each blended between two roads where they meet. The nearest road alone gives a
// distance that turns sharply on the line halfway between two roads in the corner where they meet, and
// the verges that follow it left a crease along that line that a car cutting the corner crossed.
struct SRoadside {
    float distance;
    float roadHeight;
};

SRoadside Roadside(const std::vector<std::vector<SPoint>>& roads, const CLand& land, float x, float z)
{
    SRoadside side{0.0f, 0.0f};
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const SNearest nearest = NearestOnRoad(roads[r], x, z);
        const float height = land.RoadHeight(nearest.x, nearest.z);
        if (r == 0) {
            side = SRoadside{nearest.distance, height};
            continue;
        }
        const SSmoothLeast least = SmoothLeast(side.distance, nearest.distance, kRoadsideBlend);
        side = SRoadside{least.value, height + least.shareOfA * (side.roadHeight - height)};
    }
    return side;
}

// The land the given distance out from a road's edge, cut down or filled up to within the shoulder's
// rise from the road's level.
float CutAndFill(float land, float roadHeight, float out)
{
    const float rise = kShoulderRise * std::max(out, 0.0f) + kLandRise * std::max(out - kShoulderReach, 0.0f);
    const float cut = SmoothLeast(land, roadHeight + rise, kShoulderBend).value;
    return -SmoothLeast(-cut, rise - roadHeight, kShoulderBend).value;
}

void FlattenRoads(SLevelLayout& layout, const CLand& land)
{
    const float blend = 3.0f * layout.cellSize;
    const std::int32_t n = layout.pointsPerSide;
    layout.heights.resize(static_cast<std::size_t>(n) * n);
    layout.surfaceTypes.resize(layout.heights.size());
    for (std::int32_t iz = 0; iz < n; ++iz) {
        for (std::int32_t ix = 0; ix < n; ++ix) {
            const float x = static_cast<float>(ix) * layout.cellSize;
            const float z = static_cast<float>(iz) * layout.cellSize;
            const SNearest road = NearestOnRoads(layout.roads, x, z);
            const SRoadside side = Roadside(layout.roads, land, x, z);
            const float out = side.distance - layout.roadHalfWidth;
            const float weight = Smoothstep(out / blend);
            const std::size_t at = static_cast<std::size_t>(iz) * n + ix;
            const float banked = CutAndFill(land.Height(x, z), side.roadHeight, out);
            layout.heights[at] = side.roadHeight + weight * (banked - side.roadHeight);
            layout.surfaceTypes[at] = road.distance <= layout.roadHalfWidth           ? kSurfaceRoad
                                      : road.distance <= layout.roadHalfWidth + blend ? kSurfaceVerge
                                                                                      : kSurfaceGrass;
        }
    }
}

float GridHeight(const SLevelLayout& layout, std::int32_t ix, std::int32_t iz)
{
    const std::int32_t n = layout.pointsPerSide;
    ix = std::clamp(ix, 0, n - 1);
    iz = std::clamp(iz, 0, n - 1);
    return layout.heights[static_cast<std::size_t>(iz) * n + ix];
}

// The bending ends once no height in a sweep moves by more than this.
constexpr float kBendSettled = 0.001f;
constexpr std::int32_t kMostBendSweeps = 4000;
// A crest, where the slope falls away, throws a car at speed off its wheels; a dip only presses it onto
// them. The bending weighs a crest this many times a dip of the same bend, so that the ground bends into
// dips where it must bend: bent evenly, the way from a road down to a building's level 18 units below
// fell away by 0.25 within a cell at the road's edge.
constexpr float kCrestWeight = 32.0f;

// The height at a grid point that bends the ground least, the heights round it held: the least weighted
// sum of the squared second differences of the rows, columns and diagonals through it (a diagonal's at a
// quarter, as its points lie a cell's diagonal apart; a crest's at kCrestWeight times a dip's).
float LeastBendingHeight(const SLevelLayout& layout, std::int32_t ix, std::int32_t iz)
{
    struct SLine {
        std::int32_t dx, dz;
        float weight;
    };
    constexpr SLine kLines[] = {{1, 0, 1.0f}, {0, 1, 1.0f}, {1, 1, 0.25f}, {1, -1, 0.25f}};
    const float here = GridHeight(layout, ix, iz);
    float pull = 0.0f;
    float weights = 0.0f;
    for (const SLine& line : kLines) {
        // The three second differences along the line that hold this point: at its middle and at each end.
        for (std::int32_t offset = -1; offset <= 1; ++offset) {
            const std::int32_t cx = ix + offset * line.dx;
            const std::int32_t cz = iz + offset * line.dz;
            const float share = offset == 0 ? -2.0f : 1.0f;
            const float difference = GridHeight(layout, cx - line.dx, cz - line.dz) -
                                     2.0f * GridHeight(layout, cx, cz) + GridHeight(layout, cx + line.dx, cz + line.dz);
            const float weight = difference < 0.0f ? line.weight * kCrestWeight : line.weight;
            pull += weight * share * (difference - share * here);
            weights += weight * share * share;
        }
    }
    return -pull / weights;
}

// The points settle in sweeps to the heights that bend the ground least, as a thin plate laid over the
// heights round them: a level, the roads and the land past the points hold theirs, and the ground between
// joins them with the least bending. Each height steps all the way to its least bending and no further:
// stepped past it, a height whose crest turns to a dip on the way overshoots by the crest's weight, and the
// sweeps run away.
void BendGround(SLevelLayout& layout, const std::vector<std::size_t>& settling)
{
    const auto n = static_cast<std::size_t>(layout.pointsPerSide);
    for (std::int32_t sweep = 0; sweep < kMostBendSweeps; ++sweep) {
        float moved = 0.0f;
        for (const std::size_t at : settling) {
            const auto ix = static_cast<std::int32_t>(at % n);
            const auto iz = static_cast<std::int32_t>(at / n);
            const float step = LeastBendingHeight(layout, ix, iz) - layout.heights[at];
            layout.heights[at] += step;
            moved = std::max(moved, std::fabs(step));
        }
        if (moved < kBendSettled) {
            return;
        }
    }
}

// The grid points off the roads where the test holds, in grid order; none within two of the grid's edge,
// so that every line through one is whole.
template <typename Settles> std::vector<std::size_t> SettlingPoints(const SLevelLayout& layout, Settles settles)
{
    const std::int32_t n = layout.pointsPerSide;
    std::vector<std::size_t> settling;
    for (std::int32_t iz = 2; iz < n - 2; ++iz) {
        for (std::int32_t ix = 2; ix < n - 2; ++ix) {
            const std::size_t at = static_cast<std::size_t>(iz) * n + ix;
            if (layout.surfaceTypes[at] != kSurfaceRoad &&
                settles(static_cast<float>(ix) * layout.cellSize, static_cast<float>(iz) * layout.cellSize)) {
                settling.push_back(at);
            }
        }
    }
    return settling;
}

// How far from a road's edge its verges are bent to meet the land: the blend of heights that flattens the
// road over three cells left a crest where it met a hillside, up to 0.49 in slope, that a car crossing the
// road at speed left the ground on.
constexpr float kVergeBendCells = 5.0f;

void BendVerges(SLevelLayout& layout)
{
    const float reach = layout.roadHalfWidth + kVergeBendCells * layout.cellSize;
    BendGround(layout, SettlingPoints(layout, [&layout, reach](float x, float z) {
                   return DistanceToRoads(layout, x, z) < reach;
               }));
}

// Normals by central differences; steep open ground becomes rock and low open ground sand.
void ShadeGround(SLevelLayout& layout)
{
    const std::int32_t n = layout.pointsPerSide;
    layout.normals.resize(layout.heights.size());
    for (std::int32_t iz = 0; iz < n; ++iz) {
        for (std::int32_t ix = 0; ix < n; ++ix) {
            const float dx =
                (GridHeight(layout, ix + 1, iz) - GridHeight(layout, ix - 1, iz)) / (2.0f * layout.cellSize);
            const float dz =
                (GridHeight(layout, ix, iz + 1) - GridHeight(layout, ix, iz - 1)) / (2.0f * layout.cellSize);
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            const std::size_t at = static_cast<std::size_t>(iz) * n + ix;
            SPoint& normal = layout.normals[at];
            normal = SPoint{-dx / length, 1.0f / length, -dz / length};
            std::uint8_t& type = layout.surfaceTypes[at];
            if (type == kSurfaceGrass && normal.y < 0.93f) {
                type = kSurfaceRock;
            } else if (type == kSurfaceGrass && layout.heights[at] < 6.0f) {
                type = kSurfaceSand;
            }
        }
    }
    const auto [lowest, highest] = std::minmax_element(layout.heights.begin(), layout.heights.end());
    layout.lowestY = *lowest;
    layout.highestY = *highest;
}

SPoint OnGround(const SLevelLayout& layout, float x, float z, float lift = 0.0f)
{
    return SPoint{x, LayoutHeight(layout, x, z) + lift, z};
}

// The point the fraction t of the way from a to b, across the ground.
SPoint Between(const SPoint& a, const SPoint& b, float t)
{
    return SPoint{a.x + t * (b.x - a.x), 0.0f, a.z + t * (b.z - a.z)};
}

// The point the fraction t of the way from a to b (before a or past b outside 0 to 1), moved square to
// the line by the distance side: to one side of it when positive, to the other when negative.
SPoint Beside(const SPoint& a, const SPoint& b, float t, float side)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length = std::hypot(dx, dz);
    const SPoint on = Between(a, b, t);
    return SPoint{on.x - side * dz / length, 0.0f, on.z + side * dx / length};
}

// The side of the line from a to b that the point lies on, as the sign Beside takes for it.
float SideOf(const SPoint& a, const SPoint& b, const SPoint& point)
{
    return (b.x - a.x) * (point.z - a.z) - (b.z - a.z) * (point.x - a.x) >= 0.0f ? 1.0f : -1.0f;
}

// A spot beside the road through a and b, at the given side distance from its middle, that keeps
// clear of every road by at least the clearance; the other side when this one is not clear.
SPoint BesideRoad(const SLevelLayout& layout, const SPoint& a, const SPoint& b, float along, float side,
                  float clearance)
{
    for (const float sign : {1.0f, -1.0f}) {
        const SPoint spot = Beside(a, b, along, sign * side);
        if (DistanceToRoads(layout, spot.x, spot.z) >= clearance && spot.x > 0.0f && spot.z > 0.0f &&
            spot.x < layout.extent && spot.z < layout.extent) {
            return OnGround(layout, spot.x, spot.z);
        }
    }
    const SPoint spot = Beside(a, b, along, side);
    return OnGround(layout, spot.x, spot.z);
}

void MarkPad(SLevelLayout& layout, const SPoint& at, float radius)
{
    const std::int32_t n = layout.pointsPerSide;
    for (std::int32_t iz = 0; iz < n; ++iz) {
        for (std::int32_t ix = 0; ix < n; ++ix) {
            const float x = static_cast<float>(ix) * layout.cellSize;
            const float z = static_cast<float>(iz) * layout.cellSize;
            std::uint8_t& type = layout.surfaceTypes[static_cast<std::size_t>(iz) * n + ix];
            if (type != kSurfaceRoad && std::hypot(x - at.x, z - at.z) <= radius) {
                type = kSurfacePad;
            }
        }
    }
}

constexpr float kBuildingClearance = 60.0f;
constexpr float kDegreesPerRadian = 57.29578f;
// Inside the buildings' active radius of 30 (40 for a fuel depot).
constexpr float kBuildingWaypointRadius = 12.0f;

// A building's floor lies halfway between the land where it stands and its nearest road: the forecourt then
// climbs or falls to the road only as far as the ground behind the building is cut or filled, and neither
// way out has to bend the ground more than the other. Left at the land's height below its road, the medium
// building stood 18 units below the road's edge 53 units away, more than a way whose slope falls away by
// at most 0.125 within a cell can fall.
float FloorHeight(const SLevelLayout& layout, const SPoint& at)
{
    const SNearest road = NearestOnRoads(layout.roads, at.x, at.z);
    return 0.5f * (at.y + LayoutHeight(layout, road.x, road.z));
}

// Facing the nearest road, so that the way in from the road meets the forecourt and not the walls.
float HeadingTowardsRoad(const SLevelLayout& layout, const SPoint& at)
{
    const SNearest road = NearestOnRoads(layout.roads, at.x, at.z);
    return std::atan2(road.x - at.x, road.z - at.z) * kDegreesPerRadian;
}

void PlaceBuildings(SLevelLayout& layout, const Junctions& j)
{
    struct SPlan {
        std::int32_t type;
        bool activated;
        const char* name;
        SPoint a, b;  // the road it stands beside
        float along;
    };
    const SPlan plans[] = {
        {0, true, "spawnpoint_light0", j[0][0], j[0][1], 0.5f},
        {1, false, "spawnpoint_medium0", j[1][0], j[1][1], 0.5f},
        {2, false, "spawnpoint_heavy0", j[1][1], j[2][1], 0.5f},
        {0, false, "spawnpoint_light1", j[2][1], j[2][2], 0.5f},
        {3, false, "spawnpoint_objective0", j[0][1], j[0][2], 0.8f},
        {3, false, "spawnpoint_objective1", j[1][2], j[2][2], 0.8f},
    };
    const float side = layout.roadHalfWidth + 70.0f;
    for (const SPlan& plan : plans) {
        SPlacement building;
        building.type = plan.type;
        building.activated = plan.activated;
        building.name = plan.name;
        building.position = BesideRoad(layout, plan.a, plan.b, plan.along, side, kBuildingClearance);
        building.position.y = FloorHeight(layout, building.position);
        building.heading = HeadingTowardsRoad(layout, building.position);
        layout.buildings.push_back(building);
    }
}

// How far a point lies outside the ground from the building's back wall to its spawn point, in the
// building's own frame: the spawn point at the origin, the building behind it along -z.
float DistanceFromBuildingGround(const SPlacement& building, float x, float z)
{
    const float radians = building.heading / kDegreesPerRadian;
    const float dx = x - building.position.x;
    const float dz = z - building.position.z;
    const float across = dx * std::cos(radians) - dz * std::sin(radians);
    const float along = dx * std::sin(radians) + dz * std::cos(radians);
    const float back = -kBuildingSetBack - kBuildingHalfSide;
    const float outsideAcross = std::max(std::fabs(across) - kBuildingHalfSide, 0.0f);
    const float outsideAlong = std::max({along, back - along, 0.0f});
    return std::hypot(outsideAcross, outsideAlong);
}

// The level under a building reaches a cell's diagonal past the building and its spawn point, so that
// every cell they touch is level at all four corners; that takes in the forecourt.
float LevelReach(const SLevelLayout& layout)
{
    return layout.cellSize * std::sqrt(2.0f);
}

// The ground under a building and its forecourt levelled to the building's floor, so that its walls stand
// on the ground all round. Roads keep their own level.
void LevelBuildingGround(SLevelLayout& layout, const SPlacement& building)
{
    const float level = LevelReach(layout);
    for (const std::size_t at : SettlingPoints(layout, [&building, level](float x, float z) {
             return DistanceFromBuildingGround(building, x, z) <= level;
         })) {
        layout.heights[at] = building.position.y;
    }
}

// How far past the level the ground round a building is bent to meet the hillside and the roads: room
// enough for a way out to a road or a hillside 10 to 20 units above or below the floor, and for the
// ground behind a floor raised above a falling hillside to fall away gently.
constexpr float kBendCells = 9.0f;

// The ground round a building's level bent as little as it can be where it meets the hillside and the
// roads: a blend of heights over a fixed width bent it most where the level met a slope, the more the
// higher the level stood above or below the land, in a crest that launched a car at speed.
void BendGroundRound(SLevelLayout& layout, const SPlacement& building)
{
    const float level = LevelReach(layout);
    const float reach = level + kBendCells * layout.cellSize;
    BendGround(layout, SettlingPoints(layout, [&building, level, reach](float x, float z) {
                   const float distance = DistanceFromBuildingGround(building, x, z);
                   return distance > level && distance < reach;
               }));
}

void PlaceObstacles(SLevelLayout& layout)
{
    for (std::int32_t i = 0; i < 12; ++i) {
        const std::vector<SPoint>& road = layout.roads[static_cast<std::size_t>(i) % layout.roads.size()];
        const std::size_t piece = static_cast<std::size_t>(crt::Random()) % (road.size() - 1);
        SPlacement obstacle;
        obstacle.type = i % 3;
        // Drawn one at a time, in the order the game's own build drew them: as two arguments of one call
        // they came in whatever order the compiler chose, and the tests' build put every obstacle elsewhere.
        const float side = layout.roadHalfWidth + Draw(20.0f, 45.0f);
        const float along = Draw(0.2f, 0.8f);
        obstacle.position = BesideRoad(layout, road[piece], road[piece + 1], along, side, layout.roadHalfWidth + 12.0f);
        obstacle.heading = Draw(0.0f, 360.0f);
        layout.obstacles.push_back(obstacle);
    }
}

float SquaredDistanceXZ(const SPoint& a, const SPoint& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

// Graph building: waypoints keyed by position, so that routes sharing a junction share its waypoint.
class CGraphBuilder {
public:
    // Every waypoint gets the road's half width as its radius.
    CGraphBuilder(const SLevelLayout& layout, float lift) : m_layout(layout), m_lift(lift) {}

    std::int32_t Waypoint(float x, float z)
    {
        for (std::size_t i = 0; i < m_graph.waypoints.size(); ++i) {
            if (m_graph.waypoints[i].x == x && m_graph.waypoints[i].z == z) {
                return static_cast<std::int32_t>(i) + 1;
            }
        }
        m_graph.waypoints.push_back(OnGround(m_layout, x, z, m_lift));
        m_graph.radii.push_back(m_layout.roadHalfWidth);
        return static_cast<std::int32_t>(m_graph.waypoints.size());
    }

    // A spur both ways from the nearest waypoint so far to the point, which gets the radius.
    void Spur(const SPoint& to, std::int32_t pieces, float radius)
    {
        const auto nearest = std::min_element(
            m_graph.waypoints.begin(), m_graph.waypoints.end(),
            [&to](const SPoint& a, const SPoint& b) { return SquaredDistanceXZ(a, to) < SquaredDistanceXZ(b, to); });
        Road(*nearest, to, pieces, 0);
        m_graph.radii[static_cast<std::size_t>(Waypoint(to.x, to.z) - 1)] = radius;
    }

    // Waypoints from a to b in pieces (a's included), each linked to the last.
    void Road(const SPoint& a, const SPoint& b, std::int32_t pieces, std::int32_t type)
    {
        std::int32_t previous = Waypoint(a.x, a.z);
        for (std::int32_t i = 1; i <= pieces; ++i) {
            // The last piece ends on b itself: a + 1 x (b - a) may round off b, and the route would
            // break in two at a waypoint's near twin.
            const float t = static_cast<float>(i) / static_cast<float>(pieces);
            const SPoint at = i == pieces ? b : Between(a, b, t);
            const std::int32_t next = Waypoint(at.x, at.z);
            m_graph.edges.push_back(SEdge{type, previous, next});
            previous = next;
        }
    }

    // A road both ways in as many pieces as keep each within the length.
    void RoadInPieces(const SPoint& a, const SPoint& b, float pieceLength)
    {
        const float length = std::sqrt(SquaredDistanceXZ(a, b));
        Road(a, b, std::max(1, static_cast<std::int32_t>(std::ceil(length / pieceLength))), 0);
    }

    SGraph Finish(const std::string& kind, const std::string& scriptSuffix, const std::string& tableName)
    {
        m_graph.kind = kind;
        m_graph.scriptName = "LoadWaypoints" + scriptSuffix + ".lua";
        m_graph.tableName = tableName;
        return m_graph;
    }

private:
    const SLevelLayout& m_layout;
    float m_lift;
    SGraph m_graph;
};

// The road point nearest to a building, where a route to it ends.
SPoint RoadStop(const SLevelLayout& layout, const SPoint& building)
{
    const SNearest road = NearestOnRoads(layout.roads, building.x, building.z);
    return SPoint{road.x, 0.0f, road.z};
}

// The Korvath's road grid: every road from junction to junction, in pieces that keep its route on it.
void AddKorvathGrid(CGraphBuilder& graph, const Junctions& j)
{
    for (std::int32_t a = 0; a < kJunctionsPerSide; ++a) {
        for (std::int32_t b = 0; b + 1 < kJunctionsPerSide; ++b) {
            graph.RoadInPieces(j[a][b], j[a][b + 1], kKorvathPieceLength);
            graph.RoadInPieces(j[b][a], j[b + 1][a], kKorvathPieceLength);
        }
    }
}

void BuildGraphs(SLevelLayout& layout, const Junctions& j)
{
    CGraphBuilder roadWarrior(layout, kWaypointLift);
    for (std::int32_t a = 0; a < kJunctionsPerSide; ++a) {
        for (std::int32_t b = 0; b + 1 < kJunctionsPerSide; ++b) {
            roadWarrior.Road(j[a][b], j[a][b + 1], kRoadPieces, 0);
            roadWarrior.Road(j[b][a], j[b + 1][a], kRoadPieces, 0);
        }
    }
    // A bot reaches a building on a spur from the road to the building's own place, in front of its
    // walls and inside its active radius, where it captures, refills and holds.
    for (const SPlacement& building : layout.buildings) {
        roadWarrior.Spur(building.position, kSpurPieces, kBuildingWaypointRadius);
    }
    // Every Korvath graph lists the grid's waypoints first, in the same order, so a waypoint keeps its
    // index from graph to graph; a depot graph adds the stop by its depot on the road past it.
    const SPoint depotA = RoadStop(layout, layout.buildings[4].position);
    const SPoint depotB = RoadStop(layout, layout.buildings[5].position);
    CGraphBuilder korvath(layout, kWaypointLift);
    CGraphBuilder routeA(layout, kWaypointLift);
    CGraphBuilder routeB(layout, kWaypointLift);
    CGraphBuilder routeAB(layout, kWaypointLift);
    for (CGraphBuilder* graph : {&korvath, &routeA, &routeB, &routeAB}) {
        AddKorvathGrid(*graph, j);
    }
    for (CGraphBuilder* graph : {&routeA, &routeAB}) {
        graph->RoadInPieces(j[0][1], depotA, kKorvathPieceLength);
        graph->RoadInPieces(depotA, j[0][2], kKorvathPieceLength);
    }
    for (CGraphBuilder* graph : {&routeB, &routeAB}) {
        graph->RoadInPieces(j[1][2], depotB, kKorvathPieceLength);
        graph->RoadInPieces(depotB, j[2][2], kKorvathPieceLength);
    }
    // The tank roams to depot A's stop, then depot B's, then the far corner of the grid; finding a depot
    // drops its stop from the roam.
    layout.korvathPath = {depotA, depotB, j[0][0]};
    for (SPoint& stop : layout.korvathPath) {
        stop.y = LayoutHeight(layout, stop.x, stop.z);
    }
    // The tankers' AI reads four waypoints by index: 3 and 51 are depot A's two ways out (towards the
    // crossing and away from it), 33 and 57 depot B's; every one leads on to the crossing, and a route
    // from a way out away from the crossing neither turns back past its depot nor goes round the block.
    // Depot A's leads on round behind the depot, over the open ground of the block beside it, to the
    // crossing; it bends a little towards the middle junction, which keeps it more than 180 units from
    // the depot and each of its bends under 75 degrees. Depot B's is the grid's corner past the depot, so
    // the road there is one way; from the corner its way turns out over the open ground on the road's far
    // side from the depot and runs down it to the junction before the crossing, out of the drones' sight:
    // behind the depot lie their patrol and their way to the depot. Every stretch up to 57 is cut into as
    // many pieces as put each of those waypoints at its index; depot A's way round is laid from the
    // crossing back to its way out for that.
    CGraphBuilder fuelTruck(layout, kWaypointLift);
    const SPoint crossing = Between(j[0][2], j[1][2], 2.0f / 3.0f);
    const SPoint roundA = Between(depotA, j[0][1], 0.25f);
    const SPoint bendA = Between(roundA, j[1][1], 0.1f);
    // Depot B's way round, in fractions of the road from the corner to the junction: it turns out to a
    // quarter of that road across, a tenth of it past the corner, and runs down a fifth of it from the road.
    const float farSide = -SideOf(j[2][2], j[1][2], layout.buildings[5].position);
    const float roadB = std::sqrt(SquaredDistanceXZ(j[2][2], j[1][2]));
    const SPoint outB = Beside(j[2][2], j[1][2], -0.1f, farSide * 0.1f * roadB);
    const SPoint turnB = Beside(j[2][2], j[1][2], -0.05f, farSide * 0.25f * roadB);
    const SPoint downB = Beside(j[2][2], j[1][2], 0.4f, farSide * 0.2f * roadB);
    fuelTruck.Road(depotA, j[0][2], 3, 0);     // 0 the depot stop .. 3 its way out
    fuelTruck.Road(j[0][2], crossing, 14, 0);  // .. 17 the crossing
    fuelTruck.Road(crossing, j[1][2], 11, 0);  // .. 28
    fuelTruck.Road(depotB, j[1][2], 5, 0);     // 29 the depot stop .. 33 its way out
    fuelTruck.Road(crossing, bendA, 15, 0);    // .. 48
    fuelTruck.Road(bendA, roundA, 3, 0);       // .. 51 depot A's other way out
    fuelTruck.Road(depotA, roundA, 4, 0);      // 52 .. 54
    fuelTruck.Road(depotB, j[2][2], 3, 1);     // .. 57 depot B's other way out
    fuelTruck.RoadInPieces(j[2][2], outB, kTankerPieceLength);
    fuelTruck.RoadInPieces(outB, turnB, kTankerPieceLength);
    fuelTruck.RoadInPieces(turnB, downB, kTankerPieceLength);
    fuelTruck.RoadInPieces(downB, j[1][2], kTankerPieceLength);  // and on to 28
    layout.crossing = crossing;
    layout.crossing.y = LayoutHeight(layout, crossing.x, crossing.z);
    layout.crossingWaypoint = 17;

    // The drones patrol one way round a loop above the middle of the level, with a spur both ways from
    // the nearest loop waypoint to above every building they can report, so its junction leads there.
    CGraphBuilder drone(layout, kDroneLift);
    constexpr std::int32_t kLoop = 8;
    const float centre = 0.5f * layout.extent;
    const float radius = 0.3f * layout.extent;
    std::vector<SPoint> loop;
    for (std::int32_t i = 0; i < kLoop; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kLoop;
        loop.push_back(SPoint{centre + radius * std::cos(angle), 0.0f, centre + radius * std::sin(angle)});
    }
    for (std::int32_t i = 0; i < kLoop; ++i) {
        drone.Road(loop[i], loop[(i + 1) % kLoop], 1, 1);
    }
    for (const SPlacement& building : layout.buildings) {
        if (building.type == kPlainBuilding) {
            continue;
        }
        const auto nearest = std::min_element(loop.begin(), loop.end(), [&building](const SPoint& a, const SPoint& b) {
            return SquaredDistanceXZ(a, building.position) < SquaredDistanceXZ(b, building.position);
        });
        drone.Road(*nearest, building.position, kSpurPieces, 0);
    }

    layout.graphs = {roadWarrior.Finish("RoadWarrior", "RoadWarrior", "RoadWarriorWaypoints.lut"),
                     korvath.Finish("Korvath", "Korvath", "KorvathWaypoints.lut"),
                     routeA.Finish("KorvathA", "Korvath_DepotA", "KorvathWaypoints_DepotA.lut"),
                     routeB.Finish("KorvathB", "Korvath_DepotB", "KorvathWaypoints_DepotB.lut"),
                     routeAB.Finish("KorvathAB", "Korvath_DepotAB", "KorvathWaypoints_DepotAB.lut"),
                     drone.Finish("Drone", "Drone", "DroneWaypoints.lut"),
                     fuelTruck.Finish("FuelTruck", "FuelTruck", "FuelTruckWaypoints.lut")};
}

}  // namespace

SLevelLayout MakeLevelLayout(unsigned int seed)
{
    return MakeLevelLayout(seed, kFullPoints, kFullExtent);
}

SLevelLayout MakeLevelLayout(unsigned int seed, std::int32_t pointsPerSide, float extent)
{
    crt::SeedRandom(seed);
    SLevelLayout layout;
    layout.pointsPerSide = pointsPerSide;
    layout.extent = extent;
    layout.cellSize = extent / static_cast<float>(pointsPerSide - 1);
    layout.roadHalfWidth = std::max(10.0f, layout.cellSize);
    const CLand land(extent);
    const Junctions j = PlaceJunctions(extent);
    for (std::int32_t line = 0; line < kJunctionsPerSide; ++line) {
        std::vector<SPoint> acrossX;
        std::vector<SPoint> acrossZ;
        for (std::int32_t k = 0; k < kJunctionsPerSide; ++k) {
            acrossX.push_back(j[line][k]);
            acrossZ.push_back(j[k][line]);
        }
        layout.roads.push_back(acrossX);
        layout.roads.push_back(acrossZ);
    }
    FlattenRoads(layout, land);
    BendVerges(layout);
    PlaceBuildings(layout, j);
    for (const SPlacement& building : layout.buildings) {
        LevelBuildingGround(layout, building);
        BendGroundRound(layout, building);
    }
    ShadeGround(layout);
    for (std::vector<SPoint>& road : layout.roads) {
        for (SPoint& point : road) {
            point.y = LayoutHeight(layout, point.x, point.z);
        }
    }
    layout.korvath = BesideRoad(layout, j[2][0], j[1][0], 0.5f, layout.roadHalfWidth + 60.0f, kBuildingClearance);
    for (const SPlacement& building : layout.buildings) {
        MarkPad(layout, building.position, 24.0f);
    }
    PlaceObstacles(layout);
    BuildGraphs(layout, j);
    return layout;
}

float LayoutHeight(const SLevelLayout& layout, float x, float z)
{
    const std::int32_t n = layout.pointsPerSide;
    const float gx = std::clamp(x / layout.cellSize, 0.0f, static_cast<float>(n - 1));
    const float gz = std::clamp(z / layout.cellSize, 0.0f, static_cast<float>(n - 1));
    const std::int32_t ix = std::min(static_cast<std::int32_t>(gx), n - 2);
    const std::int32_t iz = std::min(static_cast<std::int32_t>(gz), n - 2);
    const float fx = gx - static_cast<float>(ix);
    const float fz = gz - static_cast<float>(iz);
    return (1.0f - fx) * (1.0f - fz) * GridHeight(layout, ix, iz) + fx * (1.0f - fz) * GridHeight(layout, ix + 1, iz) +
           (1.0f - fx) * fz * GridHeight(layout, ix, iz + 1) + fx * fz * GridHeight(layout, ix + 1, iz + 1);
}

float DistanceToRoads(const SLevelLayout& layout, float x, float z)
{
    return NearestOnRoads(layout.roads, x, z).distance;
}

}  // namespace content
