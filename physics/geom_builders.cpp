#include "base/vehicle_class.h"
#include "physics/build_checks.h"
#include "physics/collision_engine.h"
#include "physics/geom_transform.h"
#include "presentation/models/collision_mesh.h"

#include <algorithm>

namespace gd {

namespace {

struct SCapsuleSize {
    float radius;
    float length;
};

// The hull capsule from the mesh's box: light hulls a little wider and shorter, heavy and objective
// vehicles as long as the box, medium and any other class slimmer and shorter.
SCapsuleSize HullCapsule(const CCollisionMesh& mesh, int vehicleClass)
{
    const float height = mesh.halfExtents.y;
    const float length = mesh.extents.z - mesh.extents.y;
    switch (vehicleClass) {
    case kVehicleClassLight:
        return {height * 1.05f, length * 0.95f};
    case kVehicleClassHeavy:
    case kVehicleClassObjective:
        return {height * 0.85f, length};
    default:
        return {height * 0.85f, length * 0.85f};
    }
}

void SetGeomPosition(dGeomID geom, const Vec3& position)
{
    dGeomSetPosition(geom, position.x, position.y, position.z);
}

}  // namespace

bool CCollisionEngine::CreateEntityMeshGeom(SPhysicsState& state, SGeomUserData& record, const SEntityPose& pose,
                                            const CCollisionMesh* mesh, bool forceMoving)
{
    if (!mesh || !m_staticSpace) {
        return false;
    }
    const dTriMeshDataID data = m_meshData.Get(*mesh, "the mesh geom");
    if (!data) {
        return false;
    }
    state.meshGeom = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
    dGeomSetData(state.meshGeom, &record);

    if (!state.body && !forceMoving) {
        if (!state.space) {
            state.space = m_staticSpace;
        }
        dSpaceAdd(state.space, state.meshGeom);
        SetGeomPosition(state.meshGeom, pose.position);
        dQuaternion orientation;
        ToOdeQuaternion(pose.orientation, orientation);
        dGeomSetQuaternion(state.meshGeom, orientation);
        return true;
    }

    if (!state.space) {
        state.space = dSimpleSpaceCreate(m_awakeSpace);
    }
    state.meshTransform = CreateGeomTransform(state.space);
    dGeomSetBody(state.meshTransform, state.body);
    SetTransformedGeom(state.meshTransform, state.meshGeom);
    dGeomSetData(state.meshTransform, &record);
    state.geomOffset = state.geomOffset * -1.0f;
    SetGeomPosition(state.meshGeom, state.geomOffset);
    return true;
}

bool CCollisionEngine::CreateHullGeoms(SPhysicsState& state, SGeomUserData& record, const SEntityPose& pose,
                                       const CCollisionMesh& mesh, int vehicleClass)
{
    constexpr const char* kBuilder = "the hull geoms";
    const SCapsuleSize capsule = HullCapsule(mesh, vehicleClass);
    if (!state.body || !CheckPositive(kBuilder, "the hull capsule's radius", capsule.radius) ||
        !CheckNotNegative(kBuilder, "the hull capsule's length", capsule.length)) {
        return false;
    }
    // Without its mesh a hull is not made at all: a body with half a hull falls through the ground.
    if (!CreateEntityMeshGeom(state, record, pose, &mesh, false)) {
        return false;
    }
    state.primitiveTransform = CreateGeomTransform(state.space);
    dGeomSetBody(state.primitiveTransform, state.body);
    state.primitiveGeom = dCreateCapsule(nullptr, capsule.radius, capsule.length);
    SetTransformedGeom(state.primitiveTransform, state.primitiveGeom);
    dGeomSetData(state.primitiveGeom, &record);
    dGeomSetData(state.primitiveTransform, &record);
    SetGeomPosition(state.primitiveGeom, state.geomOffset);
    // The capsule is half as wide as the body: a crate or a barrier came in under a car's side between
    // its wheels and held it, forwards and backwards, for up to a minute. A box as wide as the body,
    // between the capsule's ends and as high as it, meets the structures too.
    state.sidesGeom = dCreateBox(m_hullSidesSpace, mesh.extents.x, 2.0f * capsule.radius, capsule.length);
    dGeomSetBody(state.sidesGeom, state.body);
    dGeomSetOffsetPosition(state.sidesGeom, state.geomOffset.x, state.geomOffset.y, state.geomOffset.z);
    dGeomSetData(state.sidesGeom, &record);
    UpdateAwakeGeoms(pose.position);
    return true;
}

bool CCollisionEngine::CreateWheelGeom(SPhysicsState& wheel, SGeomUserData& record, float radius, dSpaceID space)
{
    if (!wheel.body || !space || !CheckPositive("the wheel geom", "the wheel's radius", radius)) {
        return false;
    }
    wheel.space = space;
    wheel.primitiveGeom = dCreateSphere(space, radius);
    dGeomSetBody(wheel.primitiveGeom, wheel.body);
    dGeomSetData(wheel.primitiveGeom, &record);
    return true;
}

void CCollisionEngine::RemoveEntityGeoms(SPhysicsState& state)
{
    for (const dGeomID geom : {state.meshGeom, state.primitiveGeom}) {
        if (!geom) {
            continue;
        }
        const auto awake = std::find(m_awakeGeoms.begin(), m_awakeGeoms.end(), geom);
        if (awake != m_awakeGeoms.end()) {
            m_awakeGeoms.erase(awake);
        }
        dGeomDestroy(geom);
    }
    state.Clear();
}

}  // namespace gd
