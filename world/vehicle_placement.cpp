#include "world/vehicle_placement.h"

#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/models/model.h"
#include "world/surface_grid.h"
#include "world/vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace gd {

namespace {

// Lines of sight are tested 1 above the ground.
constexpr float kAboveGround = 1.0f;
// Two hulls are kept this much further apart than their reaches, for the wheels and the suspension.
constexpr float kReachMargin = 1.0f;
// Hulls whose heights overlap by no more than this rest on each other rather than stand inside.
constexpr float kHeightContact = 0.25f;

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

// A hull's collision box as it stands: its middle, its two sides' directions across the ground and
// how far it reaches along each, and its half height.
struct SHullFootprint {
    Vec3 middle;
    Vec3 sides[2];
    float halfWidths[2];
    float halfHeight;
};

bool HullFootprint(const CVehicle& vehicle, const Vec3& place, const ox::Quaternion& orientation,
                   SHullFootprint* footprint)
{
    const CCollisionMesh* mesh = vehicle.model ? vehicle.model->GetCollisionMesh() : nullptr;
    if (!mesh) {
        return false;
    }
    Vec3 heading = QuaternionRotateVector(orientation, kForward);
    heading.y = 0.0f;
    heading = heading.IsZero() ? kForward : heading.Normalised();
    footprint->middle = place + QuaternionRotateVector(orientation, (mesh->boxMinimum + mesh->boxMaximum) * 0.5f);
    footprint->sides[0] = heading;
    footprint->sides[1] = Vec3(heading.z, 0.0f, -heading.x);
    footprint->halfWidths[0] = mesh->halfExtents.z;
    footprint->halfWidths[1] = mesh->halfExtents.x;
    footprint->halfHeight = mesh->halfExtents.y;
    return true;
}

// The least overlap of the two footprints along the four side directions; 0 or less when one of them
// separates them, or when their heights overlap by no more than a contact (one resting on the other).
float FootprintOverlap(const SHullFootprint& a, const SHullFootprint& b)
{
    const Vec3 apart = b.middle - a.middle;
    if (a.halfHeight + b.halfHeight - std::fabs(apart.y) <= kHeightContact) {
        return 0.0f;
    }
    float least = std::numeric_limits<float>::max();
    for (const SHullFootprint* owner : {&a, &b}) {
        for (const Vec3& axis : owner->sides) {
            float reach = 0.0f;
            for (const SHullFootprint* each : {&a, &b}) {
                reach += each->halfWidths[0] * std::fabs(each->sides[0].Dot(axis)) +
                         each->halfWidths[1] * std::fabs(each->sides[1].Dot(axis));
            }
            least = std::min(least, reach - std::fabs(Vec3(apart.x, 0.0f, apart.z).Dot(axis)));
        }
    }
    return least;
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

float HullOverlapWithVehicles(const CVehicle& vehicle, const Vec3& place, const ox::Quaternion& orientation)
{
    const CWorldEntity* world = GetWorld();
    SHullFootprint own;
    if (!world || !HullFootprint(vehicle, place, orientation, &own)) {
        return 0.0f;
    }
    float deepest = 0.0f;
    for (const CVehicle* other : world->vehicles) {
        SHullFootprint theirs;
        if (other && other != &vehicle && other->inPlay &&
            HullFootprint(*other, other->position, other->orientation, &theirs)) {
            deepest = std::max(deepest, FootprintOverlap(own, theirs));
        }
    }
    return deepest;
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
