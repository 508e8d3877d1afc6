#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "physics/entity_pose.h"
#include "physics/mesh_data_store.h"
#include "physics/physics_state.h"
#include "physics/ray_result.h"

#include <ode/ode.h>

#include <array>
#include <vector>

// Which geoms meet in each fixed step, and what their contacts feel like. Two quadtree spaces of the
// same shape hold the level: the static space keeps the structures' meshes (and, for ray queries, the
// projectiles' cylinders) out of the contact pass; the awake space is what the pass collides: the
// terrain and its walls, every moving object's own space, and the structure meshes a vehicle has come
// near. A probe around a vehicle moves the meshes near it into the awake space for 200 steps, and
// contacts keep a touched mesh there; a burst's end puts the expired ones back, so the cost of a step
// follows what is near the vehicles, not the size of the level.
namespace gd {

class CKorvathTank;
class CStaticEntity;
class CWheeledVehicle;
class CWorldEntity;
struct CCollisionMesh;

// The engine world's bounding box, which sizes the spaces, the terrain and its walls.
struct SWorldBox {
    Vec3 maximum;
    Vec3 minimum;
};

class CCollisionEngine : public CEntity {
public:
    static constexpr int kMaxContactsPerPair = 16;

    ~CCollisionEngine() override;

    // 0 creates the spaces and answers whether it could; 3 destroys them and answers true. Any other
    // id: false.
    bool HandleMessage(const SMessage& message) override;

    // The box the next level's spaces are sized by; the world hands it over when it makes its engine
    // world, before the initialise message.
    void SetEngineWorldBox(const SWorldBox& box) { m_box = box; }

    // Two quadtree spaces of depth 8 centred at half the box's size (the level is laid out from the
    // origin) with its extents. False, making nothing, when there is no world entity to serve them, or
    // with a warning when the box has no finite size.
    bool CreateSpaces();
    // Both spaces with every geom in them, the awake list, then the mesh data the geoms used.
    void DestroySpaces();

    // The terrain over the box's x extent with the surface grid's cells per side, its heights from
    // the grid, and four walls of the level's fInvisibleWallSize on its borders. False, with a warning
    // and nothing made, when the box, the wall size or the grid cannot make a terrain.
    bool CreateTerrain();
    // The walls hold what the contact pass never sees: a vehicle moved kinematically (far from every
    // player, a drone, the tank) has a sleeping body, and the walls have none. It is put back inside
    // each wall's inner face by its collision box's horizontal reach. Nothing without walls or a
    // collision mesh.
    void HoldInsideWalls(CStaticEntity& entity) const;
    // Whether the point lies inside every wall's inner face; true without walls.
    bool IsInsideWalls(const Vec3& point) const;

    // One step's contact pass over the awake space, inside the profiler section "Physics Collide".
    void Collide();
    // ODE's near callback of the contact pass; data is the collision engine.
    static void ContactCallback(void* data, dGeomID o1, dGeomID o2);
    // Before each world step: one step less for every awake geom.
    void CountDownAwakeGeoms();
    // After a burst: awake geoms whose countdown ran out go back to the static space.
    void SleepExpiredGeoms();
    // Wakes the structure meshes within 50 units' probe of the position for 200 steps.
    void UpdateAwakeGeoms(const Vec3& position);

    // A triangle-mesh geom of the collision mesh carrying the record. Static (no body and not forced
    // moving): in the object's space, else the static space, at the pose. Moving: in a transform on
    // the body, in the object's own space (made inside the awake space when it has none), offset by
    // the negated geomOffset, which the state keeps negated from then on. False, making nothing,
    // without a mesh or spaces, or for a mesh ODE cannot take.
    bool CreateEntityMeshGeom(SPhysicsState& state, SGeomUserData& record, const SEntityPose& pose,
                              const CCollisionMesh* mesh, bool forceMoving);
    // A wheeled hull on its chassis body: the mesh geom for rays, a capsule along the body's z axis for
    // contacts, sized from the mesh's box by the vehicle class, and a box as wide as the mesh between the
    // capsule's ends and as high as it, for contacts with structures; then wakes the structures around
    // the pose. False, making nothing, without a body, for a capsule size not fit for ODE or a
    // mesh geom that cannot be made.
    bool CreateHullGeoms(SPhysicsState& state, SGeomUserData& record, const SEntityPose& pose,
                         const CCollisionMesh& mesh, int vehicleClass);
    // The Korvath, which has no body: its own mesh in a space of its own inside the awake space, then
    // in that space each Korvath weapon's mesh (launchers and laser turrets with a collision mesh) or
    // sphere, then the coolant pipes' and the radar's meshes. False, making nothing, when the tank's own
    // mesh cannot be made or the tank has its space already (a spawn after a reset).
    bool CreateKorvathGeoms(CKorvathTank& tank);
    // The wheel's sphere on its body in the space. False, making nothing, without a body or space, or
    // for a radius that is not a finite number above 0.
    bool CreateWheelGeom(SPhysicsState& wheel, SGeomUserData& record, float radius, dSpaceID space);
    // Destroys the mesh and primitive geoms of a static object or projectile (never transforms or
    // bodies) and clears its state. A second removal finds nothing to destroy.
    void RemoveEntityGeoms(SPhysicsState& state);

    // After kinematic movement: the entity's geoms, and with them a sleeping body they carry, at the
    // entity (less its unrotated geom offset); each wheel's sphere under its anchor. An entity without
    // geoms is skipped.
    void SyncEntityGeoms(const CStaticEntity& entity) const;
    void SyncWheelGeoms(const CWheeledVehicle& vehicle) const;
    // The tank's mesh at the tank; each alive launcher and laser turret at its barrel, every other alive
    // weapon and both parts at themselves. Nothing without the tank's mesh.
    void SyncKorvathGeoms(const CKorvathTank& tank) const;
    // On the terrain under the centre, 1.05 half heights up, or a car as high as stands its wheels on the
    // ground (a drone 5 more, keeping its turn; anything else turned fully onto the terrain's normal).
    // Skipped without a collision mesh or terrain.
    void TerrainFollow(CStaticEntity& entity, bool drone) const;
    // On the terrain under the four bottom corners of the collision box, at the same height, turned
    // towards the corners' normal by at most 0.75 degrees; one on its side or roof at once. Skipped
    // without a collision mesh or terrain.
    void GroundFollowCorners(CStaticEntity& entity) const;
    // The same under the tank's four track pods, one half height up, turned by at most 0.25 degrees.
    void TrackGroundFollow(CKorvathTank& tank) const;
    // Calls back for every alive vehicle of the lists of the type (as CPhysics::ForEachVehicle) within
    // sqrt(radius^2 + 9) of the centre, with the margin radius^2 + 9 - distance^2; true when a callback
    // stopped the walk by answering false.
    using RadiusCallback = bool (*)(CStaticEntity* entity, float margin, void* data);
    bool ForEachEntityInRadius(const Vec3& centre, float radius, int vehicleType, RadiusCallback callback,
                               void* data) const;
    // Fires each active proximity trigger of the trigger manager once when a vehicle of its kind is
    // within its radius; the manager walks a copy, so scripts may add or remove triggers as they fire.
    void CheckProximityTriggers() const;

    // The first hit of the ray (unit direction) within the length: the terrain through the surface
    // grid's trace, then the geoms of the awake and static spaces as the query flags (ERayFlags) let
    // them; a geom hit replaces a terrain hit only when nearer. First hit only stops at the first
    // hit found, reporting fraction 0 for a geom. The answer is the engine's one result, overwritten
    // by the next query; no spaces: the no-hit values.
    const SRayResult* Raycast(const Vec3& origin, const Vec3& direction, float length, int flags, bool firstHitOnly);
    // ODE's near callbacks of the ray's geom pass and of the explosion's probe; data is the engine.
    static void RayCallback(void* data, dGeomID o1, dGeomID o2);
    static void ExplosionCallback(void* data, dGeomID o1, dGeomID o2);
    // Pushes and damages what moves within the radius of the centre; false when there is no level.
    bool ApplyExplosion(const Vec3& centre, float radius, float strength);

    dSpaceID GetStaticSpace() const { return m_staticSpace; }
    dSpaceID GetAwakeSpace() const { return m_awakeSpace; }
    dGeomID GetTerrain() const { return m_terrain; }
    // The woken structure geoms, in the order they woke.
    const std::vector<dGeomID>& GetAwakeGeoms() const { return m_awakeGeoms; }

private:
    void CollidePair(dGeomID o1, dGeomID o2);
    // The half-space of the wall whose box the geom is; any other geom as it is.
    dGeomID AsWallFace(dGeomID geom) const;
    static void ProbeCallback(void* data, dGeomID o1, dGeomID o2);
    static dReal TerrainHeightCallback(void* userData, dReal x, dReal z);
    // Onto the terrain under the four points (a ring: each point's neighbours are the ones beside it),
    // the ride height above their mean height, turned towards their normal by at most the angle.
    void FollowGroundUnder(CStaticEntity& entity, std::array<Vec3, 4> points, float rideHeight,
                           float maximumDegrees) const;
    // Every weapon of the world's tank damaged by its own distance from the blast; the hull takes none.
    void BlastKorvathWeapons(const Vec3& centre, float radius) const;
    void RayPair(dGeomID o1, dGeomID o2);
    void RayContact(dGeomID ray, dGeomID other);
    void BlastPair(dGeomID o1, dGeomID o2);

    // One of the four walls: its box in the awake space, and the half-space its inner face bounds (a
    // plane in no space, its normal into the level), which is what a hull meets in its place.
    struct SLevelWall {
        dGeomID box = nullptr;
        dGeomID face = nullptr;
    };

    SWorldBox m_box;
    std::array<SLevelWall, 4> m_walls{};
    CWorldEntity* m_pWorld = nullptr;  // its level definition and surface grid serve the contacts
    dSpaceID m_staticSpace = nullptr;
    dSpaceID m_awakeSpace = nullptr;
    // Holds the wheeled hulls' sides boxes, which no space pass and no ray meets: only the contact pass
    // collides one, when its hull's mesh meets a structure.
    dSpaceID m_hullSidesSpace = nullptr;
    dGeomID m_terrain = nullptr;
    std::vector<dGeomID> m_awakeGeoms;
    std::vector<dGeomID> m_wakeList;                         // filled by the probe callback, emptied after each use
    std::array<dContact, kMaxContactsPerPair> m_contacts{};  // reused by every pair
    CMeshDataStore m_meshData;
    SRayResult m_rayResult;
    int m_queryFlags = 0;          // of the ray query under way
    bool m_firstHit = false;       // a first-hit-only query has found its hit
    float m_blastStrength = 0.0f;  // of the explosion under way
};

// The one collision engine, made on first use.
CCollisionEngine* GetCollisionEngine();

}  // namespace gd
