#include "base/profiler.h"
#include "physics/collision_engine.h"
#include "physics/contact_surface.h"
#include "physics/contact_twins.h"
#include "physics/dynamics_engine.h"
#include "physics/geom_transform.h"
#include "physics/resting_bodies.h"
#include "world/static_entity.h"
#include "world/world_entity.h"

#include <cmath>

namespace gd {

namespace {

// A wheeled hull meets the world through its capsule; its mesh serves rays, and finds the structures its
// sides meet.
bool IsWheeledHullMesh(dGeomID geom)
{
    if (dGeomGetClass(geom) != dGeomTransformClass) {
        return false;
    }
    const dGeomID carried = GetTransformedGeom(geom);
    const SGeomUserData* record = GeomRecord(geom);
    return carried && dGeomGetClass(carried) == dTriMeshClass && record &&
           record->collisionClass == kCollisionWheeledHull;
}

// A structure meets a wheeled hull's sides as well as its capsule: paired with the hull's mesh, whose
// bounds hold the whole body, it collides with the sides' box in the mesh's place. False for any other
// pair with a hull's mesh.
bool AsHullSides(dGeomID& geom1, dGeomID& geom2)
{
    const auto sides = [](dGeomID mesh, dGeomID other) -> dGeomID {
        const SGeomUserData* hull = GeomRecord(mesh);
        const SGeomUserData* structure = GeomRecord(other);
        if (!IsWheeledHullMesh(mesh) || !hull->owner || !structure ||
            structure->collisionClass != kCollisionStructure) {
            return nullptr;
        }
        return hull->owner->physicsState.sidesGeom;
    };
    if (const dGeomID box = sides(geom1, geom2)) {
        geom1 = box;
        return true;
    }
    if (const dGeomID box = sides(geom2, geom1)) {
        geom2 = box;
        return true;
    }
    return false;
}

// A contact with a position, normal or depth that is not finite would poison the world step.
bool IsFinite(const dContactGeom& contact)
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(contact.pos[i]) || !std::isfinite(contact.normal[i])) {
            return false;
        }
    }
    return std::isfinite(contact.depth);
}

void KeepStructureAwake(SGeomUserData* record)
{
    if (record && record->collisionClass == kCollisionStructure) {
        record->awakeCountdown = kAwakeSteps;
    }
}

}  // namespace

void CCollisionEngine::Collide()
{
    CProfiler& profiler = GetProfiler();
    profiler.Start("Physics Collide");
    dSpaceCollide(m_awakeSpace, this, &ContactCallback);
    profiler.End("Physics Collide");
}

void CCollisionEngine::ContactCallback(void* data, dGeomID o1, dGeomID o2)
{
    // The vehicles' own spaces are entered here, and their geoms meet one another inside them.
    const bool space1 = dGeomIsSpace(o1);
    const bool space2 = dGeomIsSpace(o2);
    if (space1 || space2) {
        dSpaceCollide2(o1, o2, data, &ContactCallback);
        if (space1) {
            dSpaceCollide(reinterpret_cast<dSpaceID>(o1), data, &ContactCallback);
        }
        if (space2) {
            dSpaceCollide(reinterpret_cast<dSpaceID>(o2), data, &ContactCallback);
        }
        return;
    }
    static_cast<CCollisionEngine*>(data)->CollidePair(o1, o2);
}

void CCollisionEngine::CollidePair(dGeomID o1, dGeomID o2)
{
    // Two static geoms never collide; a wheel never meets the chassis it hangs on.
    const dBodyID body1 = dGeomGetBody(o1);
    const dBodyID body2 = dGeomGetBody(o2);
    if (!body1 && !body2) {
        return;
    }
    if (body1 && body2 && dAreConnectedExcluding(body1, body2, dJointTypeContact)) {
        return;
    }
    // Sleepers wait for a moving body; one the level of detail holds asleep is passed through.
    SGeomUserData* const record1 = GeomRecord(o1);
    SGeomUserData* const record2 = GeomRecord(o2);
    const bool moving1 = body1 && dBodyIsEnabled(body1);
    const bool moving2 = body2 && dBodyIsEnabled(body2);
    if (!moving1 && !moving2) {
        return;
    }
    if ((body1 && !moving1 && IsHeldAsleep(record1)) || (body2 && !moving2 && IsHeldAsleep(record2))) {
        return;
    }
    // Spheres (wheels, debris, the Korvath's weapons) never touch the level's walls or each other.
    const int class1 = dGeomGetClass(o1);
    const int class2 = dGeomGetClass(o2);
    const bool sphereAndBox =
        (class1 == dSphereClass && class2 == dBoxClass) || (class1 == dBoxClass && class2 == dSphereClass);
    if (sphereAndBox || (class1 == dSphereClass && class2 == dSphereClass)) {
        return;
    }
    dGeomID geom1 = o1;
    dGeomID geom2 = o2;
    if ((IsWheeledHullMesh(o1) || IsWheeledHullMesh(o2)) && !AsHullSides(geom1, geom2)) {
        return;
    }

    // A hull meets a wall as the half-space the wall's face bounds: ODE's capsule against a box gives a
    // contact without a usable normal once the capsule's axis is inside the box, so a hull driven in
    // deeper than its capsule's radius would slide on through; a half-space pushes it back out from any
    // depth.
    const int count =
        DropTwinContacts(m_contacts.data(), dCollide(AsWallFace(geom1), AsWallFace(geom2), kMaxContactsPerPair,
                                                     &m_contacts[0].geom, sizeof(dContact)));
    if (count < 1) {
        return;
    }
    // A body ODE put to sleep at rest wakes when touched, before the wheels' surfaces read its state.
    if (body1 && !moving1) {
        WakeResting(body1, record1);
    }
    if (body2 && !moving2) {
        WakeResting(body2, record2);
    }
    KeepStructureAwake(record1);
    KeepStructureAwake(record2);
    CDynamicsEngine* dynamics = GetDynamicsEngine();
    const bool wheelOnAnotherHull = IsWheelOnAnotherHull(record1, record2);
    for (int i = 0; i < count; ++i) {
        dContact& contact = m_contacts[static_cast<std::size_t>(i)];
        contact.surface.mode = 0;
        CountKorvathContact(record1, record2);
        CContact editor(&contact);
        SetContactSurface(editor, record1, record2, m_pWorld->levelDef);
        if (wheelOnAnotherHull && !TurnSideOn(contact, record1, record2)) {
            continue;
        }
        // One bad contact is dropped; the pair's others still count.
        if (IsFinite(contact.geom)) {
            dynamics->AddContactJoint(contact, body1, body2);
        }
    }
}

}  // namespace gd
