// Moving far vehicles, drones and the tank without their bodies: onto the terrain, and their geoms along.
#include "physics/collision_engine.h"
#include "physics/spatial_helpers.h"
#include "presentation/models/model.h"
#include "presentation/models/tracked_model.h"
#include "presentation/models/wheeled_model.h"
#include "world/korvath_tank.h"
#include "world/surface_grid.h"
#include "world/wheel.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

#include "engine/core/frame.h"

#include <algorithm>
#include <array>

namespace gd {

namespace {

constexpr float kHoverHeight = 5.0f;
constexpr float kRideHeightFactor = 1.05f;
constexpr float kCornerAlignDegrees = 0.75f;
constexpr float kTrackAlignDegrees = 0.25f;
// Tipped further than 60 degrees from upright, a vehicle lies on its side or roof.
constexpr float kOverturnedUp = 0.5f;

void PlaceGeom(dGeomID geom, const Vec3& p, const ox::Quaternion& q)
{
    dGeomSetPosition(geom, p.x, p.y, p.z);
    dQuaternion turned;
    ToOdeQuaternion(q, turned);
    dGeomSetQuaternion(geom, turned);
}

// The vector turned by the rotation part of the model frame's modelling matrix.
Vec3 TurnByModel(const ox::Frame* frame, const Vec3& v)
{
    const ox::Matrix& m = frame->modelling;
    return Vec3(v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                v.x * m.right.z + v.y * m.up.z + v.z * m.at.z);
}

// The unit normal of the triangle a corner makes with its two neighbours, facing up.
Vec3 CornerNormal(const Vec3& previous, const Vec3& corner, const Vec3& next)
{
    Vec3 normal;
    (next - corner).Cross(previous - corner, normal);
    if (normal.y < 0.0f) {
        normal = normal * -1.0f;
    }
    return normal.IsZero() ? Vec3(0.0f, 1.0f, 0.0f) : normal.Normalised();
}

// How high over the ground a vehicle rides away from full simulation: its box's half height and a little,
// or, for a car whose wheels hang below its box, as high as stands them on the ground under their anchors,
// where their spheres follow it. Riding on its box alone, the light car had its wheels half a unit in the
// ground, and woke into full simulation with them thrown out of it.
float RideHeight(const CStaticEntity& entity, const CCollisionMesh& mesh)
{
    float ride = mesh.halfExtents.y * kRideHeightFactor;
    if (const auto* wheeled = dynamic_cast<const CWheeledModel*>(entity.model)) {
        for (std::size_t i = 0; i < wheeled->GetWheelCount(); ++i) {
            const auto wheel = static_cast<std::int32_t>(i);
            if (wheeled->GetWheel(wheel)) {
                ride = std::max(ride, wheeled->GetWheelRadius(wheel) - wheeled->GetWheelOffset(wheel).y);
            }
        }
    }
    return ride;
}

}  // namespace

void CCollisionEngine::SyncEntityGeoms(const CStaticEntity& entity) const
{
    const SPhysicsState& state = entity.physicsState;
    const Vec3 p = entity.position - state.geomOffset;
    if (const dGeomID primitive = state.primitiveTransform ? state.primitiveTransform : state.primitiveGeom) {
        PlaceGeom(primitive, p, entity.orientation);
    }
    if (const dGeomID mesh = state.meshTransform ? state.meshTransform : state.meshGeom) {
        PlaceGeom(mesh, p, entity.orientation);
    }
}

void CCollisionEngine::SyncWheelGeoms(const CWheeledVehicle& vehicle) const
{
    for (const CWheel* wheel : vehicle.wheels) {
        if (const dGeomID sphere = wheel->physicsState.primitiveGeom) {
            const Vec3 p = vehicle.position + QuaternionRotateVector(vehicle.orientation, wheel->anchor);
            dGeomSetPosition(sphere, p.x, p.y, p.z);
        }
    }
}

void CCollisionEngine::TerrainFollow(CStaticEntity& entity, bool drone) const
{
    const CCollisionMesh* mesh = entity.model ? entity.model->GetCollisionMesh() : nullptr;
    const CSurfaceGrid* grid = m_pWorld ? m_pWorld->surfaceGrid : nullptr;
    if (!mesh || !grid) {
        return;
    }
    Vec3 normal;
    const float ground = grid->GetHeightAndNormal(entity.position, normal) + (drone ? kHoverHeight : 0.0f);
    entity.position.y = ground + (drone ? mesh->halfExtents.y * kRideHeightFactor : RideHeight(entity, *mesh));
    if (!drone) {
        AlignUpVector(entity.orientation, normal, 0.0f);
    }
}

void CCollisionEngine::GroundFollowCorners(CStaticEntity& entity) const
{
    const CCollisionMesh* mesh = entity.model ? entity.model->GetCollisionMesh() : nullptr;
    if (!mesh || !entity.model->GetFrame()) {
        return;
    }
    const Vec3& low = mesh->boxMinimum;
    const Vec3& high = mesh->boxMaximum;
    std::array<Vec3, 4> corners = {Vec3(low.x, low.y, low.z), Vec3(high.x, low.y, low.z), Vec3(high.x, low.y, high.z),
                                   Vec3(low.x, low.y, high.z)};
    for (Vec3& corner : corners) {
        corner = TurnByModel(entity.model->GetFrame(), corner) + entity.position;
    }
    // A car that leaves full simulation on its side or roof is turned onto its wheels at once: turned a
    // little at a time it rode into the ground on its roof and sprang out of it when it woke.
    const bool overturned = QuaternionRotateVector(entity.orientation, Vec3(0.0f, 1.0f, 0.0f)).y < kOverturnedUp;
    FollowGroundUnder(entity, corners, RideHeight(entity, *mesh), overturned ? 0.0f : kCornerAlignDegrees);
}

void CCollisionEngine::TrackGroundFollow(CKorvathTank& tank) const
{
    const CCollisionMesh* mesh = tank.model ? tank.model->GetCollisionMesh() : nullptr;
    if (!mesh || !tank.trackedModel) {
        return;
    }
    // Around the tank: front left, front right, back right, back left.
    const CTrackedModel& tracks = *tank.trackedModel;
    const std::array<Vec3, 4> pods = {tracks.GetTrackUnitPosition(0), tracks.GetTrackUnitPosition(1),
                                      tracks.GetTrackUnitPosition(3), tracks.GetTrackUnitPosition(2)};
    FollowGroundUnder(tank, pods, mesh->halfExtents.y, kTrackAlignDegrees);
}

void CCollisionEngine::FollowGroundUnder(CStaticEntity& entity, std::array<Vec3, 4> points, float rideHeight,
                                         float maximumDegrees) const
{
    const CSurfaceGrid* grid = m_pWorld ? m_pWorld->surfaceGrid : nullptr;
    if (!grid) {
        return;
    }
    float heights = 0.0f;
    for (Vec3& point : points) {
        point.y = grid->GetHeight(point);
        heights += point.y;
    }
    entity.position.y = heights * 0.25f + rideHeight;
    Vec3 normal;
    for (std::size_t i = 0; i < points.size(); ++i) {
        normal += CornerNormal(points[(i + 3) % 4], points[i], points[(i + 1) % 4]);
    }
    AlignUpVector(entity.orientation, normal.Normalised(), maximumDegrees);
}

}  // namespace gd
