/*
 * Joins the dynamics engine, which has the bodies and joints, to the collision engine, which has
 * the spaces and geoms, and runs both for the game. The initialise message sets up the dynamics
 * engine first and shut-down goes the other way. Each Update advances the dynamics before it walks
 * the vehicles, projectiles and debris, so that these see the bodies as this frame's steps left
 * them. The builders make a body before the geoms that hang on it, and CreateVehicle takes the
 * body away again when its hull geoms fail.
 */
#include "physics/physics.h"

#include "base/profiler.h"
#include "base/vehicle_class.h"
#include "physics/dynamics_engine.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

void SetGeomsEnabled(const SPhysicsState& state, bool enabled)
{
    // An entity may have just some of these four geoms, and ODE's enable and disable calls need a
    // real one.
    for (const dGeomID geom : {state.primitiveTransform, state.primitiveGeom, state.meshTransform, state.meshGeom}) {
        if (!geom) {
            continue;
        }
        if (enabled) {
            dGeomEnable(geom);
        } else {
            dGeomDisable(geom);
        }
    }
}

}  // namespace

CPhysics::CPhysics() : m_pDynamics(gd::GetDynamicsEngine()), m_pCollision(gd::GetCollisionEngine()) {}

bool CPhysics::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgInitialise:
        // A level's refresh starts at its first vehicles, whatever level ran before it.
        m_roadWarriorCursor = 0;
        m_objectiveCursor = 0;
        if (!m_pDynamics->HandleMessage(message)) {
            return false;
        }
        if (!m_pCollision->HandleMessage(message)) {
            // The dynamics engine is already up at this point; without this a failed level would
            // leave its world behind.
            m_pDynamics->Shutdown();
            return false;
        }
        return true;
    case kMsgShutdown:
        // The collision engine goes first, while the ODE that its spaces belong to is still open.
        m_pCollision->HandleMessage(message);
        m_pDynamics->HandleMessage(message);
        return true;
    case kMsgDebugStatus:
        return true;
    default:
        return false;
    }
}

float CPhysics::SimulatedTime(float frameTime)
{
    return std::min(frameTime, CDynamicsEngine::MostOwedTime());
}

void CPhysics::Update(float dt)
{
    // Written as a negated comparison so that a NaN time is turned away too: NaN > 0 is false, but
    // NaN <= 0 is false as well and would let it through.
    if (!(dt > 0.0f) || !m_pDynamics->HasWorld()) {
        return;
    }
    // Taken from the uncut frame time. After the next line dt holds no more than one burst, and
    // the fixed-step loop could then never be owed the rest of a long frame.
    const float owed = std::min(dt, CDynamicsEngine::MostCarriedTime());
    dt = SimulatedTime(dt);
    CProfiler& profiler = GetProfiler();
    profiler.Start("Physics Misc");
    profiler.Start("Physics Dynamics");
    m_pDynamics->Advance(owed, false);
    profiler.End("Physics Dynamics");
    // Fetched anew before the passes below, since UpdateRoadWarriors and UpdateObjectiveVehicles
    // use m_pWorld without a null check.
    m_pWorld = GetWorld();
    if (m_pWorld) {
        UpdateEntityByLOD(m_pWorld->korvathTank, dt);
        UpdateRoadWarriors(dt);
        for (CDrone* drone : m_pWorld->drones) {
            UpdateEntityByLOD(drone, dt);
        }
        UpdateObjectiveVehicles(dt);
        UpdateProjectiles();
        UpdateGibs(dt);
    }
    profiler.End("Physics Misc");
}

bool CPhysics::SteppedThisFrame() const
{
    return m_pDynamics->SteppedThisFrame();
}

float CPhysics::GetUnsteppedTime() const
{
    return m_pDynamics->GetUnsteppedTime();
}

void CPhysics::SetEngineWorldBox(const Vec3& maximum, const Vec3& minimum)
{
    m_pCollision->SetEngineWorldBox({maximum, minimum});
}

bool CPhysics::CreateTerrain()
{
    return m_pCollision->CreateTerrain();
}

bool CPhysics::CreateVehicle(SPhysicsState& vehicle, SGeomUserData& record, const SEntityPose& pose,
                             const SVehicleDefinition& definition, const CCollisionMesh* mesh, int vehicleClass)
{
    if (vehicle.body || !mesh) {
        return false;
    }
    // The drone flies kinematically without a body.
    if (vehicleClass == kVehicleClassDrone) {
        return m_pCollision->CreateEntityMeshGeom(vehicle, record, pose, mesh, true);
    }
    if (!IsWheeledClass(vehicleClass)) {
        return false;
    }
    if (!m_pDynamics->CreateChassisBody(vehicle, pose, definition, *mesh)) {
        return false;
    }
    if (!m_pCollision->CreateHullGeoms(vehicle, record, pose, *mesh, vehicleClass)) {
        // The chassis body exists by now but no wheels do, hence the empty list. Clearing the
        // state also lets a later attempt past the check for an existing body.
        DestroyVehicle(vehicle, {});
        return false;
    }
    return true;
}

bool CPhysics::CreateWheel(SPhysicsState& wheel, SGeomUserData& wheelRecord, const SPhysicsState& vehicle,
                           const SEntityPose& vehiclePose, const SVehicleDefinition& definition, const Vec3& anchor,
                           float radius, float mass)
{
    const dSpaceID space = wheel.space ? wheel.space : vehicle.space;
    if (!space || !m_pDynamics->CreateWheelBody(wheel, vehicle.body, vehiclePose, anchor, definition.fSuspensionHeight,
                                                mass, radius)) {
        return false;
    }
    // The body's checks cover the sphere's radius and space, so the sphere cannot be refused here.
    return m_pCollision->CreateWheelGeom(wheel, wheelRecord, radius, space);
}

void CPhysics::DestroyVehicle(SPhysicsState& vehicle, const std::vector<SPhysicsState*>& wheels)
{
    // By default an ODE space destroys the geoms in it, so their handles are dead from here until
    // Clear. A geom destroyed separately, as sidesGeom is, must therefore lie outside the space.
    if (vehicle.space) {
        dSpaceDestroy(vehicle.space);
    }
    if (vehicle.sidesGeom) {
        dGeomDestroy(vehicle.sidesGeom);
    }
    for (SPhysicsState* wheel : wheels) {
        // Destroying a body only detaches its joints, so each joint has to be destroyed itself.
        // The list must hold no null pointers.
        if (wheel->joint) {
            dJointDestroy(wheel->joint);
        }
        if (wheel->body) {
            dBodyDestroy(wheel->body);
        }
        wheel->Clear();
    }
    if (vehicle.body) {
        dBodyDestroy(vehicle.body);
    }
    // Resets the handles destroyed above; a second call would otherwise pass them to ODE again.
    vehicle.Clear();
}

void CPhysics::EnableEntityGeoms(const SPhysicsState& state)
{
    SetGeomsEnabled(state, true);
}

void CPhysics::DisableEntityGeoms(const SPhysicsState& state)
{
    SetGeomsEnabled(state, false);
}

CPhysics* GetPhysics()
{
    static CPhysics physics;
    return &physics;
}

}  // namespace gd
