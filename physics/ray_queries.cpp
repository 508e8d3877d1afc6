/*
 * Answers ray queries against the terrain, the awake space and the static space. Raycast traces
 * the terrain first, then sends an ODE ray through the spaces; RayPair drops what the flags
 * exclude, opens nested spaces and passes the rest to RayContact. The stages share m_rayResult,
 * where a contact must beat the fraction already stored, and m_firstHit, which ends a yes-or-no
 * search early. The returned pointer refers to that shared result, so the next query overwrites
 * it.
 */
#include "base/profiler.h"
#include "physics/collision_engine.h"
#include "physics/geom_transform.h"
#include "physics/physics.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

namespace gd {

namespace {

constexpr float kTerrainTraceStep = 5.0f;
constexpr int kMaxRayContacts = 8;
constexpr int kOwnFlagsMask = 0xff;

bool IsClass(const SGeomUserData* record, int collisionClass)
{
    return record && record->collisionClass == collisionClass;
}

// A wheeled hull's geom transform and whether it carries the mesh (else the capsule).
bool IsHullTransform(dGeomID geom, const SGeomUserData* record, bool mesh)
{
    if (!IsClass(record, kCollisionWheeledHull) || dGeomGetClass(geom) != dGeomTransformClass) {
        return false;
    }
    const dGeomID carried = GetTransformedGeom(geom);
    return carried && (dGeomGetClass(carried) == dTriMeshClass) == mesh;
}

// Debris is dropped whatever the flags. A geom without a record matches no class, so no flag can
// exclude it here.
bool IgnoredGeom(dGeomID geom, int flags)
{
    const SGeomUserData* record = GeomRecord(geom);
    if (IsClass(record, kCollisionDebris)) {
        return true;
    }
    if ((flags & kRayIgnoreKorvath) && (IsClass(record, kCollisionKorvath) || IsClass(record, kCollisionWeaponOrPart) ||
                                        IsClass(record, kCollisionProjectile))) {
        return true;
    }
    if ((flags & kRayIgnoreHullMeshes) && IsHullTransform(geom, record, true)) {
        return true;
    }
    if ((flags & kRayIgnoreHullCapsules) &&
        (IsHullTransform(geom, record, false) || IsClass(record, kCollisionWheel))) {
        return true;
    }
    return ((flags & kRayIgnoreStructures) && IsClass(record, kCollisionStructure)) ||
           ((flags & kRayIgnoreProjectiles) && IsClass(record, kCollisionProjectile));
}

// The record of the space's first geom, which stands for the whole object the space holds.
const SGeomUserData* FirstRecord(dGeomID geom)
{
    const auto space = reinterpret_cast<dSpaceID>(geom);
    return dSpaceGetNumGeoms(space) > 0 ? GeomRecord(dSpaceGetGeom(space, 0)) : nullptr;
}

// Skips a whole object without visiting its geoms. A wheeled vehicle goes only when both hull
// flags are set: with just 0x02 its capsule and wheels can still be hit, so the space must be
// opened and its geoms tested singly. A null record is never skipped.
bool IgnoredSpace(const SGeomUserData* record, int flags)
{
    const bool korvath = IsClass(record, kCollisionKorvath) || IsClass(record, kCollisionWeaponOrPart);
    const bool wheeled = IsClass(record, kCollisionWheeledHull) || IsClass(record, kCollisionWheel);
    const int bothHullFlags = kRayIgnoreHullMeshes | kRayIgnoreHullCapsules;
    return ((flags & kRayIgnoreKorvath) && korvath) || ((flags & bothHullFlags) == bothHullFlags && wheeled);
}

constexpr float kLeastAimSquared = 1e-12f;

Vec3 ToVec3(const dReal* v)
{
    return Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

float DistanceSquared(const dReal* point, const Vec3& origin)
{
    const Vec3 d = ToVec3(point) - origin;
    return d.Dot(d);
}

}  // namespace

const SRayResult* CCollisionEngine::Raycast(const Vec3& origin, const Vec3& direction, float length, int flags,
                                            bool firstHitOnly)
{
    CProfiler& profiler = GetProfiler();
    profiler.Start("Phyics-LOS");
    m_rayResult = SRayResult();
    m_firstHit = false;

    const CSurfaceGrid* grid = m_pWorld ? m_pWorld->surfaceGrid : nullptr;
    if (!(flags & kRayNoTerrain) && grid) {
        const float fraction = grid->TraceRay(origin, direction, length, kTerrainTraceStep);
        if (fraction < 1.0f) {
            m_rayResult.fraction = fraction;
            // With length 100 and fraction 0.4 the point lies 40 units out, provided the direction
            // has unit length.
            m_rayResult.position = origin + direction * (fraction * length);
            m_rayResult.normal = grid->GetNormal(m_rayResult.position);
            if (firstHitOnly) {
                profiler.End("Phyics-LOS");
                return &m_rayResult;
            }
        }
    }

    // A ray without a direction (a view whose eye sits on what it looks at) meets no object: the
    // collision library refuses to aim one.
    const bool aimed = direction.IsFinite() && origin.IsFinite() && direction.Dot(direction) > kLeastAimSquared;
    // Only the exact value kRayTerrainOnly (0x17) skips the geoms; the same bits with another flag
    // added still run this pass.
    if (flags != kRayTerrainOnly && m_awakeSpace && aimed) {
        m_queryFlags = flags | kRayNoTerrain | (firstHitOnly ? kRayFirstHit : 0);
        const dGeomID ray = dCreateRay(nullptr, length);
        dGeomRaySet(ray, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
        dGeomRaySetLength(ray, length);
        dSpaceCollide2(ray, reinterpret_cast<dGeomID>(m_awakeSpace), this, &RayCallback);
        // In a first-hit query, a hit among the awake geoms settles the answer. Otherwise the
        // static space must be searched too, since it may hold a nearer contact.
        if (!m_firstHit && !(flags & kRayNoStaticSpace)) {
            dSpaceCollide2(ray, reinterpret_cast<dGeomID>(m_staticSpace), this, &RayCallback);
        }
        dGeomDestroy(ray);
    }
    profiler.End("Phyics-LOS");
    return &m_rayResult;
}

void CCollisionEngine::RayCallback(void* data, dGeomID o1, dGeomID o2)
{
    static_cast<CCollisionEngine*>(data)->RayPair(o1, o2);
}

void CCollisionEngine::RayPair(dGeomID o1, dGeomID o2)
{
    // A callback cannot stop dSpaceCollide2, so the pairs that remain after a first hit are turned
    // away here.
    if (m_firstHit) {
        return;
    }
    const int flags = m_queryFlags & kOwnFlagsMask;
    if (dGeomIsSpace(o1) || dGeomIsSpace(o2)) {
        const SGeomUserData* record = nullptr;
        for (const dGeomID geom : {o1, o2}) {
            if (dGeomIsSpace(geom) && FirstRecord(geom)) {
                record = FirstRecord(geom);
            }
        }
        if (!IgnoredSpace(record, flags)) {
            dSpaceCollide2(o1, o2, this, &RayCallback);
        }
        return;
    }
    const bool firstIsRay = dGeomGetClass(o1) == dRayClass;
    if (!firstIsRay && dGeomGetClass(o2) != dRayClass) {
        return;
    }
    const dGeomID other = firstIsRay ? o2 : o1;
    if (other == m_terrain || dGeomGetClass(other) == dBoxClass || IgnoredGeom(other, flags)) {
        return;
    }
    RayContact(firstIsRay ? o1 : o2, other);
}

void CCollisionEngine::RayContact(dGeomID ray, dGeomID other)
{
    std::array<dContactGeom, kMaxRayContacts> contacts{};
    const int n = dCollide(ray, other, kMaxRayContacts, contacts.data(), sizeof(dContactGeom));
    if (n <= 0) {
        return;
    }
    if (m_queryFlags & kRayFirstHit) {
        // Zero merely makes IsHit true; position, normal and hit keep their no-hit values, so this
        // result answers yes or no and nothing more.
        m_rayResult.fraction = 0.0f;
        m_firstHit = true;
        return;
    }
    dVector3 start;
    dVector3 direction;
    dGeomRayGet(ray, start, direction);
    const Vec3 origin = ToVec3(start);
    // The contacts are not taken to be sorted by distance, so the nearest is searched for. Squared
    // distances give the same order without a square root.
    const dContactGeom* nearest = &contacts[0];
    float nearestDistance = DistanceSquared(nearest->pos, origin);
    for (int i = 1; i < n; ++i) {
        const float distance = DistanceSquared(contacts[static_cast<std::size_t>(i)].pos, origin);
        if (distance < nearestDistance) {
            nearest = &contacts[static_cast<std::size_t>(i)];
            nearestDistance = distance;
        }
    }
    // For a ray contact, depth is the distance from the ray's start. A depth of 30 on a ray of 120
    // gives 0.25, which replaces a terrain hit at 0.4 but not one at 0.2; equal fractions keep the
    // earlier hit.
    const float fraction = static_cast<float>(nearest->depth / dGeomRayGetLength(ray));
    if (fraction > 1.0f || fraction >= m_rayResult.fraction) {
        return;
    }
    m_rayResult.position = ToVec3(nearest->pos);
    // This library's ray contacts already face the ray's origin, whatever the kind of geom.
    m_rayResult.normal = ToVec3(nearest->normal);
    m_rayResult.fraction = fraction;
    m_rayResult.hit = GeomRecord(other);
}

bool CPhysics::IsRayClear(const Vec3& origin, const Vec3& direction, float length, int flags) const
{
    return !m_pCollision->Raycast(origin, direction, length, flags, true)->IsHit();
}

bool CPhysics::CastRay(const Vec3& origin, const Vec3& direction, float length, SRayResult* out, int flags) const
{
    const SRayResult* result = m_pCollision->Raycast(origin, direction, length, flags, false);
    if (out) {
        *out = *result;
    }
    return result->IsHit();
}

bool CPhysics::IsLineOfSightClear(const Vec3& from, const Vec3& to, int flags)
{
    const Vec3 line = to - from;
    const float length = line.Length();
    // Normalising a zero line would make a direction of no numbers.
    if (length <= 0.0f) {
        return true;
    }
    // From (0, 0, 0) to (3, 4, 0) the length is 5 and the direction (0.6, 0.8, 0), so objects
    // beyond the end point do not block the line.
    return GetPhysics()->IsRayClear(from, line * (1.0f / length), length, flags);
}

bool CPhysics::CastRayBetween(const Vec3& from, const Vec3& to, SRayResult* out, int flags) const
{
    const Vec3 line = to - from;
    const float length = line.Length();
    // Coincident points count as no hit, in line with IsLineOfSightClear; out is reset so that the
    // caller does not read an older result.
    if (length <= 0.0f) {
        if (out) {
            *out = SRayResult();
        }
        return false;
    }
    return CastRay(from, line * (1.0f / length), length, out, flags);
}

bool CPhysics::IsInsideWalls(const Vec3& point) const
{
    // The ray queries above need the collision engine to exist; this one answers without it and
    // then counts the point as inside.
    return !m_pCollision || m_pCollision->IsInsideWalls(point);
}

}  // namespace gd
