/*
 * Splits a sector by an axis-aligned plane into two children. Distribute classes the vertices
 * against the plane, then sends each polygon whole to one side or cuts it, collecting both sides
 * as entry lists that still use the parent's vertex indices; cutting appends vertices to the
 * parent. MakeChild then builds each child from its list, with vertices of its own. User data is
 * moved where possible, so afterwards the parent is fit only for BuildSectorDestroy. Vertices made
 * on cut edges are also recorded in the build state, where the T-junction repair finds them.
 */
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "engine/core/error.h"
#include "engine/worldbuilder/build_tree.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "engine/worldbuilder/world_import_progress.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

namespace {

// Half the thickness given to the plane: with the plane at 10, a coordinate of 10.0005 counts as
// both left and right, and 10.5 as right only.
constexpr float kPlaneTolerance = 0.001f;
constexpr std::int32_t kLeft = 0x1;
constexpr std::int32_t kRight = 0x2;
constexpr std::int32_t kInPlane = kLeft | kRight;

enum class Placement {
    kLeft,
    kRight,
    kCut
};

// A bit stays in sides only if all corners have it: classes 1, 3, 1 give 1, a polygon on the left,
// while 1, 3, 2 give 0, a polygon that crosses the plane.
struct PolygonReach {
    std::int32_t sides;  // AND of the corners' classes
    float above;         // greatest distance above the plane of a corner strictly above
    float below;
};

PolygonReach ReachOf(const WorldImportVertex* vertices, const PolygonEntry* corners, std::int32_t count,
                     std::int32_t type, float value)
{
    PolygonReach reach{kInPlane, 0.0f, 0.0f};
    for (std::int32_t i = 0; i < count; ++i) {
        const WorldImportVertex& vertex = vertices[corners[i].vertex];
        reach.sides &= vertex.planeClass;
        const float coordinate = AxisValue(vertex.position, type);
        if (vertex.planeClass == kRight) {
            reach.above = std::max(reach.above, coordinate - value);
        } else if (vertex.planeClass == kLeft) {
            reach.below = std::max(reach.below, value - coordinate);
        }
    }
    return reach;
}

// A polygon in the plane faces the side its normal points to.
Placement FacingSide(const WorldImportVertex* vertices, const PolygonEntry* corners, std::int32_t count,
                     std::int32_t type)
{
    if (count < 3) {
        return Placement::kRight;
    }
    const Vector3& a = vertices[corners[0].vertex].position;
    const Vector3& b = vertices[corners[1].vertex].position;
    const Vector3& c = vertices[corners[2].vertex].position;
    const Vector3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vector3 e2{c.x - b.x, c.y - b.y, c.z - b.z};
    const Vector3 normal{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    // With the plane on x, the corners (0,0,0), (0,1,0), (0,0,1) give a normal with x = 1 and go
    // right; in reverse order they go left. A zero normal goes right.
    return AxisValue(normal, type) < 0.0f ? Placement::kLeft : Placement::kRight;
}

// A crossing polygon stays whole on the side of its longer reach if the shorter one ends within
// the band. With the plane at 10 and band limits 8 and 12, a polygon from 5 to 11 reaches 1 above
// and 5 below and goes left; one from 6 to 14 reaches 4 both ways and is cut.
Placement PlacementOf(const PolygonReach& reach, const WorldImportVertex* vertices, const PolygonEntry* corners,
                      std::int32_t count, std::int32_t type, float value, float upper, float lower)
{
    if (reach.sides == kInPlane) {
        return FacingSide(vertices, corners, count, type);
    }
    if (reach.sides == kLeft) {
        return Placement::kLeft;
    }
    if (reach.sides == kRight) {
        return Placement::kRight;
    }
    // Kept whole, such a polygon would stretch its child beyond the largest extent.
    if (reach.above + reach.below > WorldImportGetCurrentParameters()->largestSectorExtent) {
        return Placement::kCut;
    }
    if (reach.above <= upper - value && reach.below > reach.above) {
        return Placement::kLeft;
    }
    // Equal reaches within the band go right.
    if (reach.below <= value - lower && !(reach.below > reach.above)) {
        return Placement::kRight;
    }
    return Placement::kCut;
}

// The corners of one side of the split, as parent vertex indices, closed as in a build sector.
struct SideEntries {
    // The closing entries hold their user data until MakeChild takes it; FreeSide destroys what
    // remains.
    GrowArray<PolygonEntry> entries;
    std::int32_t polygons = 0;
};

bool AddCorner(SideEntries* side, std::int32_t vertex)
{
    PolygonEntry* entry = GrowArrayAppend(&side->entries, kHintBuilderRecord, 64);
    if (!entry) {
        return false;
    }
    entry->vertex = vertex;
    return true;
}

bool ClosePolygon(SideEntries* side, std::int32_t materialIndex, void* userData)
{
    PolygonEntry* entry = GrowArrayAppend(&side->entries, kHintBuilderRecord, 64);
    if (!entry) {
        return false;
    }
    *entry = PolygonEntry{kPolygonEnd, materialIndex, userData};
    ++side->polygons;
    return true;
}

// A polygon kept whole takes its user data along.
bool MovePolygon(SideEntries* side, const PolygonEntry* corners, std::int32_t count, PolygonEntry* end)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (!AddCorner(side, corners[i].vertex)) {
            return false;
        }
    }
    if (!ClosePolygon(side, end->materialIndex, end->userData)) {
        return false;
    }
    // Cleared only once the new entry holds the data, so that it has one owner whether or not the
    // append worked.
    end->userData = nullptr;
    return true;
}

// The vertex on the plane made for an edge, once for both polygons that share the edge.
class EdgeVertices {
public:
    EdgeVertices(BuildSector* parent, std::int32_t type, float value) : m_parent(parent), m_type(type), m_value(value)
    {
    }

    // The index of the edge's vertex in the parent, or -1 when memory runs out.
    std::int32_t On(std::int32_t a, std::int32_t b)
    {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
        const auto found = m_made.find(key);
        if (found != m_made.end()) {
            return found->second;
        }
        // Made from the lower index to the higher, so that either walking direction gives the same.
        const WorldImportVertex from = m_parent->vertices.items[std::min(a, b)];
        // Both ends are copied out because the append below can move the parent's vertex array.
        const WorldImportVertex to = m_parent->vertices.items[std::max(a, b)];
        const float start = AxisValue(from.position, m_type);
        // Ends at 4 and 14 with the plane at 10 give t = 0.6. CutPolygon asks only for edges whose
        // ends share no side, so they lie more than twice the tolerance apart and the divisor is
        // not zero.
        const float t = (m_value - start) / (AxisValue(to.position, m_type) - start);
        WorldImportBuildState& state = WorldImportState();
        // The record is appended first and taken back if the vertex cannot be added, so a failure
        // leaves no stray entry in splitVertices.
        SplitVertex* recorded = GrowArrayAppend(&state.splitVertices, kHintBuilderTemporary, 256);
        WorldImportVertex* made = recorded ? GrowArrayAppend(&m_parent->vertices, kHintBuilderRecord, 64) : nullptr;
        if (!made) {
            if (recorded) {
                --state.splitVertices.count;
            }
            return -1;
        }
        *made = InterpolateImportVertex(from, to, t, WorldImportSetsInUse(WorldImportGetCurrentParameters()));
        made->planeClass = kInPlane;
        *recorded = SplitVertex{made->position, m_type, m_value};
        const std::int32_t index = m_parent->vertices.count - 1;
        m_made.emplace(key, index);
        return index;
    }

private:
    BuildSector* m_parent;
    std::int32_t m_type;
    float m_value;
    std::unordered_map<std::uint64_t, std::int32_t> m_made;
};

// A triangle A, B, C with A on the left and B and C on the right gives A, AB, CA on the left and
// AB, B, C, CA on the right, both in the original winding. A corner in the plane goes to both
// sides, and its edges need no new vertex.
bool CutPolygon(BuildSector* parent, EdgeVertices* edges, const PolygonEntry* corners, std::int32_t count,
                const PolygonEntry& end, SideEntries* left, SideEntries* right)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t a = corners[i].vertex;
        const std::int32_t b = corners[(i + 1) % count].vertex;
        const std::int32_t sidesA = parent->vertices.items[a].planeClass;
        if (((sidesA & kLeft) != 0 && !AddCorner(left, a)) || ((sidesA & kRight) != 0 && !AddCorner(right, a))) {
            return false;
        }
        if ((sidesA & parent->vertices.items[b].planeClass) == 0) {
            const std::int32_t made = edges->On(a, b);
            if (made < 0 || !AddCorner(left, made) || !AddCorner(right, made)) {
                return false;
            }
        }
    }
    // Each half gets its own copy of the user data; the original stays in the parent and is
    // destroyed with it.
    return ClosePolygon(left, end.materialIndex, WorldImportCopyTriangleData(end.userData)) &&
           ClosePolygon(right, end.materialIndex, WorldImportCopyTriangleData(end.userData));
}

// A child of the split: its own copies of the vertices its polygons use, in order of first use, and
// the parent's box bounded by the plane, moved out to the vertices that reach past it.
// A vertex's user data moves to the first child that uses it and the second gets a copy; the
// parent's scratch word marks the vertices whose data has moved.
BuildSector* MakeChild(BuildSector* parent, SideEntries* side, std::int32_t type, float value, bool isLeft,
                       std::int32_t* renumber)
{
    BuildSector* child = BuildSectorCreate();
    if (!child) {
        return nullptr;
    }
    child->materialCount = parent->materialCount;
    child->box = parent->box;
    AxisValue(isLeft ? child->box.sup : child->box.inf, type) = value;
    // Both children use the same table, so the first child's numbers must be wiped. Here -1 means
    // that the vertex has no number in this child yet.
    std::fill(renumber, renumber + parent->vertices.count, -1);
    // Reserved in full, so that storing an entry below cannot fail after its user data has changed
    // hands.
    bool made = GrowArrayReserve(&child->entries, side->entries.count, kHintBuilderRecord);
    float overhang = 0.0f;
    for (std::int32_t i = 0; made && i < side->entries.count; ++i) {
        PolygonEntry entry = side->entries.items[i];
        if (entry.vertex != kPolygonEnd) {
            std::int32_t& number = renumber[entry.vertex];
            if (number < 0) {
                WorldImportVertex* vertex = GrowArrayAppend(&child->vertices, kHintBuilderRecord, 64);
                if (!vertex) {
                    made = false;
                    break;
                }
                WorldImportVertex& original = parent->vertices.items[entry.vertex];
                *vertex = original;
                if (original.scratchIndex != 0) {
                    vertex->userData = WorldImportCopyVertexData(original.userData);
                }
                // This mark also makes BuildSplitSector clear the parent's pointer, even if this
                // child is destroyed before it is complete.
                original.scratchIndex = 1;
                number = child->vertices.count - 1;
                const float coordinate = AxisValue(vertex->position, type);
                overhang = std::max(overhang, isLeft ? coordinate - value : value - coordinate);
            }
            entry.vertex = number;
        } else {
            // The child's entry owns the data from here on, so FreeSide must not find it.
            side->entries.items[i].userData = nullptr;
            ++child->polygonCount;
        }
        child->entries.items[child->entries.count++] = entry;
    }
    if (!made) {
        BuildSectorDestroy(child);
        return nullptr;
    }
    child->overhang = overhang;
    // With the plane at 10, a left child with a polygon reaching 11 has an overhang of 1 and a box
    // that ends at 11. On the right the overhang is subtracted.
    AxisValue(isLeft ? child->box.sup : child->box.inf, type) = isLeft ? value + overhang : value - overhang;
    return child;
}

void FreeSide(SideEntries* side)
{
    for (std::int32_t i = 0; i < side->entries.count; ++i) {
        if (side->entries.items[i].vertex == kPolygonEnd) {
            WorldImportDestroyTriangleData(side->entries.items[i].userData);
        }
    }
    GrowArrayFree(&side->entries);
}

bool Distribute(BuildSector* parent, std::int32_t type, float value, SideEntries* left, SideEntries* right)
{
    float upper = 0.0f;
    float lower = 0.0f;
    PartitionBandLimits(parent->box, type, value, &upper, &lower);
    for (std::int32_t i = 0; i < parent->vertices.count; ++i) {
        WorldImportVertex& vertex = parent->vertices.items[i];
        const float coordinate = AxisValue(vertex.position, type);
        // A copied vertex can still carry a 1 from the split that made its sector. Left in place,
        // it would make MakeChild treat the user data as already moved.
        vertex.scratchIndex = 0;
        vertex.planeClass =
            (coordinate <= value + kPlaneTolerance ? kLeft : 0) | (coordinate >= value - kPlaneTolerance ? kRight : 0);
    }
    EdgeVertices edges(parent, type, value);
    // The entries are read by index: cutting appends vertices to the parent, never entries.
    std::int32_t first = 0;
    for (std::int32_t i = 0; i < parent->entries.count; ++i) {
        if (parent->entries.items[i].vertex != kPolygonEnd) {
            continue;
        }
        const PolygonEntry* corners = parent->entries.items + first;
        const std::int32_t count = i - first;
        PolygonEntry* end = &parent->entries.items[i];
        first = i + 1;
        // The vertex array is looked up afresh for each polygon, since a cut before it may have
        // moved the array.
        const PolygonReach reach = ReachOf(parent->vertices.items, corners, count, type, value);
        bool placed = false;
        switch (PlacementOf(reach, parent->vertices.items, corners, count, type, value, upper, lower)) {
        case Placement::kLeft:
            placed = MovePolygon(left, corners, count, end);
            break;
        case Placement::kRight:
            placed = MovePolygon(right, corners, count, end);
            break;
        case Placement::kCut:
            placed = CutPolygon(parent, &edges, corners, count, *end, left, right);
            break;
        }
        if (!placed) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BuildSplitSector(BuildSector* parent, std::int32_t type, float value, BuildSector** left, BuildSector** right)
{
    *left = nullptr;
    *right = nullptr;
    SideEntries leftSide;
    SideEntries rightSide;
    bool made = Distribute(parent, type, value, &leftSide, &rightSide);
    std::int32_t* renumber = nullptr;
    if (made) {
        // Allocated after Distribute, so that the table also covers the vertices added by cuts. At
        // least one element is requested, because a size of zero could yield null and pass for a
        // failure.
        renumber = static_cast<std::int32_t*>(
            MemoryAlloc(sizeof(std::int32_t) * static_cast<std::size_t>(std::max(parent->vertices.count, 1)),
                        kHintBuilderTemporary));
        made = renumber != nullptr;
    }
    if (made) {
        *left = MakeChild(parent, &leftSide, type, value, true, renumber);
        *right = *left ? MakeChild(parent, &rightSide, type, value, false, renumber) : nullptr;
        made = *right != nullptr;
    }
    MemoryFree(renumber);
    // Needed on failure too: a child that took user data either still owns it or has destroyed it,
    // and the parent must not free it again.
    for (std::int32_t i = 0; i < parent->vertices.count; ++i) {
        WorldImportVertex& vertex = parent->vertices.items[i];
        if (vertex.scratchIndex != 0) {
            vertex.userData = nullptr;
        }
    }
    // Has to follow both MakeChild calls, and frees only the polygon data that they did not take.
    FreeSide(&leftSide);
    FreeSide(&rightSide);
    if (!made) {
        // Only the left child can be left over here, as MakeChild frees its own partial result.
        if (*left) {
            BuildSectorDestroy(*left);
        }
        *left = nullptr;
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return false;
    }
    // Each cut polygon has become two: of 10 polygons with 3 cut, the children hold 13, so the
    // total grows by 3.
    WorldImportState().polygonTotal +=
        std::int64_t{(*left)->polygonCount} + (*right)->polygonCount - parent->polygonCount;
    return true;
}

}  // namespace ox
