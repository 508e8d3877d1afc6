#include "physics/terrain_geom.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <new>

// A failed check reports the condition, the file and the line through ODE's debug handler, as ODE's
// own assertions do.
#define TERRAIN_ASSERT(condition)                                                                                      \
    ((condition) ? static_cast<void>(0) : ReportFailedAssertion(#condition, __FILE__, __LINE__))

namespace gd {

int dTerrainCallbackClass = -1;

namespace {

// The contacts each plane or ray collision of a cell may give.
constexpr int kCellContacts = 10;
// The contact count lives in the low bits of ODE's collision flags.
constexpr int kContactCountMask = 0xffff;

struct STerrain {
    dReal vLength;
    dReal minHeight;
    dReal maxHeight;
    dReal nodeLength;
    int nNumNodesPerSide;
    dTerrainHeightCallback callback;
    dGeomID plane;  // reused by every triangle
    dGeomID ray;    // reused by every edge
};

void ReportFailedAssertion(const char* condition, const char* file, int line)
{
    dDebug(d_ERR_IASSERT, "assertion \"%s\" failed in %s:%d", condition, file, line);
}

STerrain& TerrainData(dGeomID terrain)
{
    return *static_cast<STerrain*>(dGeomGetClassData(terrain));
}

// The terrain record of a geom the caller says is a terrain.
STerrain& CheckedTerrainData(dGeomID geom)
{
    if (dGeomGetClass(geom) != dTerrainCallbackClass) {
        dDebug(d_ERR_UASSERT, "argument not a terrain (%s:%d)", __FILE__, __LINE__);
    }
    return TerrainData(geom);
}

dReal HeightAt(dGeomID terrain, const STerrain& data, dReal x, dReal z)
{
    return data.callback ? data.callback(dGeomGetData(terrain), x, z) : 0;
}

struct SPoint {
    dReal x, y, z;

    SPoint operator+(const SPoint& p) const { return {x + p.x, y + p.y, z + p.z}; }
    SPoint operator-(const SPoint& p) const { return {x - p.x, y - p.y, z - p.z}; }
    SPoint operator*(dReal f) const { return {x * f, y * f, z * f}; }
    dReal Dot(const SPoint& p) const { return x * p.x + y * p.y + z * p.z; }
    SPoint Cross(const SPoint& p) const { return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x}; }
};

SPoint PositionOf(const dContactGeom& contact)
{
    return {contact.pos[0], contact.pos[1], contact.pos[2]};
}

// The unit vector of v; false when v has no finite direction, which a cell with a height that is not
// finite, or so large that its arithmetic overflows, always gives. Such a cell never reaches ODE.
bool Normalise(const SPoint& v, SPoint& unit)
{
    const dReal length = std::sqrt(v.Dot(v));
    if (!(length > 0) || !std::isfinite(length)) {
        return false;
    }
    unit = v * (1 / length);
    return true;
}

bool IsSolidClass(int geomClass)
{
    return geomClass == dSphereClass || geomClass == dBoxClass || geomClass == dCapsuleClass;
}

using PointDepthFunction = dReal (*)(dGeomID geom, dReal x, dReal y, dReal z);

PointDepthFunction PointDepthOf(int geomClass)
{
    switch (geomClass) {
    case dSphereClass:
        return &dGeomSpherePointDepth;
    case dBoxClass:
        return &dGeomBoxPointDepth;
    case dCapsuleClass:
        return &dGeomCapsulePointDepth;
    default:
        return nullptr;
    }
}

// The cells under [low, high] along one axis. The range is clamped to the grid in floating point, so
// that a box far beyond the grid never reaches an integer conversion.
bool CellSpan(const STerrain& data, dReal low, dReal high, int& first, int& last)
{
    dReal from = std::floor(low / data.nodeLength);
    dReal to = std::floor(high / data.nodeLength);
    from = std::max(from, dReal(0));
    to = std::min(to, dReal(data.nNumNodesPerSide - 1));
    if (from > to) {
        return false;
    }
    first = static_cast<int>(from);
    last = static_cast<int>(to);
    return true;
}

// Where one call of the collider writes its contacts, and how many still fit.
class CContactWriter {
public:
    CContactWriter(dGeomID terrain, dGeomID other, dContactGeom* contacts, int skip, int room)
        : m_terrain(terrain), m_other(other), m_contacts(contacts), m_skip(skip), m_room(room)
    {
    }

    bool IsFull() const { return m_count >= m_room; }
    int Count() const { return m_count; }

    void Add(const SPoint& position, const SPoint& normal, dReal depth)
    {
        dContactGeom& contact =
            *reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(m_contacts) + std::size_t(m_count) * m_skip);
        contact.pos[0] = position.x;
        contact.pos[1] = position.y;
        contact.pos[2] = position.z;
        contact.normal[0] = normal.x;
        contact.normal[1] = normal.y;
        contact.normal[2] = normal.z;
        contact.depth = depth;
        contact.g1 = m_terrain;
        contact.g2 = m_other;
        contact.side1 = -1;
        contact.side2 = -1;
        ++m_count;
    }

private:
    dGeomID m_terrain;
    dGeomID m_other;
    dContactGeom* m_contacts;
    int m_skip;
    int m_room;
    int m_count = 0;
};

// The collisions of one cell's edges and triangles with the other geom.
class CCellCollider {
public:
    CCellCollider(dGeomID terrain, dGeomID other, int flags, CContactWriter& out)
        : m_terrain(terrain),
          m_data(TerrainData(terrain)),
          m_other(other),
          m_subFlags((flags & ~kContactCountMask) | kCellContacts),
          m_pointDepth(PointDepthOf(dGeomGetClass(other))),
          m_out(out)
    {
    }

    // Edges first, then the triangle at node (i, j), then the one at node (i + 1, j + 1).
    void Collide(int i, int j)
    {
        const SPoint a = Node(i, j);
        const SPoint b = Node(i + 1, j);
        const SPoint c = Node(i, j + 1);
        const SPoint d = Node(i + 1, j + 1);
        // Rays meet the triangles only. The cell owns its diagonal and its two far edges; the near
        // ones belong to the neighbouring cells. Each edge's normal leans on the vertices across it.
        if (m_pointDepth) {
            CollideEdge(b, c, d - a);
            CollideEdge(b, d, Node(i + 2, j) - c);
            CollideEdge(c, d, b - Node(i, j + 2));
        }
        CollideTriangle((c - a).Cross(b - a), a, i, j, true);
        CollideTriangle((d - b).Cross(d - c), d, i, j, false);
    }

private:
    SPoint Node(int i, int j) const
    {
        const dReal x = i * m_data.nodeLength;
        const dReal z = j * m_data.nodeLength;
        return {x, HeightAt(m_terrain, m_data, x, z), z};
    }

    // Rays cast along the edge from both ends; when both meet the geom, the edge passes through it.
    void CollideEdge(const SPoint& from, const SPoint& to, const SPoint& across)
    {
        const SPoint edge = to - from;
        SPoint direction;
        SPoint up;
        if (m_out.IsFull() || !Normalise(edge, direction) || !Normalise(edge.Cross(across), up)) {
            return;
        }
        const dReal length = std::sqrt(edge.Dot(edge));
        dContactGeom forward;
        dContactGeom backward;
        if (!CastRay(from, direction, length, forward) || !CastRay(to, direction * -1, length, backward)) {
            return;
        }
        const SPoint middle = (PositionOf(forward) + PositionOf(backward)) * 0.5;
        m_out.Add(middle, up * -1, m_pointDepth(m_other, middle.x, middle.y, middle.z));
    }

    bool CastRay(const SPoint& origin, const SPoint& direction, dReal length, dContactGeom& hit)
    {
        dGeomRaySetLength(m_data.ray, length);
        dGeomRaySet(m_data.ray, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
        dContactGeom hits[kCellContacts];
        if (dCollide(m_data.ray, m_other, m_subFlags, hits, sizeof(dContactGeom)) < 1) {
            return false;
        }
        hit = hits[0];
        return true;
    }

    // The other geom against the triangle's plane; contacts outside the triangle belong to others.
    void CollideTriangle(const SPoint& normalDirection, const SPoint& through, int i, int j, bool nearTriangle)
    {
        SPoint normal;
        if (m_out.IsFull() || !Normalise(normalDirection, normal)) {
            return;
        }
        const dReal offset = normal.Dot(through);
        if (!std::isfinite(offset)) {
            return;
        }
        dGeomPlaneSetParams(m_data.plane, normal.x, normal.y, normal.z, offset);
        dContactGeom found[kCellContacts];
        const int count = dCollide(m_other, m_data.plane, m_subFlags, found, sizeof(dContactGeom));
        const dReal x0 = i * m_data.nodeLength;
        const dReal z0 = j * m_data.nodeLength;
        for (int k = 0; k < count && !m_out.IsFull(); ++k) {
            const SPoint position = PositionOf(found[k]);
            const dReal u = (position.x - x0) / m_data.nodeLength;
            const dReal v = (position.z - z0) / m_data.nodeLength;
            const bool inCell = u >= 0 && u <= 1 && v >= 0 && v <= 1;
            const bool inTriangle = nearTriangle ? u + v <= 1 : u + v >= 1;
            if (inCell && inTriangle) {
                m_out.Add(position, normal * -1, found[k].depth);
            }
        }
    }

    dGeomID m_terrain;
    const STerrain& m_data;
    dGeomID m_other;
    int m_subFlags;
    PointDepthFunction m_pointDepth;  // null for a ray
    CContactWriter& m_out;
};

dColliderFn* ColliderFor(int geomClass)
{
    return IsSolidClass(geomClass) || geomClass == dRayClass ? &dCollideTerrainCallback : nullptr;
}

void TerrainBounds(dGeomID terrain, dReal aabb[6])
{
    const STerrain& data = TerrainData(terrain);
    aabb[0] = 0;
    aabb[1] = data.vLength;
    aabb[2] = data.minHeight;
    aabb[3] = data.maxHeight;
    aabb[4] = 0;
    aabb[5] = data.vLength;
}

void DestroyTerrain(dGeomID terrain)
{
    const STerrain& data = TerrainData(terrain);
    dGeomDestroy(data.plane);
    dGeomDestroy(data.ray);
}

}  // namespace

void dRegisterTerrainCallbackClass()
{
    dGeomClass terrainClass{};
    terrainClass.bytes = sizeof(STerrain);
    terrainClass.collider = &ColliderFor;
    terrainClass.aabb = &TerrainBounds;
    terrainClass.dtor = &DestroyTerrain;
    dTerrainCallbackClass = dCreateGeomClass(&terrainClass);
}

dGeomID dCreateTerrainCallback(dSpaceID space, dReal minHeight, dReal maxHeight, dReal vLength, int nNumNodesPerSide)
{
    TERRAIN_ASSERT(vLength > 0);
    TERRAIN_ASSERT(nNumNodesPerSide > 0);
    const dGeomID terrain = dCreateGeom(dTerrainCallbackClass);
    new (dGeomGetClassData(terrain)) STerrain{vLength,
                                              minHeight,
                                              maxHeight,
                                              vLength / nNumNodesPerSide,
                                              nNumNodesPerSide,
                                              nullptr,
                                              dCreatePlane(nullptr, 0, 1, 0, 0),
                                              dCreateRay(nullptr, 1)};
    if (space) {
        dSpaceAdd(space, terrain);
    }
    return terrain;
}

void dGeomTerrainCallbackSetCallback(dGeomID terrain, dTerrainHeightCallback callback)
{
    CheckedTerrainData(terrain).callback = callback;
}

dReal dGeomTerrainCallbackGetHeight(dGeomID terrain, dReal x, dReal z)
{
    return HeightAt(terrain, CheckedTerrainData(terrain), x, z);
}

dReal dGeomTerrainCallbackPointDepth(dGeomID terrain, dReal x, dReal y, dReal z)
{
    return dGeomTerrainCallbackGetHeight(terrain, x, z) - y;
}

int dCollideTerrainCallback(dGeomID terrain, dGeomID other, int flags, dContactGeom* contacts, int skip)
{
    TERRAIN_ASSERT(skip >= static_cast<int>(sizeof(dContactGeom)));
    TERRAIN_ASSERT(dGeomGetClass(terrain) == dTerrainCallbackClass);
    const int otherClass = dGeomGetClass(other);
    TERRAIN_ASSERT(IsSolidClass(otherClass) || otherClass == dRayClass);
    const STerrain& data = TerrainData(terrain);

    dReal box[6];
    dGeomGetAABB(other, box);
    // A runaway body, gone to NaN or infinity, meets nothing: ODE's own colliders fail on it.
    for (const dReal bound : box) {
        if (!std::isfinite(bound)) {
            return 0;
        }
    }
    int firstI = 0;
    int lastI = 0;
    int firstJ = 0;
    int lastJ = 0;
    if (!CellSpan(data, box[0], box[1], firstI, lastI) || !CellSpan(data, box[4], box[5], firstJ, lastJ)) {
        return 0;
    }

    CContactWriter out(terrain, other, contacts, skip, std::max(flags & kContactCountMask, 1));
    // A geom whose whole box lies under the surface at its centre gets one contact pushing it up,
    // without any cell work.
    if (otherClass != dRayClass) {
        const SPoint centre{(box[0] + box[1]) * 0.5, box[3], (box[4] + box[5]) * 0.5};
        const dReal sunk = HeightAt(terrain, data, centre.x, centre.z) - box[3];
        if (sunk > 0) {
            out.Add(centre, {0, -1, 0}, std::min(sunk, (box[3] - box[2]) * 0.5));
            return out.Count();
        }
    }

    CCellCollider cells(terrain, other, flags, out);
    for (int i = firstI; i <= lastI && !out.IsFull(); ++i) {
        for (int j = firstJ; j <= lastJ && !out.IsFull(); ++j) {
            cells.Collide(i, j);
        }
    }
    return out.Count();
}

}  // namespace gd
