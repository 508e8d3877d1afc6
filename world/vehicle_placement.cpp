#include "world/vehicle_placement.h"

#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/models/model.h"
#include "world/surface_grid.h"
#include "world/vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gd {

namespace {

// Lines of sight are tested 1 above the ground.
constexpr float kAboveGround = 1.0f;
// Two hulls are kept this much further apart than their reaches, for the wheels and the suspension.
constexpr float kReachMargin = 1.0f;

constexpr float kOpenGroundAhead = 25.0f;
constexpr float kOpenGroundStep = 5.0f;
constexpr float kTurnsTowardsOpenGround[] = {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f, 180.0f};

const Vec3 kUp(0.0f, 1.0f, 0.0f);
const Vec3 kForward(0.0f, 0.0f, 1.0f);

const CSurfaceGrid* WorldGrid()
{
    const CWorldEntity* world = GetWorld();
    return world ? world->surfaceGrid : nullptr;
}

Vec3 AboveGround(const CSurfaceGrid& grid, const Vec3& place)
{
    return Vec3(place.x, grid.GetHeight(place) + kAboveGround, place.z);
}

bool IsClear(const Vec3& from, const Vec3& to)
{
    return CPhysics::IsLineOfSightClear(from, to, CPhysics::kIgnoreHullCapsulesAndWheels);
}

// No vehicle in play for which `meets` holds.
template <typename Meets> bool NoVehicleInPlay(Meets meets)
{
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return true;
    }
    return std::none_of(world->vehicles.begin(), world->vehicles.end(),
                        [&meets](const CVehicle* vehicle) { return vehicle && vehicle->inPlay && meets(*vehicle); });
}

// How far ahead of the place, along the heading, the way stays open, up to kOpenGroundAhead: the
// centre line and one on either side, each leg following the ground, and no vehicle's reach nor its way
// ahead on it.
float OpenDistanceAhead(const CSurfaceGrid& grid, const Vec3& place, const Vec3& heading, float reach)
{
    const Vec3 side = Vec3(heading.z, 0.0f, -heading.x) * (reach * 0.5f);
    const Vec3 lanes[3] = {Vec3(), side, side * -1.0f};
    float open = 0.0f;
    while (open < kOpenGroundAhead) {
        const float next = open + kOpenGroundStep;
        for (const Vec3& lane : lanes) {
            const Vec3 from = AboveGround(grid, place + lane + heading * open);
            const Vec3 to = AboveGround(grid, place + lane + heading * next);
            if (!grid.Covers(to) || !IsClear(from, to)) {
                return open;
            }
        }
        const Vec3 ahead = place + heading * next;
        if (!IsClearOfVehicles(ahead, reach) || !IsOutOfTheWayOfVehicles(ahead, reach)) {
            return open;
        }
        open = next;
    }
    return open;
}

}  // namespace

float VehicleReach(const CVehicle& vehicle)
{
    const CCollisionMesh* mesh = vehicle.model ? vehicle.model->GetCollisionMesh() : nullptr;
    return mesh ? mesh->radius : 0.0f;
}

bool IsClearOfVehicles(const Vec3& place, float reach)
{
    return NoVehicleInPlay([&](const CVehicle& vehicle) {
        const float apart = reach + VehicleReach(vehicle) + kReachMargin;
        return place.DistanceSquaredXZ(vehicle.position) < apart * apart;
    });
}

bool IsOutOfTheWayOfVehicles(const Vec3& place, float reach)
{
    return NoVehicleInPlay([&](const CVehicle& vehicle) {
        Vec3 heading = QuaternionRotateVector(vehicle.orientation, kForward);
        heading.y = 0.0f;
        if (heading.IsZero()) {
            return false;
        }
        heading = heading.Normalised();
        const Vec3 offset(place.x - vehicle.position.x, 0.0f, place.z - vehicle.position.z);
        const float ahead = offset.Dot(heading);
        const float aside = std::fabs(offset.x * heading.z - offset.z * heading.x);
        return ahead > 0.0f && ahead <= kOpenGroundAhead && aside < reach + VehicleReach(vehicle) + kReachMargin;
    });
}

void FaceOpenGround(const Vec3& place, float reach, ox::Quaternion& orientation)
{
    const CSurfaceGrid* grid = WorldGrid();
    if (!grid) {
        return;
    }
    const float ground = grid->GetHeight(place);
    float bestTurn = 0.0f;
    float bestOpen = -1.0f;
    float bestClimb = 0.0f;
    for (const float turn : kTurnsTowardsOpenGround) {
        ox::Quaternion turned = orientation;
        RotateOrientation(turned, kUp, turn);
        Vec3 heading = QuaternionRotateVector(turned, kForward);
        heading.y = 0.0f;
        if (heading.IsZero()) {
            continue;
        }
        heading = heading.Normalised();
        const float open = OpenDistanceAhead(*grid, place, heading, reach);
        const float climb = grid->GetHeight(place + heading * open) - ground;
        // Open the longest; of the wholly open ones, the one that climbs least, so that the car
        // starts on the flat or downhill.
        if (open > bestOpen || (open == bestOpen && climb < bestClimb)) {
            bestOpen = open;
            bestTurn = turn;
            bestClimb = climb;
        }
    }
    RotateOrientation(orientation, kUp, bestTurn);
}

}  // namespace gd
