#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "physics/collision_engine.h"
#include "physics/entity_pose.h"
#include "physics/physics_state.h"

#include <vector>

// What the rest of the game talks to about physics. A level's physics exists from the initialise
// message (0) that level creation sends to the shut-down message (3) of its clear: the dynamics engine
// opens ODE and makes the world, the collision engine the spaces; the terrain follows. Each frame,
// Update advances the simulation in fixed steps on alternate frames (see the dynamics engine).
// Entities make and remove their bodies and geoms only through the builders here.
namespace gd {

class CDynamicsEngine;
class CDynamicEntity;
class CKorvathTank;
class CStaticEntity;
class CVehicle;
class CWorldEntity;
struct CCollisionMesh;
struct SVehicleDefinition;

class CPhysics : public CEntity {
public:
    // Query flags that ignore the wheeled hulls' capsules and the wheels, as the AI asks.
    static constexpr int kIgnoreHullCapsulesAndWheels = 0x04;

    CPhysics();

    // 0: the dynamics engine, then the collision engine; false, with nothing left made, when either
    // cannot set up. 3: the collision engine, then the dynamics engine; true. 7: true, nothing else.
    // Any other id: false.
    bool HandleMessage(const SMessage& message) override;

    // The part of a frame's time that the vehicles' controls and drive play: at most what one burst of the
    // physics steps (CDynamicsEngine::MostOwedTime), or a long frame would ramp a throttle for time the car
    // never drives then. Alone a stalled frame loses the rest; a networked game's physics steps it over
    // the next bursts.
    static float SimulatedTime(float frameTime);
    // The frame's time, up to what the frames may owe (CDynamicsEngine::MostCarriedTime), into the
    // fixed-step loop, inside the profiler sections "Physics Misc" and "Physics Dynamics"; the
    // vehicles by its simulated time. Nothing at all for a time not above 0 or without a level.
    void Update(float dt);
    // Whether this frame ran steps; the costly work of the game runs on frames without.
    bool SteppedThisFrame() const;
    // Time since the last frame without a step.
    float GetUnsteppedTime() const;

    // The engine world's box, handed over before the initialise message (see the collision engine).
    void SetEngineWorldBox(const Vec3& maximum, const Vec3& minimum);
    // The terrain and its walls, right after the initialise message; false fails the level.
    bool CreateTerrain();

    // A vehicle's physics by its class: classes 0 to 3 a chassis body with its hull geoms, class 5
    // (drone) a moving mesh geom without a body; nothing for other classes. False, making nothing, when
    // the vehicle has a body already, has no collision mesh, or its parts cannot be made.
    bool CreateVehicle(SPhysicsState& vehicle, SGeomUserData& record, const SEntityPose& pose,
                       const SVehicleDefinition& definition, const CCollisionMesh* mesh, int vehicleClass);
    // The Korvath's geoms, without a body; false, making nothing, when it has them already or its own
    // mesh cannot be made.
    bool CreateKorvath(CKorvathTank& tank);
    // A wheel of the vehicle: body and hinge-2 joint at the anchor lowered by the definition's suspension
    // height, then its sphere in the wheel's own space, else the vehicle's. False, making nothing, for
    // a mass or radius that is not a finite number above 0.
    bool CreateWheel(SPhysicsState& wheel, SGeomUserData& wheelRecord, const SPhysicsState& vehicle,
                     const SEntityPose& vehiclePose, const SVehicleDefinition& definition, const Vec3& anchor,
                     float radius, float mass);
    // The vehicle's space with every geom in it, each wheel's joint and body, the chassis body; every
    // state cleared. A second call finds nothing to destroy.
    void DestroyVehicle(SPhysicsState& vehicle, const std::vector<SPhysicsState*>& wheels);
    // Each of the primitive transform, primitive geom, mesh transform and mesh geom that exists.
    void EnableEntityGeoms(const SPhysicsState& state);
    void DisableEntityGeoms(const SPhysicsState& state);

    // The vehicle's physics taken apart: its space with every geom, each wheel's joint and body, the
    // chassis; nothing for the Korvath tank, which keeps its geoms for the level.
    void DestroyVehicle(CVehicle& vehicle);
    // A client's received state into the body, with each wheel under its anchor; nothing unless the
    // vehicle is alive, has a body and this machine does not simulate it. Speeds are capped as the
    // read-back caps them.
    bool PushEntityStateToBody(CVehicle& vehicle);
    // The entity's state into its body whoever simulates it, each wheel under its anchor: the server's
    // word on this machine's own car. A body simulated here goes on from there awake, its wheels moving
    // with it. False for a state that is not finite; nothing for a vehicle not alive or without a body.
    bool MoveBodyTo(CVehicle& vehicle);
    // The vehicle's body and wheels carried along by the offset, their turn and speeds as they are: a
    // slide into the server's word, over frames the physics does not step on each of, that moves the body
    // as far as the slide and no further. Nothing for a vehicle without a body or an offset not finite.
    void ShiftBody(CVehicle& vehicle, const Vec3& offset);
    // The vehicle's body and wheels turned about the body's middle by the turn from one orientation to the
    // other, and their speeds changed by the change: an ease of a car this machine drives, small enough a
    // frame that the physics carries on from it. Nothing for a vehicle without a body or values not finite.
    void TurnAndSpeedBody(CVehicle& vehicle, const ox::Quaternion& from, const ox::Quaternion& to,
                          const Vec3& speedChange);

    // The world's vehicle lists by the type the walks take; any other type visits nothing.
    enum EVehicleList : int {
        kListRoadWarriors = 0,
        kListObjectiveVehicles = 1,
        kListDrones = 3,
        kListAllVehicles = 4,  // the three in that order
    };
    // Vehicles of the world's lists by type. Stops at the first callback that answers false; null road
    // warriors are skipped.
    using VehicleCallback = bool (*)(CVehicle* vehicle, void* data);
    void ForEachVehicle(int type, VehicleCallback callback, void* data) const;

    // The per-frame pass of one entity by its physics level of detail; false for null or not alive.
    bool UpdateEntityByLOD(CVehicle* vehicle, float dt);
    // Full simulation near a player's vehicle, kinematic beyond 200 units, terrain following beyond
    // 500 or with no player vehicle; the local player's own vehicle is always simulated.
    void ComputePhysicsLOD(CVehicle* vehicle) const;
    // The entity's state from its body on stepping frames, speeds capped and written back.
    void PullEntityStateFromBody(CDynamicEntity& entity) const;
    // The entity moved on by its own velocities.
    static void IntegrateEntityMotion(CDynamicEntity& entity, float dt);
    // A far vehicle driven without its body: turned by steering (only with throttle), moved by throttle.
    static void KinematicDrive(CVehicle& vehicle, float dt);
    // The kinematic drive, then held inside the level's walls, which its sleeping body cannot meet.
    void DriveWithinWalls(CVehicle& vehicle, float dt) const;
    void GroundFollowByClass(CVehicle& vehicle) const;
    void SyncKinematicGeoms(CVehicle& vehicle) const;

    // Ray queries with the query flags (ERayFlags), over the collision engine's ray. Directions are
    // unit vectors. The copying forms fill `out` (when given) with the nearest hit and answer whether
    // anything was hit; the clear forms stop at the first hit. Only during a level.
    bool IsRayClear(const Vec3& origin, const Vec3& direction, float length, int flags) const;
    bool CastRay(const Vec3& origin, const Vec3& direction, float length, SRayResult* out, int flags) const;
    // A point's line of sight to itself is clear.
    static bool IsLineOfSightClear(const Vec3& from, const Vec3& to, int flags);
    bool CastRayBetween(const Vec3& from, const Vec3& to, SRayResult* out, int flags) const;
    // Whether the point lies inside the level's walls, which rays pass through; true without a level.
    bool IsInsideWalls(const Vec3& point) const;
    // Pushes and damages the moving objects within the radius; false without a level.
    bool ApplyExplosion(const Vec3& centre, float radius, float strength);

    // A missile's cylinder in the static space, where rays find it, placed at the projectile; false
    // without a level.
    bool CreateProjectileGeom(CStaticEntity& projectile);
    // A debris piece's sphere body and geom in the awake space, from its place and motion; refused,
    // with a warning, for a mass or radius that is not a finite number above 0.
    bool CreateGibBody(CDynamicEntity& gib, float mass, float radius);
    bool DestroyGibBody(CDynamicEntity& gib);
    void DestroyProjectileGeom(CStaticEntity& projectile);

    // The static mesh geom of an obstacle or a building, at its pose, when its model has a collision
    // mesh; false when nothing was made. Removal destroys whatever geoms it has; always true.
    bool AddStaticEntity(CStaticEntity& entity);
    bool RemoveStaticEntity(CStaticEntity& entity);

    CDynamicsEngine* GetDynamicsEngine() const { return m_pDynamics; }
    CCollisionEngine* GetCollisionEngine() const { return m_pCollision; }

private:
    void UpdateRoadWarriors(float dt);
    void UpdateObjectiveVehicles(float dt);
    // The giant tank's missiles' cylinders moved to where the missiles are.
    void UpdateProjectiles();
    // The debris pieces follow their bodies, or move kinematically on frames without a step.
    void UpdateGibs(float dt);
    // One vehicle of a list per frame without a step: its level of detail and the structures near it.
    void RefreshRoundRobin(CVehicle* vehicle, std::uint8_t& cursor, std::size_t length);

    CDynamicsEngine* m_pDynamics;
    CCollisionEngine* m_pCollision;
    CWorldEntity* m_pWorld = nullptr;  // refreshed by every update
    std::uint8_t m_roadWarriorCursor = 0;
    std::uint8_t m_objectiveCursor = 0;
};

// The one physics, made on first use.
CPhysics* GetPhysics();

}  // namespace gd
