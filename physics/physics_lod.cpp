// The physics level of detail: near vehicles are simulated and read back on stepping frames, moved on
// by their velocities between; far ones, drones and the tank sleep and are driven kinematically over
// the terrain with their geoms moved along, so that rays and contacts still find them.
#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/audio/audio_system.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <cfloat>

namespace gd {

namespace {

// Both limits are compared with squared distances, so a new range has to be squared: 300 units
// would be 90000.
constexpr float kKinematicDistanceSquared = 40000.0f;       // 200 units
constexpr float kTerrainFollowDistanceSquared = 250000.0f;  // 500 units
constexpr float kCrashSpeed = 2.5f;
constexpr float kCrashLoss = 5.0f;

// The squared x-z distance to the nearest viewpoint of the levels of detail: on the authority the
// alive road warriors that players drive, on a client the local vehicle; FLT_MAX without one.
float ViewpointDistanceSquared(const CWorldEntity& world, const CVehicle& vehicle)
{
    // FLT_MAX stands for no viewpoint at all, which ComputePhysicsLOD turns into terrain
    // following.
    float nearest = FLT_MAX;
    if (GetWorldNetwork().IsAuthority()) {
        for (const CRoadWarrior* driven : world.roadWarriors) {
            if (driven && driven->alive && driven->playerDriven) {
                nearest = std::min(nearest, vehicle.position.DistanceSquaredXZ(driven->position));
            }
        }
    } else if (world.localVehicle && world.localVehicle->alive) {
        nearest = vehicle.position.DistanceSquaredXZ(world.localVehicle->position);
    }
    return nearest;
}

}  // namespace

// Only stores the level; UpdateEntityByLOD acts on it each frame until the vehicle's next turn in
// RefreshRoundRobin, so a level can be some frames old.
void CPhysics::ComputePhysicsLOD(CVehicle* vehicle) const
{
    if (!vehicle || !vehicle->alive) {
        return;
    }
    int lod = kPhysicsLodFull;
    if (!vehicle->isLocalPlayer) {
        const CWorldEntity* world = GetWorld();
        const float d = world ? ViewpointDistanceSquared(*world, *vehicle) : FLT_MAX;
        // A distance right on a limit takes the farther level: 200 units gives 40000 and is
        // kinematic, 500 gives 250000 and follows the terrain. Height plays no part.
        if (d == FLT_MAX || d >= kTerrainFollowDistanceSquared) {
            lod = kPhysicsLodTerrainFollow;
        } else if (d >= kKinematicDistanceSquared) {
            lod = kPhysicsLodKinematic;
        }
    }
    vehicle->physicsState.physicsLod = lod;
}

bool CPhysics::UpdateEntityByLOD(CVehicle* vehicle, float dt)
{
    if (!vehicle || !vehicle->alive) {
        return false;
    }
    // Handled before the level is read, so a stored level has no effect on them. The order matters
    // here and in the far cases below: the drive moves the entity, the ground follow corrects its
    // pose, and the geoms are placed last to match the result.
    if (vehicle->IsDrone() || vehicle->IsKorvathTank()) {
        DriveWithinWalls(*vehicle, dt);
        GroundFollowByClass(*vehicle);
        SyncKinematicGeoms(*vehicle);
        return true;
    }
    const int lod = vehicle->physicsState.physicsLod;
    if (vehicle->IsSimulatedHere()) {
        switch (lod) {
        case kPhysicsLodFull:
            m_pDynamics->EnableEntity(*vehicle);
            // Without a step the body has not moved, so the entity is carried on by its own
            // velocities. The next stepping frame replaces that estimate with the body's state.
            if (SteppedThisFrame()) {
                PullEntityStateFromBody(*vehicle);
            } else {
                IntegrateEntityMotion(*vehicle, dt);
            }
            break;
        case kPhysicsLodKinematic:
            m_pDynamics->DisableEntity(*vehicle);
            DriveWithinWalls(*vehicle, dt);
            m_pCollision->GroundFollowCorners(*vehicle);
            SyncKinematicGeoms(*vehicle);
            break;
        case kPhysicsLodTerrainFollow:
            m_pDynamics->DisableEntity(*vehicle);
            DriveWithinWalls(*vehicle, dt);
            m_pCollision->TerrainFollow(*vehicle, false);
            SyncKinematicGeoms(*vehicle);
            break;
        default:
            break;
        }
        return true;
    }
    // A body simulated elsewhere takes its state from the network; the entity is never read back from it.
    if (lod == kPhysicsLodFull) {
        m_pDynamics->EnableEntity(*vehicle);
    } else {
        m_pDynamics->DisableEntity(*vehicle);
    }
    // Runs on stepping frames too, since no read-back moves this entity.
    IntegrateEntityMotion(*vehicle, dt);
    return true;
}

void CPhysics::KinematicDrive(CVehicle& vehicle, float dt)
{
    const float t = vehicle.throttle;
    const float s = vehicle.steering;
    const float turnRate = vehicle.definition ? vehicle.definition->fMaxRotation : 0.0f;
    if (s != 0.0f) {
        // The tank turns on the spot; anything else only while it moves.
        const float degrees = vehicle.IsKorvathTank() ? -(s * turnRate) * dt : -(t * turnRate * s) * dt;
        RotateOrientation(vehicle.orientation, vehicle.up, degrees);
    }
    if (t != 0.0f) {
        // The speed follows the throttle at once, with no acceleration: a maximum of 40 at half
        // throttle gives 20, or 2 units in 0.1 seconds.
        vehicle.velocity = vehicle.at * (vehicle.maxSpeed * t);
        vehicle.position += vehicle.velocity * dt;
    } else {
        vehicle.velocity = Vec3();
    }
    // The turn went straight into the orientation, so no spin may remain for IntegrateEntityMotion
    // to add later.
    vehicle.angularVelocity = Vec3();
}

void CPhysics::DriveWithinWalls(CVehicle& vehicle, float dt) const
{
    KinematicDrive(vehicle, dt);
    m_pCollision->HoldInsideWalls(vehicle);
}

void CPhysics::GroundFollowByClass(CVehicle& vehicle) const
{
    if (!vehicle.alive) {
        return;
    }
    if (vehicle.IsKorvathTank()) {
        m_pCollision->TrackGroundFollow(static_cast<CKorvathTank&>(vehicle));
    } else if (vehicle.IsDrone()) {
        m_pCollision->TerrainFollow(vehicle, true);
    } else {
        m_pCollision->GroundFollowCorners(vehicle);
    }
}

void CPhysics::SyncKinematicGeoms(CVehicle& vehicle) const
{
    if (!vehicle.alive) {
        return;
    }
    if (vehicle.IsKorvathTank()) {
        m_pCollision->SyncKorvathGeoms(static_cast<CKorvathTank&>(vehicle));
        return;
    }
    m_pCollision->SyncEntityGeoms(vehicle);
    // The cast below is unchecked, so the tank and the drone must both be ruled out before it.
    if (!vehicle.IsDrone()) {
        m_pCollision->SyncWheelGeoms(static_cast<CWheeledVehicle&>(vehicle));
    }
}

// Turns the velocity along with the orientation, so a spinning entity follows a curve instead of
// sliding along a straight line. A spin of 1 radian a second over 0.02 seconds turns both by about
// 1.15 degrees, and the position then advances along the turned velocity.
void CPhysics::IntegrateEntityMotion(CDynamicEntity& entity, float dt)
{
    const Vec3& w = entity.angularVelocity;
    // A spin too small for the engine's square root to measure turns nothing.
    const float spin = w.IsZero() ? 0.0f : w.Length();
    if (spin > 0.0f) {
        const Vec3 axis = w / spin;
        const float degrees = spin * kDegreesPerRadian * dt;
        if (!entity.velocity.IsZero()) {
            ox::Quaternion turn{0.0f, 0.0f, 0.0f, 1.0f};
            RotateOrientation(turn, axis, degrees);
            entity.velocity = QuaternionRotateVector(turn, entity.velocity);
        }
        RotateOrientation(entity.orientation, axis, degrees);
    }
    AdvancePosition(entity.position, entity.velocity, dt);
}

void CPhysics::PullEntityStateFromBody(CDynamicEntity& entity) const
{
    const dBodyID body = entity.physicsState.body;
    if (!body) {
        return;
    }
    Vec3 p = FromOdeVector(dBodyGetPosition(body));
    const ox::Quaternion q = FromOdeQuaternion(dBodyGetQuaternion(body));
    // The offset is in the body's own axes and must be turned into the world's before it is added:
    // an offset straight up points sideways on a car lying on its side.
    if (!entity.physicsState.geomOffset.IsZero()) {
        p += QuaternionRotateVector(q, entity.physicsState.geomOffset);
    }
    entity.position = p;
    entity.orientation = q;

    const Vec3 spin = FromOdeVector(dBodyGetAngularVel(body));
    const Vec3 w = CapLength(spin, kMostAngularSpeed);
    // A capped speed goes back into the body too, or the next steps would carry on with the
    // excess. A body within the limit is not written to.
    if (w.x != spin.x || w.y != spin.y || w.z != spin.z) {
        dBodySetAngularVel(body, w.x, w.y, w.z);
    }
    entity.angularVelocity = w;
    const Vec3 speed = FromOdeVector(dBodyGetLinearVel(body));
    const Vec3 v = CapLength(speed, kMostLinearSpeed);
    if (v.x != speed.x || v.y != speed.y || v.z != speed.z) {
        dBodySetLinearVel(body, v.x, v.y, v.z);
    }
    // m_pWorld is null until the first Update that finds a level.
    const CWorldEntity* world = m_pWorld ? m_pWorld : GetWorld();
    if (world && world->localVehicle && static_cast<const CDynamicEntity*>(world->localVehicle) == &entity) {
        const float previous = entity.velocity.Length();
        CAudioSystem* audio = GetAudioSystem();
        // A crash is a drop to less than a fifth of the earlier speed: from 20 to 3.9 sounds, from
        // 20 to 5 does not, and an earlier speed of 2.5 or less never does.
        if (audio && previous > kCrashSpeed && previous > v.Length() * kCrashLoss) {
            audio->PlayRandomCrashSound();
        }
    }
    // Stored only now because the crash test needs the earlier velocity. IntegrateEntityMotion may
    // have turned that one between steps, but a turn keeps its length.
    entity.velocity = v;
}

void CPhysics::RefreshRoundRobin(CVehicle* vehicle, std::uint8_t& cursor, std::size_t length)
{
    if (vehicle) {
        ComputePhysicsLOD(vehicle);
        if (vehicle->alive && vehicle->IsSimulatedHere()) {
            m_pCollision->UpdateAwakeGeoms(vehicle->position);
        }
    }
    // Moves on even past a null or dead vehicle, or the round would stall there. With three
    // vehicles the cursor runs 0, 1, 2, 0, so each is refreshed on every third frame without a
    // step.
    ++cursor;
    if (cursor >= length) {
        cursor = 0;
    }
}

void CPhysics::UpdateRoadWarriors(float dt)
{
    const std::size_t length = m_pWorld->roadWarriors.size();
    // The refresh comes before the walk, so a changed level already counts this frame. The walk
    // itself visits the whole list on every frame, stepped or not.
    if (length > 0 && !SteppedThisFrame()) {
        RefreshRoundRobin(m_pWorld->GetRoadWarrior(m_roadWarriorCursor), m_roadWarriorCursor, length);
    }
    for (CRoadWarrior* vehicle : m_pWorld->roadWarriors) {
        UpdateEntityByLOD(vehicle, dt);
    }
}

void CPhysics::UpdateObjectiveVehicles(float dt)
{
    const std::size_t length = m_pWorld->objectiveVehicles.size();
    if (length > 0 && !SteppedThisFrame()) {
        // This list has its own cursor, so a frame without a step refreshes one vehicle here as
        // well as one road warrior.
        RefreshRoundRobin(m_pWorld->GetObjectiveVehicle(m_objectiveCursor), m_objectiveCursor, length);
    }
    for (CObjectiveVehicle* vehicle : m_pWorld->objectiveVehicles) {
        UpdateEntityByLOD(vehicle, dt);
    }
}

}  // namespace gd
