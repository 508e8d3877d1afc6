#include "ai/ai_manager_entity.h"
#include "ai/line_of_sight.h"
#include "physics/physics.h"
#include "skel/shell_report.h"
#include "world/surface_grid.h"
#include "world/vehicle_placement.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>
#include <string>

// The AI manager's free spawn position: the one search by which this machine puts a vehicle down
// (CVehicle::PlaceAt asks it through the world's AI), its own car, a bot, a tanker, the Korvath and, on a
// server, a client's car.
namespace gd {

namespace {

// Lines of sight are tested 1 above the ground at the position, 5 to either side of it.
constexpr float kAboveGround = 1.0f;
constexpr float kHalfSpan = 5.0f;
constexpr int kSightFlags = CPhysics::kIgnoreHullCapsulesAndWheels;

constexpr float kSpawnStep = 20.0f;
constexpr int kMovesPerStepSize = 3;
constexpr float kSearchHalfSide = 600.0f;
// The walk's moves in turn, along x and z.
constexpr float kMoves[4][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}};

std::string Describe(const Vec3& position)
{
    return "(" + std::to_string(position.x) + ", " + std::to_string(position.y) + ", " + std::to_string(position.z) +
           ")";
}

}  // namespace

bool CAIManagerEntity::IsPositionFree(const Vec3& position, float reach) const
{
    const CWorldEntity* world = GetWorld();
    const CSurfaceGrid* grid = world ? world->surfaceGrid : nullptr;
    if (!grid) {
        return false;
    }
    const float extent = static_cast<float>(grid->cellsPerSide - 1) * grid->cellSize;
    const float x = position.x;
    const float z = position.z;
    // Written so that a position that is not a number is off the terrain.
    if (!(x >= 0.0f && x <= extent && z >= 0.0f && z <= extent)) {
        return false;
    }
    const float h = grid->GetHeight(position) + kAboveGround;
    const Vec3 lines[4][2] = {
        {Vec3(x, h, z - kHalfSpan), Vec3(x, h, z + kHalfSpan)},
        {Vec3(x - kHalfSpan, h, z), Vec3(x + kHalfSpan, h, z)},
        {Vec3(x + kHalfSpan, h, z - kHalfSpan), Vec3(x - kHalfSpan, h, z + kHalfSpan)},
        {Vec3(x - kHalfSpan, h, z - kHalfSpan), Vec3(x + kHalfSpan, h, z + kHalfSpan)},
    };
    for (const auto& line : lines) {
        if (!IsLineOfSightClearForAI(line[0], line[1], kSightFlags)) {
            return false;
        }
    }
    // Inside a building wider than the lines they meet none of its walls: a line dropped from the top of
    // the level onto the position meets its roof.
    const float top = world->levelDef.vHighWorldBBox.y;
    if (top > h && !IsLineOfSightClearForAI(Vec3(x, top, z), Vec3(x, h, z), kSightFlags)) {
        return false;
    }
    return IsClearOfVehicles(position, reach) && IsOutOfTheWayOfVehicles(position, reach);
}

Vec3 CAIManagerEntity::FindFreeSpawnPosition(const Vec3& start, float reach)
{
    // The walk keeps its offset from the start, so that it ends after the same moves whatever the start
    // holds: off the terrain, too far out for a step to change it, or not a number.
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float step = kSpawnStep;
    Vec3 position = start;
    for (int move = 0; !IsPositionFree(position, reach); ++move) {
        if (move > 0 && move % kMovesPerStepSize == 0) {
            step += kSpawnStep;
        }
        offsetX += kMoves[move % 4][0] * step;
        offsetZ += kMoves[move % 4][1] * step;
        if (std::max(std::fabs(offsetX), std::fabs(offsetZ)) > kSearchHalfSide) {
            ShellReportWarning(("No free spawn position within " + std::to_string(static_cast<int>(kSearchHalfSide)) +
                                " units of " + Describe(start) + ": the start is used")
                                   .c_str());
            return start;
        }
        position = Vec3(start.x + offsetX, start.y, start.z + offsetZ);
    }
    return position;
}

}  // namespace gd
