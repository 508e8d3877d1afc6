/*
 * Makes and frees the ODE spaces and moves structure meshes between the static and the awake one.
 * Once CreateSpaces has run, a countdown in each mesh's record decides where it lives:
 * UpdateAwakeGeoms sets it, CountDownAwakeGeoms lowers it and SleepExpiredGeoms acts on it. The
 * awake list ties these together, and a geom must leave it before being destroyed, because its
 * record is read through the list without a check.
 */
#include "physics/collision_engine.h"

#include "physics/build_checks.h"
#include "world/world_entity.h"

#include <cmath>
#include <string>

namespace gd {

namespace {

constexpr int kQuadTreeDepth = 8;
constexpr dReal kProbeRadius = 50.0;

// 0 passes; NaN fails the comparison and infinity the second test.
bool IsUsableSize(float size)
{
    return size >= 0.0f && std::isfinite(size);
}

}  // namespace

CCollisionEngine::~CCollisionEngine()
{
    DestroySpaces();
}

bool CCollisionEngine::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgInitialise:
        return CreateSpaces();
    case kMsgShutdown:
        DestroySpaces();
        return true;
    default:
        return false;
    }
}

bool CCollisionEngine::CreateSpaces()
{
    m_pWorld = GetWorld();
    if (!m_pWorld) {
        return false;
    }
    // ODE's own check would end the program on a box of no finite size.
    const Vec3 size = m_box.maximum - m_box.minimum;
    if (!IsUsableSize(size.x) || !IsUsableSize(size.y) || !IsUsableSize(size.z)) {
        WarnBuildRefused("the collision spaces", "the engine world's box from " + DescribeVec3(m_box.minimum) + " to " +
                                                     DescribeVec3(m_box.maximum) + " has no finite size");
        return false;
    }
    const dVector3 extents = {size.x, size.y, size.z, 0};
    const dVector3 centre = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0};
    // Assigned without a look at the old handles, so call this only on a new engine or after
    // DestroySpaces.
    m_staticSpace = dQuadTreeSpaceCreate(nullptr, centre, extents, kQuadTreeDepth);
    m_awakeSpace = dQuadTreeSpaceCreate(nullptr, centre, extents, kQuadTreeDepth);
    m_hullSidesSpace = dSimpleSpaceCreate(nullptr);
    return true;
}

void CCollisionEngine::DestroySpaces()
{
    if (m_staticSpace) {
        dSpaceDestroy(m_staticSpace);
        m_staticSpace = nullptr;
    }
    if (m_awakeSpace) {
        dSpaceDestroy(m_awakeSpace);
        m_awakeSpace = nullptr;
    }
    if (m_hullSidesSpace) {
        dSpaceDestroy(m_hullSidesSpace);
        m_hullSidesSpace = nullptr;
    }
    m_terrain = nullptr;
    // The boxes went with the awake space; the faces belong to no space.
    for (SLevelWall& wall : m_walls) {
        if (wall.face) {
            dGeomDestroy(wall.face);
        }
        wall = SLevelWall();
    }
    m_awakeGeoms.clear();
    // Last, because a triangle-mesh geom refers to its mesh data and does not own it.
    m_meshData.DestroyAll();
}

void CCollisionEngine::CountDownAwakeGeoms()
{
    for (const dGeomID geom : m_awakeGeoms) {
        // Nothing stops at 0: a geom with 2 steps left in a burst of 5 ends at -3, hence the test
        // for below 1 when expired geoms are put back.
        --GeomRecord(geom)->awakeCountdown;
    }
}

void CCollisionEngine::SleepExpiredGeoms()
{
    for (auto it = m_awakeGeoms.begin(); it != m_awakeGeoms.end();) {
        const dGeomID geom = *it;
        // A geom whose owner moved it elsewhere stays listed until its removal.
        if (GeomRecord(geom)->awakeCountdown < 1 && dGeomGetSpace(geom) == m_awakeSpace) {
            // ODE lets a geom be in one space at a time, so it must leave the old one first.
            dSpaceRemove(m_awakeSpace, geom);
            dSpaceAdd(m_staticSpace, geom);
            it = m_awakeGeoms.erase(it);
        } else {
            ++it;
        }
    }
}

void CCollisionEngine::UpdateAwakeGeoms(const Vec3& position)
{
    if (!m_staticSpace) {
        return;
    }
    const dGeomID probe = dCreateSphere(nullptr, kProbeRadius);
    dGeomSetPosition(probe, position.x, position.y, position.z);

    // The callback only collects: moving a geom while ODE walks its space would upset the walk.
    dSpaceCollide2(probe, reinterpret_cast<dGeomID>(m_staticSpace), this, &ProbeCallback);
    for (const dGeomID geom : m_wakeList) {
        // A mesh listed twice is moved once, as its second turn finds it in the awake space.
        if (dGeomGetSpace(geom) == m_staticSpace) {
            dSpaceRemove(m_staticSpace, geom);
            dSpaceAdd(m_awakeSpace, geom);
            m_awakeGeoms.push_back(geom);
            GeomRecord(geom)->awakeCountdown = kAwakeSteps;
        }
    }
    m_wakeList.clear();

    // Meshes already awake near the position stay awake as long again.
    dSpaceCollide2(probe, reinterpret_cast<dGeomID>(m_awakeSpace), this, &ProbeCallback);
    // Meshes inside an object's own space are not listed: ODE hands the callback that space, not
    // its geoms.
    for (const dGeomID geom : m_wakeList) {
        GeomRecord(geom)->awakeCountdown = kAwakeSteps;
    }
    m_wakeList.clear();
    // The probe is in no space, so nothing else would free it.
    dGeomDestroy(probe);
}

void CCollisionEngine::ProbeCallback(void* data, dGeomID o1, dGeomID o2)
{
    // Boxes overlapping is enough: no exact test.
    const int class1 = dGeomGetClass(o1);
    const int class2 = dGeomGetClass(o2);
    const dGeomID mesh = class1 == dSphereClass && class2 == dTriMeshClass   ? o2
                         : class2 == dSphereClass && class1 == dTriMeshClass ? o1
                                                                             : nullptr;
    // A geom without a record is left out, since the loops over the list use the record unchecked.
    if (mesh && GeomRecord(mesh)) {
        static_cast<CCollisionEngine*>(data)->m_wakeList.push_back(mesh);
    }
}

CCollisionEngine* GetCollisionEngine()
{
    static CCollisionEngine engine;
    return &engine;
}

}  // namespace gd
